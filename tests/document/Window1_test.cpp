// The document window: its theme at opening, the links it calls upward through, the changed mark,
// showing an opened file, reuse for an opening, the checkup warning, the separator line and the
// copy-on-select flash.
#include "DocumentWindowTestSupport.h"
#include "StandInLinks.h"

#include "app/OpenRecentList.h"
#include "app/ui/App.h"
#include "app/ui/WindowMenu.h"
#include "fileio/OpenFileHost.h"
#include "shared/AliveTheme.h"
#include "shared/EncodingTables.h"
#include "shared/FileClass.h"
#include "shared/forPlefs.h"
#include "themes/Theme.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTimer>

using doctest::Doc;

namespace {

// Builds a default theme whose only mark is its ParentThemeID, so a test can tell which source a
// new window copied its theme from by reading that id back.
Theme::ThemePtr themeWithParent(const char* parent) {
    Theme::ThemePtr theme = Theme::makeDefaultThemeClass();
    theme->ParentThemeID = QString::fromLatin1(parent);
    return theme;
}

// Collects the paths of the open-recent menu entries in menu order, so index 0 is the entry the
// tests expect the latest opening to have put first.
QStringList recentFiles() {
    QStringList paths;
    for (const OpenRecent::RecentEntry& entry : OpenRecent::menuEntries())
        paths.append(entry.path);
    return paths;
}

} // namespace

// Walks the theme sources from weakest to strongest: the default theme, then the recent theme,
// then the last window's theme, and finally a live document window, each later one winning over
// those set before it.
TEST(Window1, OpensWithAWorkingCopyOfTheFirstThemeThatExists) {
    AliveTheme::DefaultThemeClass = themeWithParent("default");
    {
        Doc doc;
        EXPECT_EQ(doc.view()->sc->ParentThemeID, QStringLiteral("default"));
        // This compares shared pointers, not contents, so it fails if the window holds the default
        // theme object itself instead of its own copy.
        EXPECT_NE(doc.view()->sc, AliveTheme::DefaultThemeClass); // a copy of its own
        EXPECT_EQ(App::w, doc.window);
    }
    // A closing window leaves a copy of its theme as the last window's theme; start without one.
    AliveTheme::LastWindowThemeClass.reset();
    // The default theme is still set here, so getting "recent" shows the recent theme is preferred
    // over it.
    AliveTheme::RecentThemeClass = themeWithParent("recent");
    {
        Doc doc;
        EXPECT_EQ(doc.view()->sc->ParentThemeID, QStringLiteral("recent"));
    }
    // The recent theme stays set, so getting "last" shows the last window's theme is preferred
    // over both earlier sources.
    AliveTheme::LastWindowThemeClass = themeWithParent("last");
    {
        Doc doc;
        EXPECT_EQ(doc.view()->sc->ParentThemeID, QStringLiteral("last"));
    }
    // With a current document window, its theme as it is now, whatever the last window's is.
    Doc first;
    // The first window's theme is changed after that window is made, so the second window must
    // copy the theme's present state, not what it held when it was created.
    first.view()->sc->ParentThemeID = QStringLiteral("current");
    first.view()->sc->FontSize = 17.0;
    Doc second;
    EXPECT_EQ(second.view()->sc->ParentThemeID, QStringLiteral("current"));
    EXPECT_EQ(second.view()->sc->FontSize, 17.0);
    // Equal values but different pointers: the second window gets its own copy, so later changes
    // to one window's theme do not reach the other.
    EXPECT_NE(second.view()->sc, first.view()->sc);
    EXPECT_EQ(App::w, second.window);
}

