// The calls a document window makes into the panels and models of other subsystems: each is empty
// until that subsystem installs it at start-up, and what depends on an empty one is not offered.
#pragma once

#include "text/TextEdits.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Window1;

namespace DocumentLinks {

// Checkup: true when an enabled checkup item matches the text (the test after a file is opened).
extern std::function<bool(const QString& text)> CheckupCommon;
// Checkup: shows the checkup panel (made on first use) and runs it on the current document window.
extern std::function<void()> ShowCheckupPanelAndStart;

// Formatting sets: re-reads Formatting.xml and answers the sets' names in list order ("-" for a
// separator); the positions are those runUserSet takes until the next reading.
extern std::function<QStringList()> ReadFormattingSetNames;
// Formatting sets: the text after the rows of the set at `index` of the last reading.
extern std::function<QString(qsizetype index, const QString& text)> runUserSet;
// Formatting sets: the same as the edits that turn the text into that result, their positions
// moved by `offset`, when the set's rows can give them (see Formatting::runUserSetEdits).
extern std::function<std::optional<TextEdits>(qsizetype index, const QString& text, qsizetype offset)>
    runUserSetEdits;

// Window groups: the saved groups' names in file order (read anew at each call).
extern std::function<QStringList()> ReadWindowGroupNames;
// Window groups: applies the group at `index` of the last reading; run with true (which windows
// show), then with false (their frames).
extern std::function<void(qsizetype index, bool showingPass)> setGroup;
// Window groups: the window-group sheet on `window`, its name field "Untitled", its list re-read.
extern std::function<void(Window1* window)> ShowRegisterFrameSheet;

// Panels, each made on first use and brought to the front.
extern std::function<void()> ShowFormatPanel;
extern std::function<void()> ShowStockPanel;
extern std::function<void()> ShowCheckupPanel;
extern std::function<void()> ShowCodepointPanel; // filled with the current document's selection
extern std::function<void()> ShowThemePanel;     // shown with the current document's theme
extern std::function<void()> ShowFindPanel;
// The preferences window on a page: 0 Open, 1 Save, 2 New; `height` in points.
extern std::function<void(int page, int height)> ShowPrefsPage;

} // namespace DocumentLinks
