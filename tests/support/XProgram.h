// The program's own windows in an X step: launched on a file of ASCII text (or opened after the
// launch, in a window that takes a test's stand-in links), found by title, and its find panel shown.
#pragma once

#include "XStep.h"

#include "app/ui/App.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "fileio/OpenFile.h"
#include "fileio/TextGuess.h"
#include "find/ui/FindPanel.h"
#include "shared/EncodingTables.h"
#include "text/Installed.h"

#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace xstep {

inline QString textOf(const Window1* window) {
    return window->myTextView->model()->text();
}

// The visible document window of that title, or null.
inline Window1* windowTitled(const QString& title) {
    for (Window1* window : App::documentWindows())
        if (window->windowTitle() == title && window->isVisible()) return window;
    return nullptr;
}

// At least `bytes` of lines of ten words ("one two three …"): each blank and each "two" is one edit
// of the sets and replacements the steps run.
inline QByteArray linesOfWords(qsizetype bytes) {
    const QByteArray line = "one two three four five six seven eight nine ten\n";
    QByteArray text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

// Launches the program on the files (none: its one window is untitled). The tests' texts are ASCII:
// they are read as UTF-8 without asking the guess scripts.
inline void launch(const QStringList& files = {}) {
    App::startUp(files,
                 OpenFile::Detector{[](const QString&) { return EncodingID::NotDetermined; },
                                    [](const QString&) { return EncodingID::NotDetermined; },
                                    [](const QString&) { return TextGuess::GuessResult(EncodingID::UTF8); }});
}

inline void launchOn(const QString& file) {
    launch({file});
}

// Opens the file in a document window made now, which takes the place of the launch's untitled
// one. A window keeps the links installed when it was made: one made after a test's stand-in
// reaches it, where the launch's window keeps the application's.
inline void openInNewWindow(const QString& file) {
    QPointer<Window1> untitled = App::w;
    App::createNewWindow(); // current now, and empty: the file opens into it
    if (untitled) untitled->closeWithoutAsking();
    App::Event_OpenDocument({file});
}

// The document window of that title once it shows, made the active window; null when it did not.
inline Window1* shownAndActive(const QString& title) {
    Window1* window = nullptr;
    if (!spinUntil([&] { return (window = windowTitled(title)); })) return nullptr;
    return activate(window) ? window : nullptr;
}

// The find panel, shown; null when it did not show.
inline FindPanel* shownFindPanel() {
    Installed<PanelServices>::get().showFindPanel();
    FindPanel* find = FindPanel::existing();
    return find && spinUntil([find] { return find->isVisible(); }) ? find : nullptr;
}

} // namespace xstep