TEST(Window1, FollowsTheNewDocumentLineWrapAndStartsUntitled) {
    // Both settings are tried so that a view that always wraps, or never wraps, cannot pass.
    for (const bool wrap : {false, true}) {
        forPlefs::pNewDocLineWrapText = wrap;
        Doc doc;
        EXPECT_EQ(doc.view()->lineWrap(), wrap);
        EXPECT_EQ(doc->windowTitle(), QStringLiteral("Untitled"));
        EXPECT_FALSE(doc->isDocumentChanged());
        EXPECT_TRUE(doc.text().isEmpty());
        EXPECT_TRUE(doc->EncodingInfoLabel->text().isEmpty());
        // The width is only bounded from below while the height must be exactly 64.
        EXPECT_GE(doc->minimumWidth(), 240);
        EXPECT_EQ(doc->minimumHeight(), 64);
        EXPECT_FALSE(doc.view()->model()->canUndo()); // "あ" and the empty text left no history
    }
}

TEST(Window1, CallsUpwardThroughTheLinksItWasMadeWith) {
    // Never installed: the window reaches them only through its constructor.
    struct Given : AppLinks {
        // Records each upward call by name, in the order the window makes them.
        QStringList calls;
        void installMenuBar(QMainWindow*) override { calls << QStringLiteral("menu bar"); }
        void ShowRegisterFrameSheet(Window1*) override { calls << QStringLiteral("group sheet"); }
        void closeThisWindow(Window1*) override { calls << QStringLiteral("closed"); }
    } given;
    EncodingSetting::SaveChoices choices;
    // The same object fills all four link slots; the window reaches these links only through this
    // constructor argument.
    QPointer<Window1> window = new Window1({given, given, given, given, choices});
    window->handleMenuCommand(QStringLiteral("WindowRegister"));
    // Closing must reach closeThisWindow on the given links; the expected list puts it after the
    // menu bar and the group sheet calls.
    window->close();
    // The order matters: the menu bar call comes from construction, the sheet from the
    // WindowRegister command, and the close last.
    EXPECT_EQ(given.calls, (QStringList{"menu bar", "group sheet", "closed"}));
    delete window.data(); // before the links it holds go
}

namespace {

// Links that record each theme call reaching them, with no theme panel and no colour panel.
template <class Links> struct ThemeCallsRecorded : Links {
    // Names of the theme calls that reached these links, in order.
    QStringList calls;
    // Each query override records its name and answers false, as if no panel existed or were
    // visible.
    bool themePanelExists() override {
        calls << QStringLiteral("panel exists");
        return false;
    }
    bool themePanelIsVisible() override {
        calls << QStringLiteral("panel visible");
        return false;
    }
    void colorPanelRemoveTarget() override { calls << QStringLiteral("colour panel untargeted"); }
    bool colorPanelIsVisible() override {
        calls << QStringLiteral("colour panel visible");
        return false;
    }
    void RefrashViewThemeMenu(qint64) override { calls << QStringLiteral("themes menu"); }
    // Closing is a no-op here, so tearing down a window adds nothing to the recorded calls.
    void closeThisWindow(Window1*) override {}
};

} // namespace

