// The export and import dialogs on a sheet: window-modal non-native file dialogs that return at
// once, the proposed name, the file written or read when the user accepts, nothing when cancelled.
#include "TestSupport.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatsheets/SetExchange.h"
#include "formatsheets/ui/SetExchangeDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

using Formatting::RowClass;
using Formatting::SetClass;
using Formatting::SetPtr;

namespace {

class SetExchangeDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tovtest::freshFolder(QStringLiteral("set-dialogs"));
        sheet.show();
    }
    void TearDown() override { Formatting::ALL.clear(); }
    // The file dialog the last call left open on the sheet.
    QFileDialog* dialog() {
        QFileDialog* found = nullptr;
        for (QFileDialog* d : sheet.findChildren<QFileDialog*>())
            if (d->isVisible()) found = d;
        return found;
    }
    // What a user does: types the name into the dialog's own field and presses its button.
    void choose(QFileDialog* d, const QString& path) {
        auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setText(path);
        static_cast<QDialog*>(d)->accept(); // the dialog's own checks run first
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString dir;
    QDialog sheet;
    tovtest::RecordingAlertSink alerts;
};

const RowClass kRow{QStringLiteral("r"),    QStringLiteral("n"), QStringLiteral("Literal"),
                    QStringLiteral("f\tg"), QStringLiteral("1"), QStringLiteral("0"),
                    QStringLiteral("name")};

} // namespace

TEST_F(SetExchangeDialogsTest, ExportProposesTheSafeNameAndWritesTheSetWhenAccepted) {
    const SetPtr set =
        std::make_shared<SetClass>(SetClass{QStringLiteral("a/b\u0001"), {kRow}, QStringLiteral("I")});
    SetExchangeDialogs::exportSet(&sheet, set, Installed<FormatPanelServices>::get());
    QFileDialog* d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(d->nameFilters().join(QString()).contains(QStringLiteral("*.set")));
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("a_b_.set"));

    // An edit after the dialog opened does not reach the file.
    set->setname = QStringLiteral("changed");
    const QString path = dir + QStringLiteral("/out.set");
    choose(d, path);
    EXPECT_FALSE(dialog());
    const SetPtr back = SetExchange::readSetFile(tovtest::installedAlerts(), path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->setname, QStringLiteral("a/b\uFFFD"));
    EXPECT_EQ(back->arrRow, QList<RowClass>{kRow});
    EXPECT_TRUE(alerts.alerts.isEmpty());

    // Cancelled: nothing written.
    SetExchangeDialogs::exportSet(&sheet, set, Installed<FormatPanelServices>::get());
    ASSERT_TRUE(dialog());
    dialog()->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("out.set")});
}

TEST_F(SetExchangeDialogsTest, ImportHandsOverTheFirstSetWithAUniqueIdAndNothingElse) {
    Formatting::ALL = {
        std::make_shared<SetClass>(SetClass{QStringLiteral("k"), {}, QStringLiteral("2024-01-01 00:00:00")})};
    const QString path = dir + QStringLiteral("/in.set");
    ASSERT_TRUE(SetExchange::writeSetFile(
        tovtest::installedAlerts(),
        SetClass{QStringLiteral("S"), {kRow}, QStringLiteral("2024-01-01 00:00:00")}, path));
    QList<SetPtr> added;
    const auto add = [&](SetPtr set) { added.append(set); };

    SetExchangeDialogs::importSet(&sheet, {QStringLiteral("2024-01-01 00:00:01")},
                                  Installed<FormatPanelServices>::get(), add);
    QFileDialog* d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(d->nameFilters().join(QString()).contains(QStringLiteral("*.set")));
    EXPECT_TRUE(added.isEmpty()); // returns before the user has chosen
    choose(d, path);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first()->setname, QStringLiteral("S"));
    EXPECT_EQ(added.first()->id, QStringLiteral("2024-01-01 00:00:02"));
    EXPECT_EQ(added.first()->arrRow, QList<RowClass>{kRow});
    EXPECT_EQ(Formatting::ALL.size(), 1);

    // Cancelled, a set without rows, a file that is no XML: nothing added; only the last is said.
    SetExchangeDialogs::importSet(&sheet, {}, Installed<FormatPanelServices>::get(), add);
    ASSERT_TRUE(dialog());
    dialog()->reject();
    const QString empty = dir + QStringLiteral("/empty.set");
    ASSERT_TRUE(SetExchange::writeSetFile(tovtest::installedAlerts(),
                                          SetClass{QStringLiteral("E"), {}, QStringLiteral("x")}, empty));
    SetExchangeDialogs::importSet(&sheet, {}, Installed<FormatPanelServices>::get(), add);
    choose(dialog(), empty);
    const QString broken = dir + QStringLiteral("/broken.set");
    ASSERT_TRUE(tovtest::writeFile(broken, "<Formatting><set>"));
    SetExchangeDialogs::importSet(&sheet, {}, Installed<FormatPanelServices>::get(), add);
    choose(dialog(), broken);
    EXPECT_EQ(added.size(), 1);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts.first().message.startsWith(QStringLiteral("XML error: ")));
}
