// The guess scripts' long work.
#include "fileio/ui/GuessProgress.h"

#include "shared/Localized.h"

#include <QFileInfo>

GuessProgress::GuessProgress(QObject* parent) : PerlProcess::Monitor(parent) {
    // While perl works the waiting event loop runs; the progress window comes in its time.
    connect(&pump_, &QTimer::timeout, this, [this] {
        if (!scopes_.empty() && LongWork::host()) LongWork::host()->pump(*scopes_.back());
    });
}

GuessProgress::~GuessProgress() = default;

void GuessProgress::started(const PerlProcess::Request& request) {
    const QString name = Localized::kGuessingEncoding().arg(QFileInfo(request.subject).fileName());
    auto scope = std::make_unique<LongWork::Scope>(name, true);
    // Whatever the waiting event loop runs meanwhile is not the guess: it never ends it.
    scope->setQuiet(true);
    connect(scope->perlMonitor(), &PerlProcess::Monitor::cancelRequested, this,
            &PerlProcess::Monitor::cancelRequested);
    scopes_.push_back(std::move(scope));
    pump_.start(std::max(1, LongWork::pumpIntervalMs()));
}

void GuessProgress::ended() {
    // Each script has its own wait: one that ends within it never shows the window, and the
    // window of one that ended never stays.
    if (!scopes_.empty()) scopes_.pop_back();
    if (scopes_.empty()) pump_.stop();
}
