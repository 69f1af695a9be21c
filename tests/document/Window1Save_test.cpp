// Saving from the document window: the save sheet, saving in place, the close question with each
// answer, "keep" never written back, refused and failed saves leaving file and window as they were.
#include "DocumentWindowTestSupport.h"

#include "app/OpenRecentList.h"
#include "app/ui/App.h"
#include "document/SaveDocument.h"
#include "fileio/OpenFileHost.h"
#include "shared/EncodingTables.h"
#include "shared/ExtendedAttributes.h"
#include "shared/FileClass.h"
#include "shared/forPlefs.h"

#include "ShownLongWork.h"
#include "TestSupport.h"
#include "shared/ui/AlertDialog.h"
#include "shared/ui/LongWorkHost.h"
#include "text/Installed.h"
#include "text/LongWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

using doctest::Doc;
using Other::AlertButton;

namespace {

void saveDefaults() {
    forPlefs::pSaveEncodingID = 0;
    forPlefs::pSaveLineBreaksID = 0;
    forPlefs::pSaveAttachEA = true;
    forPlefs::pSaveForciblyAddTXT = true;
}

Window1::MenuItemState stateOf(Doc& doc, const char* name) {
    Window1::MenuItemState state;
    EXPECT_TRUE(doc->menuItemState(QString::fromLatin1(name), &state));
    return state;
}

// A window showing `file`, saved through the sheet, then changed.
void saveThroughSheet(Doc& doc, const QString& folder, const QString& name) {
    ASSERT_TRUE(doc->handleMenuCommand(QStringLiteral("FileSave")));
    SavePanel::MyNSSavePanel* panel = doctest::savePanel(doc.window);
    ASSERT_NE(panel, nullptr);
    doctest::confirmSavePanel(panel, folder, name);
}

// The save sheet up on the window, checked to start in `folder` with `name` proposed; null when
// none is up.
SavePanel::MyNSSavePanel* panelProposing(Doc& doc, const QString& folder, const QString& name) {
    SavePanel::MyNSSavePanel* panel = doctest::savePanel(doc.window);
    EXPECT_NE(panel, nullptr);
    if (!panel) return nullptr;
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(folder).canonicalPath());
    EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), name);
    return panel;
}

bool keepsUserAttributes(const QString& file) {
    return XAttr::set(file, "user.probe", "1") == 0 && XAttr::remove(file, "user.probe") == 0;
}

// What another program's `echo … >> file` does.
void appendTo(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

bool isOverwriteQuestion(const Other::AlertRequest& alert) {
    return alert.cancelIsDefault && alert.actionCaption == QStringLiteral("Overwrite");
}

int overwriteQuestions(const tovtest::RecordingAlertSink& sink) {
    return int(std::count_if(sink.alerts.begin(), sink.alerts.end(), isOverwriteQuestion));
}

} // namespace

