// The shell's side of opening a file: the already-open check, the Alt key, App::fc, and showing
// the opened text in a document window.
#pragma once

#include "fileio/OpenFileHost.h"

class AppOpenFileHost : public OpenFileHost {
public:
    bool IsOpendThisFile(const QString& file) override;
    bool isOptionKeyDown() override;
    void setFc(std::shared_ptr<FileClass> fc) override;
    // Reuses the current document window when it is untouched and empty, else makes a new one;
    // the window shows the text, the Window menu is re-titled and the file tops Open Recent.
    void OpenFileEnd(OpenedText opened) override;
};
