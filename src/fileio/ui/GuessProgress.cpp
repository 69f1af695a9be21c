// The guess scripts' long work.
#include "fileio/ui/GuessProgress.h"

#include "shared/Localized.h"

#include <QFileInfo>

GuessProgress::GuessProgress(QObject* parent) : PerlProcess::Monitor(parent) {}

GuessProgress::~GuessProgress() = default;

void GuessProgress::started(const PerlProcess::Request& request) {
    const QString name = Localized::kGuessingEncoding().arg(QFileInfo(request.subject).fileName());
    // Shown where the opening that runs the guess is shown.
    LongWork::Scope* opening = LongWork::current();
    auto scope = std::make_unique<LongWork::Scope>(opening ? opening->host() : unshown_, name, true);
    // Nothing polled while perl is waited for is the guess's: it never ends it.
    scope->setQuiet(true);
    connect(scope->perlMonitor(), &PerlProcess::Monitor::cancelRequested, this,
            &PerlProcess::Monitor::cancelRequested);
    scopes_.push_back(std::move(scope));
}

void GuessProgress::waiting() {
    // Between the slices of perl's wait: the host repaints, shows the progress window in its time
    // and takes a click on its Cancel, which ends perl at once.
    if (!scopes_.empty()) LongWork::pumpWhileWaiting(*scopes_.back());
}

void GuessProgress::ended() {
    // Each script has its own wait: one that ends within it never shows the window, and the
    // window of one that ended never stays.
    if (!scopes_.empty()) scopes_.pop_back();
}