TEST(Window1, ThemeCallsGoThroughItsOwnLinksAndChangeOnlyItself) {
    // The installed links act as a sentinel: any theme call that reaches the installed links
    // instead of a window's own shows up in this list and fails the checks below.
    ThemeCallsRecorded<tovtest::StandInLinks> installed;
    // Never installed: each window reaches its own only through its constructor.
    ThemeCallsRecorded<AppLinks> firstLinks;
    ThemeCallsRecorded<AppLinks> secondLinks;
    QPointer<Window1> first = new Window1({firstLinks, firstLinks, firstLinks, firstLinks, App::saveChoices()});
    QPointer<Window1> second = new Window1({secondLinks, secondLinks, secondLinks, secondLinks, App::saveChoices()});
    // Both windows are made before any checks, so the later one is current and the first is not.
    ASSERT_EQ(App::w.data(), second.data()); // the window made last is the current one
    // Making a window already makes theme calls, and each window's calls must land on its own
    // links.
    EXPECT_FALSE(firstLinks.calls.isEmpty());
    EXPECT_FALSE(secondLinks.calls.isEmpty());
    EXPECT_TRUE(installed.calls.isEmpty()) << installed.calls.join(u", ").toStdString();

    // Reads the font size the view is drawing with, which is checked against the theme's FontSize
    // separately.
    const auto size = [](Window1* window) { return window->myTextView->appearance().myFontSize; };
    struct Case {
        const char* name;
        Window1* zoomed;
        Window1* other;
        ThemeCallsRecorded<AppLinks>* zoomedLinks;
        ThemeCallsRecorded<AppLinks>* otherLinks;
    };
    // Zooming is tried in the non-current window and in the current one, so a zoom that only works
    // through App::w cannot pass.
    const Case cases[] = {
        {"a window that is not the current one", first, second, &firstLinks, &secondLinks},
        {"the current window", second, first, &secondLinks, &firstLinks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round so that only the calls caused by this zoom are judged.
        firstLinks.calls.clear();
        secondLinks.calls.clear();
        const double zoomedBefore = size(c.zoomed);
        const double otherBefore = size(c.other);
        // One zoom step adds exactly 1.0, for example 12.0 becomes 13.0, both in the view's
        // appearance and in the window's own theme.
        ASSERT_TRUE(c.zoomed->handleMenuCommand(QStringLiteral("ViewZoomIn")));
        EXPECT_EQ(size(c.zoomed), zoomedBefore + 1.0);
        EXPECT_EQ(c.zoomed->myTextView->sc->FontSize, zoomedBefore + 1.0);
        EXPECT_EQ(size(c.other), otherBefore);
        EXPECT_EQ(c.other->myTextView->sc->FontSize, otherBefore);
        EXPECT_FALSE(c.zoomedLinks->calls.isEmpty());
        // The other window must receive no theme call at all from this zoom.
        EXPECT_TRUE(c.otherLinks->calls.isEmpty()) << c.otherLinks->calls.join(u", ").toStdString();
        EXPECT_TRUE(installed.calls.isEmpty()) << installed.calls.join(u", ").toStdString();
        EXPECT_EQ(App::w.data(), second.data()); // zooming makes no window current
    }
    delete first.data(); // before the links they hold go
    delete second.data();
}

// The changed mark is tied to the undo history rather than to any edit having happened.
TEST(Window1, ChangedMarkFollowsTheUndoHistory) {
    Doc doc;
    doc.type(QStringLiteral("ab"));
    EXPECT_TRUE(doc->isWindowModified());
    EXPECT_EQ(doc.text(), QStringLiteral("ab"));
    EXPECT_TRUE(doc->isDocumentChanged());
    // The view keeps its own changed flag, which must agree with the window's mark.
    EXPECT_TRUE(doc.view()->myTextHasChanged);
    // Undoing every change makes the document unchanged again at once.
    while (doc.view()->model()->canUndo())
        doc.view()->editing().undo();
    EXPECT_FALSE(doc->isDocumentChanged());
    EXPECT_FALSE(doc->isWindowModified());
    EXPECT_FALSE(doc.view()->myTextHasChanged);

    // Undoing past a save leaves the document changed; redoing back to it clears the mark.
    const QString file = tovtest::freshFolder(QStringLiteral("mark")) + QStringLiteral("/doc.txt");
    // Breaking the coalescing makes "xy" and "z" two undo steps, so one undo after the save goes
    // back to "xy", a state before the save point.
    doc.type(QStringLiteral("xy"));
    doc.view()->model()->breakUndoCoalescing();
    doc.type(QStringLiteral("z"));
    tovtest::RecordingAlertSink sink;
    ASSERT_TRUE(doc->saveFile(file, false));
    EXPECT_FALSE(doc->isDocumentChanged());
    doc.view()->editing().undo();
    // The text no longer matches what was saved, so the document counts as changed even though it
    // came about by undoing.
    EXPECT_TRUE(doc->isDocumentChanged());
    doc.view()->editing().redo();
    // Redoing returns to the exact saved state, which clears the mark again.
    EXPECT_FALSE(doc->isDocumentChanged());
}

TEST(Window1, TitleBarShowsTheChangedMarkAndTheTitleStaysPlain) {
    // Static because qInstallMessageHandler takes a plain function pointer, so the handler lambda
    // cannot capture a local list.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) {
            // Qt logs a warning naming the placeholder when a modified flag is set on a title
            // without "[*]"; only those messages are kept, and the test requires that none appear.
            if (message.contains(QLatin1String("placeholder"))) warnings.append(message);
        });
    Doc doc;
    ASSERT_NE(doc->windowHandle(), nullptr);
    // Reads the native window's title, which carries the asterisk, as opposed to the widget's
    // windowTitle, which stays plain.
    const auto titleBar = [&doc] { return doc->windowHandle()->title(); };
    EXPECT_EQ(titleBar(), QStringLiteral("Untitled"));

    doc.type(QStringLiteral("ab"));
    // A change puts "*" before the title in the title bar only.
    EXPECT_EQ(titleBar(), QStringLiteral("*Untitled"));
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("Untitled")); // menus and dialogs name it plainly
    EXPECT_EQ(doc->displayTitle(), QStringLiteral("Untitled"));
    while (doc.view()->model()->canUndo())
        doc.view()->editing().undo();
    EXPECT_EQ(titleBar(), QStringLiteral("Untitled"));

    // Saved under a name: plain; the next change marks it again, also when the native window is
    // made anew (floating) or the title changes while the mark is on.
    const QString file = tovtest::freshFolder(QStringLiteral("titlemark")) + QStringLiteral("/a[*]b.txt");
    doc.type(QStringLiteral("x"));
    ASSERT_TRUE(doc->saveFile(file, true));
    EXPECT_EQ(titleBar(), QStringLiteral("a[*]b.txt"));
    doc.type(QStringLiteral("y"));
    EXPECT_EQ(titleBar(), QStringLiteral("*a[*]b.txt"));
    EXPECT_EQ(WindowMenu::entryText(doc->windowTitle()), QStringLiteral("a[*]b.txt"));
    // Floating the window makes its native window anew; processEvents lets that happen before the
    // title bar is read.
    doc->WindowFloat(true);
    QCoreApplication::processEvents();
    ASSERT_NE(doc->windowHandle(), nullptr);
    EXPECT_EQ(titleBar(), QStringLiteral("*a[*]b.txt"));
    // Renaming while the mark is on must keep the asterisk in the title bar but not in
    // windowTitle.
    doc->setWindowTitle(QStringLiteral("renamed.txt"));
    EXPECT_EQ(titleBar(), QStringLiteral("*renamed.txt"));
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("renamed.txt"));
    doc->WindowFloat(false);
    QCoreApplication::processEvents();
    // Saving under the same file clears the mark but keeps the renamed title.
    ASSERT_TRUE(doc->saveFile(file, false));
    EXPECT_EQ(titleBar(), QStringLiteral("renamed.txt"));

    // The previous handler is restored before the check, so a failure does not leave this handler
    // installed for later tests.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST(Window1, ShowsAnOpenedTextByTheOpenPreferences) {
    struct Case {
        const char* name;
        QString text;
        QString extension;
        bool lf, nfc;
        qint64 code; // the stored number of the encoding opened with
        bool hasEA, hasBOM, specified;
        QString shown;
        QString label;
        qint64 recorded;
    };
    // Holds both a CRLF and a lone CR; with the LF preference on, both become LF, giving
    // "a\nb\nc".
    const QString crlf = QStringLiteral("a\r\nb\rc");
    // か followed by the combining mark U+3099 composes to が when NFC is on, while the cases expect
    // U+F900 to stay as it is.
    const QString decomposed = QStringLiteral(u"か\u3099\uF900");
    // The label is "File: " and then, joined by " | ", EA, BOM, Guess or Specified and the
    // encoding name. In the BOM cases the recorded encoding differs from the one opened with, and
    // the empty text shows no label and records -1.
    const Case cases[] = {
        {"LF on", crlf, "txt", true, true, 1, false, false, false, QStringLiteral("a\nb\nc"),
         QStringLiteral("File: Guess | UTF-8"), 1},
        {"LF off", crlf, "txt", false, true, 1, false, false, false, crlf,
         QStringLiteral("File: Guess | UTF-8"), 1},
        {"NFC on", decomposed, "txt", true, true, 6, false, false, false, QStringLiteral(u"が\uF900"),
         QStringLiteral("File: Guess | CP932"), 6},
        {"NFC off", decomposed, "txt", true, false, 6, false, false, false, decomposed,
         QStringLiteral("File: Guess | CP932"), 6},
        // A mark after a line break stays apart from the character before the break.
        {"LF and NFC", crlf + decomposed + QStringLiteral(u"\r\n\u3099"), "txt", true, true, 6, false, false,
         false, QStringLiteral(u"a\nb\ncが\uF900\n\u3099"), QStringLiteral("File: Guess | CP932"), 6},
        {"xml keeps", crlf + decomposed, "XML", true, true, 1, true, false, false, crlf + decomposed,
         QStringLiteral("File: EA | UTF-8"), 1},
        {"BOM LE", QStringLiteral("x"), "txt", true, true, 3, false, true, false, QStringLiteral("x"),
         QStringLiteral("File: BOM | UTF-16"), 2},
        {"BOM BE", QStringLiteral("x"), "txt", true, true, 4, false, true, false, QStringLiteral("x"),
         QStringLiteral("File: BOM | UTF-16"), 2},
        {"EA LE", QStringLiteral("x"), "txt", true, true, 3, true, false, false, QStringLiteral("x"),
         QStringLiteral("File: EA | UTF-16LE"), 3},
        {"EA and BOM", QStringLiteral("x"), "txt", true, true, 1, true, true, false, QStringLiteral("x"),
         QStringLiteral("File: EA | BOM | UTF-8"), 1},
        {"specified", QStringLiteral("x"), "txt", true, true, 4, false, false, true, QStringLiteral("x"),
         QStringLiteral("File: Specified | UTF-16BE"), 4},
        {"empty", QString(), "txt", true, true, 1, true, false, false, QString(), QString(), -1},
    };
    const QString dir = tovtest::freshFolder(QStringLiteral("open"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both opening preferences are globals, set again for each case before the window shows
        // the text.
        forPlefs::pOpenReplaceAllWithLF = c.lf;
        forPlefs::pOpenConposite = c.nfc;
        const QString file =
            dir + QStringLiteral("/") + QLatin1String(c.name) + QStringLiteral(".") + c.extension;
        // The bytes are always written as UTF-8 whatever the case's encoding, because the check
        // only needs the file to exist.
        ASSERT_TRUE(tovtest::writeFile(file, c.text.toUtf8()));
        OpenedText opened;
        opened.text = c.text;
        opened.file = file;
        opened.title = QFileInfo(file).fileName();
        opened.fc = std::make_shared<FileClass>();
        opened.fc->setFile(file);
        opened.fc->isPleinText = true;
        opened.fc->Extention = c.extension;
        opened.fc->useEncodingID = EncodingSetting::encodingFromStored(c.code);
        opened.fc->HasEA = c.hasEA;
        opened.fc->HasBOM = c.hasBOM;
        // An encoding counts as guessed only when neither EA nor BOM gave it.
        opened.fc->isGuessedEncoding = !c.hasEA && !c.hasBOM;
        opened.fc->useUserSpecifiedEncoding = c.specified;

        Doc doc;
        doc.type(QStringLiteral("old")); // a changed window: the opened text replaces it all
        doc->showOpenedText(opened);
        EXPECT_EQ(doc.text(), c.shown);
        EXPECT_EQ(doc->EncodingInfoLabel->text(), c.label);
        // The window keeps the very FileClass object passed in, not a copy.
        EXPECT_EQ(doc->fc, opened.fc);
        EXPECT_EQ(doc->fc->useEncodingID, EncodingSetting::encodingFromStored(c.recorded));
        // Line breaks are left undetermined after showing, whatever the text held.
        EXPECT_EQ(doc->fc->LinebreaksID, LineBreakID::NotDetermined);
        EXPECT_EQ(doc->windowTitle(), QFileInfo(file).fileName());
        EXPECT_EQ(doc->representedFile(), file);
        EXPECT_FALSE(doc->isDocumentChanged());
        EXPECT_FALSE(doc->isWindowModified());
        // Showing an opened file leaves no undo history, so the typed "old" text cannot be brought
        // back.
        EXPECT_FALSE(doc.view()->model()->canUndo());
        EXPECT_EQ(doc.view()->selectedRange(), (TextRange{0, 0}));
        // A successful showing puts its file first in the open-recent list.
        EXPECT_EQ(recentFiles().value(0), file);
    }
}