TEST(Window1Save, TypesAndSavesThroughTheSheetThenInPlace) {
    saveDefaults();
    const QString dir = tovtest::freshFolder(QStringLiteral("save"));
    Doc doc;
    doc.type(QStringLiteral("Hello"));
    EXPECT_TRUE(stateOf(doc, "FileSave").enabled);
    EXPECT_EQ(stateOf(doc, "FileSave").text, QStringLiteral("Save…"));

    ASSERT_TRUE(doc->handleMenuCommand(QStringLiteral("FileSave")));
    SavePanel::MyNSSavePanel* panel = doctest::savePanel(doc.window);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->labelText(QFileDialog::FileName), QStringLiteral("Save AS: "));
    EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
              QStringLiteral("Untitled"));
    EXPECT_TRUE(doc->isDocumentChanged()); // nothing saved while the sheet is up
    doctest::confirmSavePanel(panel, dir, QStringLiteral("note"));

    const QString file = dir + QStringLiteral("/note.txt"); // ".txt" by the preference
    EXPECT_EQ(tovtest::readFile(file), QByteArray("Hello"));
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("note.txt"));
    EXPECT_EQ(doc->representedFile(), file);
    EXPECT_EQ(doc->documentFile(), file);
    EXPECT_EQ(doc->EncodingInfoLabel->text(), QStringLiteral("File Saved: EA | UTF-8"));
    EXPECT_FALSE(doc->isDocumentChanged());
    EXPECT_FALSE(doc->isWindowModified());
    EXPECT_EQ(doc->fc->useEncodingID, EncodingID::UTF8);
    EXPECT_EQ(doc->fc->LinebreaksID, LineBreakID::LF);
    EXPECT_TRUE(doc->fc->isPleinText);
    EXPECT_FALSE(doc->fc->isGuessedEncoding);
    EXPECT_EQ(OpenRecent::menuEntries().value(0).path, file);
    if (keepsUserAttributes(file)) {
        EXPECT_EQ(XAttr::get(file, SaveDocument::kTextEncodingAttribute), QByteArray("utf-8;134217984"));
    }
    EXPECT_EQ(App::saveChoices().encodingID, EncodingID::Auto); // "keep" resolved for this save only
    EXPECT_FALSE(stateOf(doc, "FileSave").enabled);
    EXPECT_EQ(stateOf(doc, "FileSave").text, QStringLiteral("Save"));

    // Saving in place: no sheet, same title.
    doc.type(QStringLiteral("!"));
    EXPECT_TRUE(stateOf(doc, "FileSave").enabled);
    ASSERT_TRUE(doc->handleMenuCommand(QStringLiteral("FileSave")));
    QCoreApplication::processEvents();
    EXPECT_EQ(doctest::savePanel(doc.window), nullptr);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("Hello!"));
    EXPECT_FALSE(doc->isDocumentChanged());

    // The file deleted from disk: Save is enabled, still titled "Save", and asks for a place.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(stateOf(doc, "FileSave").enabled);
    EXPECT_EQ(stateOf(doc, "FileSave").text, QStringLiteral("Save"));
    ASSERT_TRUE(doc->handleMenuCommand(QStringLiteral("FileSave")));
    EXPECT_NE(doctest::savePanel(doc.window), nullptr);
}

TEST(Window1Save, SaveAsStartsInTheFilesFolderAndTakesTheNewName) {
    saveDefaults();
    const QString dir = tovtest::freshFolder(QStringLiteral("saveas"));
    const QString other = tovtest::freshFolder(QStringLiteral("other"));
    Doc doc;
    doc.type(QStringLiteral("x"));
    saveThroughSheet(doc, dir, QStringLiteral("first.txt"));
    ASSERT_TRUE(doc->handleMenuCommand(QStringLiteral("FileSaveAs")));
    SavePanel::MyNSSavePanel* panel = panelProposing(doc, dir, QStringLiteral("first.txt"));
    ASSERT_NE(panel, nullptr);
    doctest::confirmSavePanel(panel, other, QStringLiteral("second.md")); // another extension stays
    EXPECT_EQ(tovtest::readFile(other + QStringLiteral("/second.md")), QByteArray("x"));
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("second.md"));
    EXPECT_EQ(OpenRecent::menuEntries().value(0).path, other + QStringLiteral("/second.md"));
    EXPECT_EQ(OpenRecent::menuEntries().value(1).path, dir + QStringLiteral("/first.txt"));
}

TEST(Window1Save, KeepIsResolvedPerSaveAndNeverWrittenBack) {
    saveDefaults();
    const QString dir = tovtest::freshFolder(QStringLiteral("keep"));
    Doc utf16;
    utf16.load(QStringLiteral("ab"));
    utf16->fc->useEncodingID = EncodingID::UTF16LE;
    utf16.type(QStringLiteral("c"));
    utf16->saveFileSetting();
    ASSERT_TRUE(utf16->saveFile(dir + QStringLiteral("/le.txt"), false));
    EXPECT_EQ(tovtest::readFile(dir + QStringLiteral("/le.txt")), QByteArray("c\0a\0b\0", 6));
    EXPECT_EQ(utf16->EncodingInfoLabel->text(), QStringLiteral("File Saved: EA | UTF-16LE"));
    EXPECT_EQ(App::saveChoices().encodingID, EncodingID::Auto);

    // Another window saved with the choices in force keeps its own encoding (UTF-8 when new).
    Doc plain;
    plain.type(QStringLiteral("ab"));
    ASSERT_TRUE(plain->saveFile(dir + QStringLiteral("/plain.txt"), false));
    EXPECT_EQ(tovtest::readFile(dir + QStringLiteral("/plain.txt")), QByteArray("ab"));
}

