// The shell's side of opening a file: the already-open check, the Alt key, App::fc, and showing
// the opened text in a document window.
#pragma once

#include "fileio/OpenFileHost.h"
#include "fileio/ui/GuessProgress.h"
#include "shared/ui/LongWorkHost.h"

class AppOpenFileHost : public OpenFileHost {
public:
    // Watches the guess scripts, so that the program stays responsive while one works and the
    // user can cancel it.
    AppOpenFileHost();
    ~AppOpenFileHost() override;

    bool IsOpendThisFile(const QString& file) override;
    bool isOptionKeyDown() override;
    void setFc(std::shared_ptr<FileClass> fc) override;
    // Reuses the current document window when it is untouched and empty, else makes a new one;
    // the window shows the text, the Window menu is re-titled and the file tops Open Recent.
    void OpenFileEnd(OpenedText opened) override;

private:
    // Long work of every kind shows itself from the start of the program on.
    LongWorkHost longWork_;
    GuessProgress progress_;
};
