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
// memory runs out in it (a bound it passed, or an allocation that failed anyway), it ends there:
// once it has unwound, and what it built is given back, the alert above names `name` (shown
// through `sink`), and false comes back. The command leaves the document as it was up to where it
// writes its result, which it checks first against the memory available. Where an allocation
// failed although the bound let the command go on, and caches (MemoryBound::addCache) held memory
// then, they give way and the command runs once more. `parent` may go meanwhile.
bool runWithinMemory(AlertSink& sink, const QString& name, QObject* parent,
                     const std::function<void()>& command);

} // namespace Other