TEST(Window1Save, CloseQuestionWithEachAnswer) {
    saveDefaults();
    const QString dir = tovtest::freshFolder(QStringLiteral("close"));
    struct Case {
        const char* name;
        AlertButton answer;
        bool closes;
        QByteArray onDisk;
    };
    const Case cases[] = {
        {"Save", AlertButton::Action, false, "old new"},
        {"Cancel", AlertButton::Cancel, false, "old"},
        {"Don't Save", AlertButton::Alternate, true, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc;
        doc.type(QStringLiteral("old"));
        saveThroughSheet(doc, dir, QStringLiteral("doc.txt"));
        const QString file = dir + QStringLiteral("/doc.txt");
        ASSERT_EQ(tovtest::readFile(file), QByteArray("old"));
        doc.type(QStringLiteral(" new"));
        // The close question's Save loads the save preferences first, as File > Save does.
        App::saveChoices().encodingID = EncodingID::UTF16BE;

        tovtest::RecordingAlertSink sink(c.answer);
        EXPECT_EQ(doc->close(), c.closes);
        ASSERT_EQ(sink.alerts.size(), 1);
        const Other::AlertRequest& alert = sink.alerts[0];
        EXPECT_EQ(alert.icon, Other::AlertIcon::Caution);
        EXPECT_EQ(alert.message,
                  QStringLiteral("Do you want to save the changes made to the document “doc.txt”?"));
        EXPECT_EQ(alert.explanation, QStringLiteral("Your changes will be lost if you don’t save them."));
        EXPECT_EQ(alert.actionCaption, QStringLiteral("Save"));
        EXPECT_EQ(alert.cancelCaption, QStringLiteral("Cancel"));
        EXPECT_EQ(alert.alternateCaption, QStringLiteral("Don’t Save"));
        EXPECT_EQ(alert.parent, nullptr); // application-modal, standing on its own window:
        EXPECT_EQ(alert.window, doc.window.data());
        EXPECT_EQ(tovtest::readFile(file), c.onDisk);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(doc.window.isNull(), c.closes);
        if (!c.closes) {
            EXPECT_EQ(doc->isDocumentChanged(), c.answer == AlertButton::Cancel);
            QFile::remove(file);
        } else {
            EXPECT_EQ(App::w, nullptr); // reported to the application
        }
    }
}

TEST(Window1Save, ClosesWithoutAQuestionWhenUnchangedOrAskedNotTo) {
    tovtest::RecordingAlertSink sink(AlertButton::Cancel);
    {
        Doc doc;
        EXPECT_TRUE(doc->close());
    }
    {
        Doc doc;
        doc.type(QStringLiteral("lost"));
        doc->closeWithoutAsking();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(doc.window.isNull());
    }
    EXPECT_TRUE(sink.alerts.isEmpty());

    // Save for an untitled window opens the sheet and keeps the window open.
    saveDefaults();
    Doc doc;
    doc.type(QStringLiteral("new"));
    sink.answer = AlertButton::Action;
    EXPECT_FALSE(doc->close());
    EXPECT_NE(doctest::savePanel(doc.window), nullptr);
}

TEST(Window1Save, FailedSaveLeavesTheFileAndTheWindow) {
    saveDefaults();
    const QString dir = tovtest::freshFolder(QStringLiteral("fail"));
    Doc doc;
    doc.type(QStringLiteral("old"));
    saveThroughSheet(doc, dir, QStringLiteral("doc.txt"));
    const QString file = dir + QStringLiteral("/doc.txt");
    doc.view()->editing().insertText(QString(5000, u'x'));
    const std::shared_ptr<FileClass> record = doc->fc;
    const QString label = doc->EncodingInfoLabel->text();

    tovtest::RecordingAlertSink sink;
    EXPECT_FALSE(doc->saveFile(dir + QStringLiteral("/no folder/other.txt"), true));
    // A write stopped half way (the file size limit) in place.
    bool savedInPlace{};
    ASSERT_TRUE(tovtest::withFileSizeLimit(
        4096, [&] { savedInPlace = doc->handleMenuCommand(QStringLiteral("FileSave")); }));
    EXPECT_TRUE(savedInPlace); // handled

    ASSERT_EQ(sink.alerts.size(), 2);
    for (const Other::AlertRequest& alert : sink.alerts) {
        EXPECT_EQ(alert.message, QStringLiteral("This document could not be saved."));
        EXPECT_EQ(alert.parent, doc.window.data()); // a sheet of the window
    }
    // The advice, then the file and the system's reason.
    EXPECT_EQ(sink.alerts[0].explanation, QStringLiteral("Please choose the appropriate directory.\n") + dir +
                                              QStringLiteral("/no folder/other.txt: ") +
                                              QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(sink.alerts[1].explanation, QStringLiteral("Please choose the appropriate directory.\n") +
                                              file + QStringLiteral(": ") +
                                              QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(tovtest::readFile(file), QByteArray("old"));
    EXPECT_EQ(doc->fc, record);
    EXPECT_EQ(doc->EncodingInfoLabel->text(), label);
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("doc.txt"));
    EXPECT_EQ(doc->representedFile(), file);
    EXPECT_TRUE(doc->isDocumentChanged());
}

TEST(Window1Save, RefusedSavesChangeNothing) {
    saveDefaults();
    // A file in the Trash.
    const QString trash = tovtest::dataHome() + QStringLiteral("/Trash/files");
    QDir().mkpath(trash);
    const QString trashed = trash + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(trashed, "old"));
    Doc doc;
    doc.view()->editing().insertText(QStringLiteral("かな"));
    {
        tovtest::RecordingAlertSink sink;
        EXPECT_FALSE(doc->saveFile(trashed, true));
        ASSERT_EQ(sink.alerts.size(), 1);
        EXPECT_EQ(sink.alerts[0].message, QStringLiteral("There are the document “doc.txt” in Trash."));
        EXPECT_EQ(tovtest::readFile(trashed), QByteArray("old"));
    }
    // An encoding that cannot hold the text, chosen in the sheet.
    const QString dir = tovtest::freshFolder(QStringLiteral("garbled"));
    tovtest::RecordingAlertSink sink;
    ASSERT_TRUE(doc->handleMenuCommand(QStringLiteral("FileSaveAs")));
    SavePanel::MyNSSavePanel* panel = doctest::savePanel(doc.window);
    ASSERT_NE(panel, nullptr);
    const int ascii = int(EncodingSetting::SaveEncodingID2PopupMenuID(EncodingID::ASCII));
    panel->popup1->setCurrentIndex(ascii);
    Q_EMIT panel->popup1->activated(ascii);
    doctest::confirmSavePanel(panel, dir, QStringLiteral("ascii.txt"));
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("It will be garbled when saved in ASCII."));
    EXPECT_EQ(sink.alerts[0].parent, doc.window.data());
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/ascii.txt")));
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("Untitled"));
    EXPECT_TRUE(doc->isDocumentChanged());
}

