// What a document window asks of the models of the subsystems above it: the checkup items' quick
// test of a file it opens, and the switch bar's formatting sets and window groups. The application
// implements it and gives it to each document window it makes; the panels a document window shows
// go through the shell's PanelServices.
#pragma once

#include "text/TextEdits.h"

#include <QString>
#include <QStringList>

#include <optional>

class DocumentServices {
public:
    // Checkup: true when an enabled checkup item matches the text (the test after a file is opened).
    virtual bool CheckupCommon(const QString& text) = 0;

    // Formatting sets: re-reads Formatting.xml and answers the sets' names in list order ("-" for a
    // separator); the positions are those runUserSet takes until the next reading.
    virtual QStringList ReadFormattingSetNames() = 0;
    // Formatting sets: the text after the rows of the set at `index` of the last reading (the text
    // as it is for an index outside it).
    virtual QString runUserSet(qsizetype index, const QString& text) = 0;
    // Formatting sets: the same as the edits that turn the text into that result, their positions
    // moved by `offset`, when the set's rows can give them (see Formatting::runUserSetEdits).
    virtual std::optional<TextEdits> runUserSetEdits(qsizetype index, const QString& text,
                                                     qsizetype offset) = 0;

    // Window groups: the saved groups' names in file order (read anew at each call).
    virtual QStringList ReadWindowGroupNames() = 0;
    // Window groups: applies the group at `index` of the last reading; run with true (which windows
    // show), then with false (their frames). An index outside the reading does nothing.
    virtual void setGroup(qsizetype index, bool showingPass) = 0;

protected:
    ~DocumentServices() = default;
};
