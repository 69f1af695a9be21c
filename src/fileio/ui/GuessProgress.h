// What the program shows while a guess script works on a file being opened: long work named after
// the file, which the user can cancel (the busy cursor, after a while the progress window). The
// guess is part of the opening: its work is shown by the host of the opening's work around it.
#pragma once

#include "text/LongWork.h"
#include "text/PerlProcess.h"

#include <memory>
#include <vector>

class GuessProgress : public PerlProcess::Monitor {
    Q_OBJECT
public:
    explicit GuessProgress(QObject* parent = nullptr);
    ~GuessProgress() override;

    void started(const PerlProcess::Request& request) override;
    void waiting() override;
    void ended() override;

private:
    // The host of a guess that runs outside any long work (no opening runs it so): unshown.
    LongWork::Unshown unshown_;
    // One for each script running: a file opened while another one's guess runs has its own.
    std::vector<std::unique_ptr<LongWork::Scope>> scopes_;
};