// Notes, once the first alert waits for its answer, its message and whether the progress window
// of the work is on the screen beside it, then answers it with its action button.
struct AlertWatch : QObject {
    bool seen = false;
    bool progressBeside = true;
    QString message;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* alert = qobject_cast<AlertDialog*>(watched);
        if (!alert || event->type() != QEvent::Show || seen) return false;
        seen = true;
        QMetaObject::invokeMethod(
            alert,
            [this, alert] {
                const QWidget* progress = LongWorkHost::progressWindow();
                progressBeside = progress && progress->isVisible();
                message = alert->findChild<QLabel*>(QStringLiteral("message"))->text();
                alert->findChild<QPushButton*>(QStringLiteral("action"))->click();
            },
            Qt::QueuedConnection);
        return false;
    }
};

// A save in an encoding that cannot hold the text ends with its alert alone on the screen: the
// save's progress window, shown at once for a large text, goes before the alert shows (it stayed
// beside it, its bar painting on behind it for as long as the alert waited).
TEST(Window1Save, TheGarbledAlertOfASaveStandsWithoutTheProgressWindow) {
    saveDefaults();
    const QString dir = tovtest::freshFolder(QStringLiteral("garbled-alone"));
    Doc doc;
    doc.view()->editing().insertText(QStringLiteral("かな\u00E9")); // CP932 has no é
    tovtest::ShownLongWork host;
    LongWork::setShowAtOnceFrom(1); // the window at once, as for a large text
    WidgetAlertSink alerts;
    Other::AlertSink& previous = Installed<Other::AlertSink>::get();
    Installed<Other::AlertSink>::install(&alerts);
    AlertWatch watch;
    qApp->installEventFilter(&watch);
    ASSERT_TRUE(doc->handleMenuCommand(QStringLiteral("FileSaveAs")));
    SavePanel::MyNSSavePanel* panel = doctest::savePanel(doc.window);
    ASSERT_NE(panel, nullptr);
    const int cp932 = int(EncodingSetting::SaveEncodingID2PopupMenuID(EncodingID::CP932));
    panel->popup1->setCurrentIndex(cp932);
    Q_EMIT panel->popup1->activated(cp932);
    doctest::confirmSavePanel(panel, dir, QStringLiteral("cp932.txt"));
    qApp->removeEventFilter(&watch);
    Installed<Other::AlertSink>::install(&previous);
    LongWork::setShowAtOnceFrom(qsizetype(8) << 20);
    ASSERT_TRUE(watch.seen);
    EXPECT_EQ(watch.message.toStdString(), "It will be garbled when saved in CP932.");
    EXPECT_FALSE(watch.progressBeside);
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/cp932.txt")));
}

