// The input method in the save sheet's name field while the field's completion list shows: the
// field answers for the list, takes the compositions sent to the list and the keys of a composition,
// and a name composed there is the name saved. A field goes cleanly while it has the focus.
#include "../document/DocumentWindowTestSupport.h"

#include "fileio/ui/NameFieldInput.h"
#include "shared/forPlefs.h"

#include "NameFieldTestSupport.h"
#include "TestSupport.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QWindow>
#include <gtest/gtest.h>

using doctest::Doc;

namespace {

constexpr int kTimeoutMs = 60000; // only a fault waits this long

// The keys that reach the name field.
class KeySpy : public QObject {
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) keys.append(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

// Sent where the input method sends it: to the object with the focus.
void toInputMethodTarget(QEvent* event) {
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), event);
}

void key(int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    toInputMethodTarget(&press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    toInputMethodTarget(&release);
}

} // namespace

TEST(NameFieldInput, ANameComposedWhileTheCompletionListShowsIsTheNameSaved) {
    forPlefs::pSaveForciblyAddTXT = true;
    const QString folder = tovtest::freshFolder(QStringLiteral("names")) + QStringLiteral("/docs");
    for (const char* sub : {"/folder", "/folder2"})
        ASSERT_TRUE(QDir().mkpath(folder + QLatin1String(sub)));
    Doc doc;
    doc.load(QStringLiteral("x"));
    doc->handleMenuCommand(QStringLiteral("FileSaveAs"));
    SavePanel::MyNSSavePanel* panel = doctest::savePanel(doc.window);
    ASSERT_NE(panel, nullptr);
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    KeySpy spy;
    field->installEventFilter(&spy);

    // A folder's path typed into the field brings the list of what it holds.
    panel->activateWindow();
    field->setFocus();
    ASSERT_TRUE(tovtest::waitUntil([&] { return QApplication::activeWindow() == panel && field->hasFocus(); },
                                   kTimeoutMs));
    field->clear();
    const QString typed = folder + u'/';
    QTest::keyClicks(field, typed);
    ASSERT_TRUE(tovtest::waitUntil([&] { return namefield::listShows(field); }, kTimeoutMs))
        << "no completion list";

    // Whatever has the focus answers as the field: it takes compositions, and the caret is the field's.
    QInputMethodQueryEvent asked(Qt::ImEnabled | Qt::ImSurroundingText | Qt::ImCursorRectangle);
    toInputMethodTarget(&asked);
    EXPECT_TRUE(asked.value(Qt::ImEnabled).toBool());
    EXPECT_EQ(asked.value(Qt::ImSurroundingText).toString(), typed);
    const std::optional<QPoint> caret = namefield::inputMethodCaretOnScreen();
    ASSERT_TRUE(caret);
    EXPECT_TRUE(namefield::onField(field, *caret))
        << "the caret is placed at " << caret->x() << ", " << caret->y();

    // A composition goes into the field; its keys reach the field, and the list neither moves to a
    // row nor completes on them.
    QInputMethodEvent preedit(QStringLiteral("かいぎめも"), {});
    toInputMethodTarget(&preedit);
    EXPECT_TRUE(namefield::listShows(field));
    for (int code : {Qt::Key_Down, Qt::Key_Return}) {
        spy.keys.clear();
        key(code);
        EXPECT_EQ(spy.keys, QList<int>{code});
        EXPECT_EQ(field->text(), typed);
        EXPECT_TRUE(panel->isVisible());
    }
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("会議メモ"));
    toInputMethodTarget(&commit);
    EXPECT_EQ(field->text(), typed + QStringLiteral("会議メモ"));

    // Return saves under the composed name.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(tovtest::waitUntil(
        [&] { return QFileInfo::exists(folder + QStringLiteral("/会議メモ.txt")); }, kTimeoutMs))
        << "the folder holds " << QDir(folder).entryList(QDir::Files).join(u' ').toStdString();
}

// A name field that goes while it has the focus: its QWidget destructor tells it that it lost the
// focus when it is no longer a line edit, and that event must not be read as a name field's.
TEST(NameFieldInput, ANameFieldDestroyedWhileItHasTheFocusGoesCleanly) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    NameFieldInput::follow(&dialog);
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(field->completer());
    dialog.show();
    dialog.activateWindow();
    field->setFocus();
    ASSERT_TRUE(tovtest::waitUntil(
        [&] { return QApplication::activeWindow() == &dialog && field->hasFocus(); }, kTimeoutMs));
    bool fieldWent = false;
    QObject::connect(field, &QObject::destroyed, [&] { fieldWent = true; });
    delete field;
    EXPECT_TRUE(fieldWent);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}
