// Where a whole-text command began: memory that runs out in it ends the command with an alert
// instead of ending the program.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace Other {

class AlertSink;

// The alert that the command `name` could not be completed because its result is too large for
// the memory available (the document was left as it was), shown through `sink`, a sheet of
// `parent` when given.
void ShowAlertResultTooLarge(AlertSink& sink, const QString& name, QObject* parent = nullptr);

// Runs `command` with what it builds bounded by the memory available (MemoryBound::Scope). When
// memory runs out in it (a bound it passed, or an allocation that failed anyway), it ends there.
// - Before it changed anything (MemoryBound::noteChange): once it has unwound, and what it built
//   is given back, the alert above names `name` (shown through `sink`), and false comes back. The
//   command leaves the document as it was up to where it writes its result, which it checks first
//   against the memory available. Where an allocation failed although the bound let the command
//   go on, and caches (MemoryBound::addCache) held memory then, they give way and the command runs
//   once more.
// - After it changed something: it is never run again, so its change stays made once. Once it has
//   unwound, those who follow what it changed hear of the change (AfterChange), an alert says that
//   the command was carried out but memory ran out after its change, and true comes back. Inside
//   another runWithinMemory that alert is left to the outermost one, which names its own command
//   (the one the user gave) once that has ended.
// `parent` may go meanwhile.
bool runWithinMemory(AlertSink& sink, const QString& name, QObject* parent,
                     const std::function<void()>& command);

// Made by a command just after it changed what others see, before it tells those who follow it
// (a view and its window): when memory runs out while it lives, inside runWithinMemory, `tell` is
// called once the command has unwound and given back its memory, so that they hear of the change
// anyway. Outside runWithinMemory, and once gone, it does nothing.
class AfterChange {
public:
    explicit AfterChange(std::function<void()> tell);
    ~AfterChange();
    AfterChange(const AfterChange&) = delete;
    AfterChange& operator=(const AfterChange&) = delete;

private:
    std::function<void()> tell_;
    int exceptions_;
};

} // namespace Other