TEST(Window1Save, FileChangedByAnotherProgramIsOverwrittenOnlyWhenAsked) {
    saveDefaults();
    const QString dir = tovtest::freshFolder(QStringLiteral("changed"));
    const QString file = dir + QStringLiteral("/doc.txt");
    struct Case {
        const char* name;
        std::function<void(Doc&)> save; // the save that meets the changed file
        AlertButton answer;             // to the overwrite question
    };
    const auto fileSave = [](Doc& doc) { doc->handleMenuCommand(QStringLiteral("FileSave")); };
    const auto closeQuestionSave = [](Doc& doc) { doc->close(); };
    // The save panel hands over the file chosen: the window's own.
    const auto saveAsSameFile = [&](Doc& doc) { doc->saveFile(file, true); };
    const Case cases[] = {
        {"File > Save, Cancel", fileSave, AlertButton::Cancel},
        {"File > Save, Escape or closed", fileSave, AlertButton::None},
        {"File > Save, Overwrite", fileSave, AlertButton::Action},
        {"the close question's Save, Cancel", closeQuestionSave, AlertButton::Cancel},
        {"the close question's Save, Overwrite", closeQuestionSave, AlertButton::Action},
        {"Save As onto the same file, Cancel", saveAsSameFile, AlertButton::Cancel},
        {"Save As onto the same file, Overwrite", saveAsSameFile, AlertButton::Action},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        Doc doc;
        doc.type(QStringLiteral("old"));
        saveThroughSheet(doc, dir, QStringLiteral("doc.txt"));
        ASSERT_EQ(tovtest::readFile(file), QByteArray("old"));
        appendTo(file, "theirs\n");
        doc.type(QStringLiteral(" mine"));

        tovtest::RecordingAlertSink sink;
        // The close question is answered Save; the overwrite question as the case says.
        sink.whileShown = [&](const Other::AlertRequest& alert) {
            sink.answer = isOverwriteQuestion(alert) ? c.answer : AlertButton::Action;
        };
        c.save(doc);
        ASSERT_EQ(overwriteQuestions(sink), 1);
        EXPECT_EQ(
            sink.alerts.last().message,
            QStringLiteral("The file “doc.txt” has been changed by another program since it was opened. "
                           "Do you want to overwrite it?"));
        EXPECT_EQ(sink.alerts.last().parent, doc.window.data());
        const bool overwritten = c.answer == AlertButton::Action;
        EXPECT_EQ(tovtest::readFile(file), overwritten ? QByteArray("old mine")
                                                       : QByteArray("old"
                                                                    "theirs\n"));
        ASSERT_FALSE(doc.window.isNull());
        EXPECT_EQ(doc->isDocumentChanged(), !overwritten);
        EXPECT_EQ(doc->isWindowModified(), !overwritten);
        EXPECT_EQ(doc->windowTitle(), QStringLiteral("doc.txt"));

        // A save remembers what it wrote: the saves after it ask nothing.
        sink.alerts.clear();
        sink.whileShown = nullptr;
        sink.answer = AlertButton::Cancel;
        if (!overwritten) {
            sink.answer = AlertButton::Action;
            doc->handleMenuCommand(QStringLiteral("FileSave"));
            ASSERT_EQ(overwriteQuestions(sink), 1);
            sink.alerts.clear();
            sink.answer = AlertButton::Cancel;
        }
        for (const char* more : {"!", "?"}) {
            doc.type(QString::fromLatin1(more));
            doc->handleMenuCommand(QStringLiteral("FileSave"));
        }
        EXPECT_TRUE(sink.alerts.isEmpty());
        EXPECT_EQ(tovtest::readFile(file), QByteArray("old mine!?"));
        EXPECT_FALSE(doc->isDocumentChanged());
    }
}

