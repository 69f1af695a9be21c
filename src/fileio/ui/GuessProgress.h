// The window shown while a guess script works on a file being opened: after a short wait, a
// progress window naming the file, with Cancel.
#pragma once

#include "shared/PerlProcess.h"

#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

class GuessProgress : public PerlProcess::Monitor {
    Q_OBJECT
public:
    // `showAfterMs`: how long a script runs before the window appears; a quick guess shows nothing.
    explicit GuessProgress(int showAfterMs = 1000, QObject* parent = nullptr);
    ~GuessProgress() override;

    void started(const PerlProcess::Request& request) override;
    void ended() override;

    // The window while it is shown, else null.
    QProgressDialog* dialog() const { return dialog_; }

private:
    void show();

    int showAfterMs_;
    QString subject_;
    QTimer delay_;
    QPointer<QProgressDialog> dialog_;
};
