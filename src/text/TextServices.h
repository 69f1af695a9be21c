// Where a text primitive sends a failure it reports itself (a pattern that does not compile, a
// search that reached a limit): every such primitive takes one from its caller. A window's or a
// panel's command gives one that shows the failure as an alert (Other::AlertedTextErrors); a caller
// that reports once for many operations keeps the first failure (FirstTextError); a program without
// alerts (a fuzzer, a benchmark) writes it to the standard error (StandardErrorTextServices).
#pragma once

#include <QString>

// The label that begins a regular expression's failure, before a line break and the engine's
// message. The primitives write it in English, below the interface's texts; whoever shows a failure
// shows the label in the interface's language (Other::shownTextError).
inline QString regexFailureLabel() {
    return QStringLiteral("RegEx Error: ");
}

class TextServices {
public:
    virtual ~TextServices() = default;

    virtual void reportTextError(const QString& message) = 0;
    // A search that the engine's limits or the operation's budget of processor time stopped (a
    // pattern that backtracks without end): `message` is the failure as reportTextError takes it.
    // Reported as any other failure, unless the caller says itself that the search took too long.
    virtual void reportSearchTooLong(const QString& message) { reportTextError(message); }
};

// A program's answer without alerts: the message on the standard error.
class StandardErrorTextServices : public TextServices {
public:
    void reportTextError(const QString& message) override;
};

// Keeps the first failure reported in `into`, while it is still empty; later ones are dropped. A
// search that took too long is kept as searchTooLongFailure(), whichever limit stopped it, so that
// whoever shows the failure can say so in the interface's language.
class FirstTextError : public TextServices {
public:
    explicit FirstTextError(QString& into) : into_(into) {}
    void reportTextError(const QString& message) override {
        if (into_.isEmpty()) into_ = message;
    }
    void reportSearchTooLong(const QString&) override { reportTextError(searchTooLongFailure()); }
    static QString searchTooLongFailure() {
        return regexFailureLabel() + QStringLiteral("\nthe search took too long");
    }

private:
    QString& into_;
};

// Where a failure of the program's own fixed patterns goes: they compile, and they run on names,
// file names and short fields where no limit of the engine can be reached, so a failure there is
// the program's fault and goes to the standard error rather than to the user.
TextServices& ownPatternFailures();
