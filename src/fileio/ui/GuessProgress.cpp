// The guess scripts' progress window.
#include "fileio/ui/GuessProgress.h"

#include "shared/Localized.h"

#include <QFileInfo>

GuessProgress::GuessProgress(int showAfterMs, QObject* parent)
    : PerlProcess::Monitor(parent), showAfterMs_(showAfterMs) {
    delay_.setSingleShot(true);
    connect(&delay_, &QTimer::timeout, this, &GuessProgress::show);
}

GuessProgress::~GuessProgress() {
    delete dialog_;
}

void GuessProgress::started(const PerlProcess::Request& request) {
    subject_ = request.subject;
    delay_.start(showAfterMs_);
}

void GuessProgress::ended() {
    delay_.stop();
    // Each script has its own wait: one that ends within it never shows the window.
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
}

void GuessProgress::show() {
    auto* dialog = new QProgressDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setLabelText(Localized::kGuessingEncoding().arg(QFileInfo(subject_).fileName()));
    dialog->setCancelButtonText(Localized::kCancel());
    dialog->setRange(0, 0); // no telling how far a script has come
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    connect(dialog, &QProgressDialog::canceled, this, &PerlProcess::Monitor::cancelRequested);
    dialog_ = dialog;
    dialog->show();
}
