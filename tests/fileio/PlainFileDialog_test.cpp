// The plain file dialog of the exports and imports: not the desktop's own, the modes that go
// together, the kind of file it lists, and a name field that answers the input method for its
// completion list.
#include "fileio/ui/PlainFileDialog.h"

#include "NameFieldTestSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kTimeoutMs = 60000; // only a fault waits this long

struct Mode {
    const char* name;
    QFileDialog::AcceptMode accept;
    QFileDialog::FileMode file;
};

const Mode kModes[] = {
    {"Export", QFileDialog::AcceptSave, QFileDialog::AnyFile},
    {"Import", QFileDialog::AcceptOpen, QFileDialog::ExistingFile},
};

void PrintTo(const Mode& mode, std::ostream* out) {
    *out << mode.name;
}

} // namespace

class PlainFileDialogTest : public ::testing::TestWithParam<Mode> {};

TEST_P(PlainFileDialogTest, NamesAFileOfItsKindAndItsNameFieldTakesCompositions) {
    const QString folder = tovtest::freshFolder(QStringLiteral("plain"));
    for (const char* sub : {"/folder", "/folder2"})
        ASSERT_TRUE(QDir().mkpath(folder + QLatin1String(sub)));
    QFileDialog dialog;
    PlainFileDialog::prepare(dialog, GetParam().accept, QStringLiteral("Theme File (*.theme)"));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.acceptMode(), GetParam().accept);
    EXPECT_EQ(dialog.fileMode(), GetParam().file);
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("Theme File (*.theme)")});

    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    dialog.show();
    dialog.activateWindow();
    field->setFocus();
    ASSERT_TRUE(tovtest::waitUntil(
        [&] { return QApplication::activeWindow() == &dialog && field->hasFocus(); }, kTimeoutMs));
    field->clear();
    const QString typed = folder + u'/';
    QTest::keyClicks(field, typed);
    ASSERT_TRUE(tovtest::waitUntil([&] { return namefield::listShows(field); }, kTimeoutMs))
        << "no completion list";

    // Whatever has the focus answers as the field, and a composition sent there goes into it.
    QInputMethodQueryEvent asked(Qt::ImEnabled | Qt::ImSurroundingText);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &asked);
    EXPECT_TRUE(asked.value(Qt::ImEnabled).toBool());
    EXPECT_EQ(asked.value(Qt::ImSurroundingText).toString(), typed);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("会議メモ"));
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
    EXPECT_EQ(field->text(), typed + QStringLiteral("会議メモ"));
}

INSTANTIATE_TEST_SUITE_P(Modes, PlainFileDialogTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return std::string(info.param.name);
                         });