// An indented XML is shown as given, CRLF included, under the title it was given, with no
// represented file and without touching the encoding label.
TEST(Window1, ShowsAnIndentedXmlWithoutProxyIconOrLabel) {
    const QString file = tovtest::freshFolder(QStringLiteral("xml")) + QStringLiteral("/list.xml");
    ASSERT_TRUE(tovtest::writeFile(file, "<a/>"));
    OpenedText opened;
    opened.text = QStringLiteral("<a>\r\n</a>");
    opened.file = file;
    opened.indentedXml = true;
    opened.title = QStringLiteral("list.xml.txt");
    opened.fc = std::make_shared<FileClass>();
    opened.fc->setFile(file);
    opened.fc->Extention = QStringLiteral("xml");
    opened.fc->useEncodingID = EncodingID::UTF8;
    Doc doc;
    // Set beforehand so that an untouched label can be told apart from one set to an empty string.
    doc->EncodingInfoLabel->setText(QStringLiteral("before"));
    doc->showOpenedText(opened);
    EXPECT_EQ(doc.text(), opened.text);
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("list.xml.txt"));
    EXPECT_TRUE(doc->representedFile().isEmpty());
    EXPECT_EQ(doc->EncodingInfoLabel->text(), QStringLiteral("before"));
}

TEST(Window1, CheckupWarningAfterAnOpening) {
    struct Links : tovtest::StandInLinks {
        int checks = 0, shown = 0;
        // Flags any text containing a zero-width space (U+200B) and counts each check.
        bool CheckupCommon(const QString& text) override {
            ++checks;
            return text.contains(QChar(0x200B));
        }
        void ShowCheckupPanelAndStart() override { ++shown; }
    } links;
    // Read-only aliases to the counters, so the checks below read the current counts.
    const int& checks = links.checks;
    const int& shown = links.shown;
    const QString dir = tovtest::freshFolder(QStringLiteral("checkup"));
    // Opens text in the same window each time; the checkup decision depends on the file suffix and
    // the content.
    auto open = [&](Doc& doc, const QString& text, const QString& name) {
        const QString file = dir + QStringLiteral("/") + name;
        tovtest::writeFile(file, text.toUtf8());
        OpenedText opened;
        opened.text = text;
        opened.file = file;
        opened.fc = std::make_shared<FileClass>();
        opened.fc->isPleinText = true;
        opened.fc->Extention = QFileInfo(file).suffix();
        doc->showOpenedText(opened);
    };
    {
        Doc doc;
        // The plain text is checked and passes, so no warning is scheduled; this makes the first
        // check.
        open(doc, QStringLiteral("plain"), QStringLiteral("a.txt"));
        EXPECT_FALSE(doc->AlertTimer->isActive());
        // This XML holds the flagged character but is skipped by the checkup, so the check count
        // stays at 1.
        open(doc, QStringLiteral(u"zero\u200Bwidth"), QStringLiteral("xml.xml"));
        EXPECT_EQ(checks, 1); // an XML file is not checked
        EXPECT_FALSE(doc->AlertTimer->isActive());
        open(doc, QStringLiteral(u"zero\u200Bwidth"), QStringLiteral("b.txt"));
        EXPECT_EQ(checks, 2);
        EXPECT_TRUE(doc->AlertTimer->isActive()); // fires once, 100 ms later
        EXPECT_TRUE(doc->AlertTimer->isSingleShot());
        EXPECT_EQ(doc->AlertTimer->interval(), 100);
        // Stopped so the timer cannot fire on its own; the warning is then raised by calling
        // ShowAlertWarning directly.
        doc->AlertTimer->stop();

        // The sink answers the alert with the Action button, as if the user chose to show the
        // checkup.
        tovtest::RecordingAlertSink sink(Other::AlertButton::Action);
        doc->ShowAlertWarning();
        ASSERT_EQ(sink.alerts.size(), 1);
        const Other::AlertRequest& alert = sink.alerts[0];
        EXPECT_EQ(alert.icon, Other::AlertIcon::Caution);
        EXPECT_EQ(alert.message, QStringLiteral("A specific character was detected."));
        EXPECT_EQ(alert.explanation,
                  QStringLiteral(
                      "You can check details on Checkup panel. You can check it later on Checkup panel."));
        EXPECT_EQ(alert.actionCaption, QStringLiteral("Show Checkup"));
        EXPECT_TRUE(alert.showCancel);
        EXPECT_FALSE(alert.showAlternate);
        EXPECT_EQ(alert.parent, static_cast<QObject*>(doc.window.data())); // on the opened file's window
        // Only the Action answer opens the checkup panel; the Cancel answer below must leave the
        // count at 1.
        EXPECT_EQ(shown, 1);
        sink.answer = Other::AlertButton::Cancel;
        doc->ShowAlertWarning();
        EXPECT_EQ(shown, 1);
    }
}