TEST(Window1Save, UnchangedFileSavesWithoutAQuestion) {
    saveDefaults();
    const QString dir = tovtest::freshFolder(QStringLiteral("unchanged"));
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "abc"));
    // Opened as the opening does it: the record takes the file, then the text is read.
    Doc doc;
    OpenedText opened;
    opened.fc = std::make_shared<FileClass>();
    opened.fc->setFile(file);
    opened.fc->isPleinText = true;
    opened.fc->useEncodingID = EncodingID::UTF8;
    opened.file = file;
    opened.text = QStringLiteral("abc");
    doc->showOpenedText(std::move(opened));
    doc.type(QStringLiteral("x"));
    tovtest::RecordingAlertSink sink(AlertButton::Cancel);
    ASSERT_TRUE(doc->handleMenuCommand(QStringLiteral("FileSave")));
    EXPECT_EQ(overwriteQuestions(sink), 0);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("xabc"));
}

TEST(Window1Save, SaveOverAnotherWindowsFileMarksThatWindowChanged) {
    saveDefaults();
    const QString dir = tovtest::freshFolder(QStringLiteral("two"));
    const QString file = dir + QStringLiteral("/trial-2.txt");
    Doc a;
    a.type(QStringLiteral("A"));
    saveThroughSheet(a, dir, QStringLiteral("trial-2.txt"));
    Doc b;
    b.type(QStringLiteral("B"));
    tovtest::RecordingAlertSink sink(AlertButton::Cancel);
    // B saves as over A's file (the panel's question whether to replace it answered Yes).
    ASSERT_TRUE(b->saveFile(file, true));
    EXPECT_TRUE(sink.alerts.isEmpty()); // not B's file: only the panel asks
    EXPECT_EQ(tovtest::readFile(file), QByteArray("B"));
    EXPECT_FALSE(b->isDocumentChanged());
    // A's text is not what the file holds any more: A counts as changed, also after undoing.
    EXPECT_TRUE(a->isDocumentChanged());
    EXPECT_TRUE(a->isWindowModified());
    a.view()->editing().undo();
    EXPECT_TRUE(a->isDocumentChanged());
    a.view()->editing().redo();

    // Closing A asks; its Save asks before it replaces B's bytes.
    EXPECT_FALSE(a->close());
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].alternateCaption, QStringLiteral("Don’t Save"));
    sink.alerts.clear();
    a.type(QStringLiteral("+"));
    a->handleMenuCommand(QStringLiteral("FileSave"));
    ASSERT_EQ(overwriteQuestions(sink), 1);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("B"));
    EXPECT_TRUE(a->isDocumentChanged());

    // A overwrites: now B no longer matches the file, and closing B asks.
    sink.alerts.clear();
    sink.answer = AlertButton::Action;
    a->handleMenuCommand(QStringLiteral("FileSave"));
    ASSERT_EQ(overwriteQuestions(sink), 1);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("A+"));
    EXPECT_FALSE(a->isDocumentChanged());
    EXPECT_TRUE(b->isDocumentChanged());
    sink.alerts.clear();
    sink.answer = AlertButton::Cancel;
    EXPECT_FALSE(b->close());
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].message,
              QStringLiteral("Do you want to save the changes made to the document “trial-2.txt”?"));
}

