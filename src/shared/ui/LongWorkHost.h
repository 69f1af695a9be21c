// The program's side of long work: the busy cursor at once, windows repainted while it runs, after
// a while a small window naming the work with a Cancel that only the mouse presses, and the
// user's input kept from the windows meanwhile (typed keys reach their window once the work ended).
#pragma once

#include "text/LongWork.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;
class QWindow;

class LongWorkHost : public QObject, public LongWork::Host {
public:
    // Installs itself as the host; the destructor uninstalls it.
    LongWorkHost();
    ~LongWorkHost() override;

    void begun(LongWork::Scope& scope) override;
    void ending(LongWork::Scope& scope) override;
    void pump(LongWork::Scope& scope) override;
    void cancellableChanged(LongWork::Scope& scope) override;

    // The progress window of the innermost scope that shows one, else null.
    static QWidget* progressWindow();
    // What it says the work is.
    static QString nameShown(const QWidget* progressWindow);
    // Its Cancel button, null when it has none.
    static QPushButton* cancelButton(QWidget* progressWindow);
    // For tests: called at every pump, after the progress window was shown when it was due, so a
    // test can act as the user would while the work runs.
    void setPumpHook(std::function<void()> hook) { pumpHook_ = std::move(hook); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    void showWindow(LongWork::Scope& scope);
    void showWindowAtOnce(LongWork::Scope& scope);
    void repaintNow();
    bool isProgressWindow(const QWindow* window) const;
    void replayHeldKeys();
    // An alert the work brings up shows the arrow while it is there.
    void alertShown(QObject* watched, QEvent::Type type);
    void restoreAlertCursors();

    int depth_ = 0;
    std::function<void()> pumpHook_;
    std::vector<Held> held_;
    std::vector<QPointer<QObject>> alerts_;
};