// A window is reused for an opening only when it is new, empty, editable and shows no file that
// still exists.
TEST(Window1, ReusedForAnOpeningOnlyWhenUntouched) {
    const QString file = tovtest::freshFolder(QStringLiteral("reuse")) + QStringLiteral("/empty.txt");
    ASSERT_TRUE(tovtest::writeFile(file, ""));
    struct Case {
        const char* name;
        std::function<void(Doc&)> prepare;
        bool reusable;
    };
    const Case cases[] = {
        {"new", [](Doc&) {}, true},
        {"typed and deleted",
         [](Doc& d) {
             d.type(QStringLiteral("a"));
             // The text is empty again, yet the window is still not reusable, since it was typed
             // in.
             QTest::keyClick(d.view(), Qt::Key_Backspace);
             EXPECT_TRUE(d.text().isEmpty());
         },
         false},
        {"holds text", [](Doc& d) { d.load(QStringLiteral("a")); }, false},
        {"not editable", [](Doc& d) { d.view()->setEditable(false); }, false},
        {"shows a file", [&](Doc& d) { d->fc->setFile(file); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc;
        c.prepare(doc);
        EXPECT_EQ(doc->isReusableForOpening(), c.reusable);
    }
    // A window whose empty file has gone since is reused.
    Doc doc;
    // The same state as the last case, except that the file is removed afterwards.
    doc->fc->setFile(file);
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(doc->isReusableForOpening());
}

TEST(Window1, SeparatorLineShowsWhetherTheTextCanBeEdited) {
    // Saved so the palette changed for the dark and light rounds can be put back for later tests.
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? doctest::darkPalette() : doctest::lightPalette());
        Doc doc;
        auto lineColor = [&] {
            const QImage image = doc->centralWidget()->grab().toImage();
            // The separator is drawn in pixel row 16; row 15 is checked below to show the orange
            // does not reach above it.
            return image.pixelColor(200, 16);
        };
        // While editable, the line colour follows the palette: grey 0x66 on dark, 0xA5 on light.
        EXPECT_EQ(lineColor(), dark ? QColor(0x66, 0x66, 0x66) : QColor(0xA5, 0xA5, 0xA5));
        doc.view()->setEditable(false);
        // Read-only shows orange whether the palette is dark or light.
        EXPECT_EQ(lineColor(), QColor(0xFF, 0x80, 0x00));
        EXPECT_NE(doc->centralWidget()->grab().toImage().pixelColor(200, 15), QColor(0xFF, 0x80, 0x00));
    }
    QApplication::setPalette(original);
}