TEST(Window1Save, RenamedFileKeepsTheWindowsName) {
    saveDefaults();
    const QString dir = tovtest::freshFolder(QStringLiteral("renamed"));
    const QString file = dir + QStringLiteral("/first.txt");
    const QString renamed = dir + QStringLiteral("/second.txt");
    Doc doc;
    doc.type(QStringLiteral("text"));
    saveThroughSheet(doc, dir, QStringLiteral("first.txt"));
    ASSERT_TRUE(QFile::rename(file, renamed));
    doc.type(QStringLiteral(" more"));
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("first.txt"));
    EXPECT_EQ(doc->documentFile(), file);

    // Save As proposes the window's name in its folder, not the name the file has now.
    ASSERT_TRUE(doc->handleMenuCommand(QStringLiteral("FileSaveAs")));
    SavePanel::MyNSSavePanel* saveAs = panelProposing(doc, dir, QStringLiteral("first.txt"));
    ASSERT_NE(saveAs, nullptr);
    saveAs->reject();
    delete saveAs;

    // Nothing at the window's path: Save asks where, proposing that name in that folder, and
    // writes a new file there without the overwrite question.
    tovtest::RecordingAlertSink sink(AlertButton::Cancel);
    ASSERT_TRUE(doc->handleMenuCommand(QStringLiteral("FileSave")));
    SavePanel::MyNSSavePanel* panel = panelProposing(doc, dir, QStringLiteral("first.txt"));
    ASSERT_NE(panel, nullptr);
    doctest::confirmSavePanel(panel, dir, QStringLiteral("first.txt"));
    EXPECT_TRUE(sink.alerts.isEmpty());
    EXPECT_EQ(tovtest::readFile(file), QByteArray("text more"));
    EXPECT_EQ(tovtest::readFile(renamed), QByteArray("text"));
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("first.txt"));
    EXPECT_EQ(doc->representedFile(), file);
    EXPECT_FALSE(doc->isDocumentChanged());

    // Moved away, and another file put at its path: Save writes at the path in place, asking first.
    ASSERT_TRUE(QFile::remove(renamed));
    ASSERT_TRUE(QFile::rename(file, renamed));
    ASSERT_TRUE(tovtest::writeFile(file, "another"));
    doc.type(QStringLiteral("!"));
    ASSERT_TRUE(doc->handleMenuCommand(QStringLiteral("FileSave")));
    EXPECT_EQ(doctest::savePanel(doc.window), nullptr);
    ASSERT_EQ(overwriteQuestions(sink), 1);
    EXPECT_EQ(sink.alerts[0].message,
              QStringLiteral("The file “first.txt” has been changed by another program since it was opened. "
                             "Do you want to overwrite it?"));
    EXPECT_EQ(tovtest::readFile(file), QByteArray("another"));
    EXPECT_EQ(tovtest::readFile(renamed), QByteArray("text more"));
    // The close question names the same file.
    sink.alerts.clear();
    EXPECT_FALSE(doc->close());
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].message,
              QStringLiteral("Do you want to save the changes made to the document “first.txt”?"));
}