TEST(Window1, CopyOnSelectCopiesAndFlashesTheSelection) {
    Doc doc;
    doc.load(QStringLiteral("hello world"));
    // A fixed selection colour makes the flash colour predictable instead of following the system.
    doc.view()->sc->SelectColorUseSystem = false;
    doc.view()->sc->SelectColor = Color(0x3366CC);
    // A known clipboard text shows whether a step copied anything.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));

    doc->RunSelectCopy(true); // nothing selected: nothing copied
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(doc->CopyedTimer->isActive());

    // The selection is given as start and length, so (0, 5) in "hello world" is "hello", and with
    // copy-on-select on it is copied at once.
    doc.select(0, 5);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
    EXPECT_TRUE(doc->CopyedTimer->isActive());
    EXPECT_EQ(doc->CopyedTimer->interval(), 100);
    doc->CopyedTimer->stop();
    // The timer is stopped and its action called directly, so the flash starts at once.
    doc->CopyedTimer_Action();
    // Each channel of 0x3366CC is taken from 0xFF: 0xFF-0x33=0xCC, 0xFF-0x66=0x99, 0xFF-0xCC=0x33.
    EXPECT_EQ(doc.view()->drawing().selectedTextBackground(), QColor(0xCC, 0x99, 0x33)); // the complement
    // The flash then goes back to the set selection colour within the patient wait.
    EXPECT_TRUE(tovtest::waitUntil(
        [&] { return doc.view()->drawing().selectedTextBackground() == QColor(0x33, 0x66, 0xCC); },
        tovtest::kPatientMs));

    doc.select(6, 0); // a caret copies nothing
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
    // With copy-on-select off, selecting "world" at (6, 5) leaves "hello" on the clipboard.
    doc->RunSelectCopy(false);
    doc.select(6, 5);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));

    // Turning it on copies what is selected already.
    doc->RunSelectCopy(true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("world"));
}

// A new window's empty view starts at the top, its first row right below the top margin, and the
// first paste of a few lines leaves it there (the view was set up before its window had its size).
TEST(Window1, FirstPasteOfSeveralLinesKeepsTheViewAtTheTop) {
    doctest::Doc doc;
    QuimbrelTextView* view = doc.view();
    // The view is at the top when its visible area starts at y 0 and the caret at offset 0 sits at
    // the text origin, right below the top margin.
    auto atTheTop = [view] {
        EXPECT_EQ(view->visibleRect().y(), 0.0);
        EXPECT_EQ(view->caretRect(0).top(), view->textOrigin().y());
    };
    atTheTop();
    QGuiApplication::clipboard()->setText(QStringLiteral("one\ntwo\nthree\n"));
    view->setFocus();
    // Ctrl+V pastes the three lines through the view's own key handling, as a user would.
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    // Lets queued events run before checking, so a scroll deferred by the paste would already have
    // happened.
    QCoreApplication::processEvents();
    ASSERT_EQ(doc.text(), QStringLiteral("one\ntwo\nthree\n"));
    atTheTop();
}
