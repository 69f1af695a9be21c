// The switch bar's User Set submenu as the launched program has it: the sets read anew from
// Formatting.xml under the test's HOME, a chosen set run on the whole text or the selection and
// undone in one step, and the checkup row reaching the application's links.
#include "../document/DocumentWindowTestSupport.h"
#include "TestSupport.h"

#include "LowerLinksStandIn.h"
#include "app/ui/App.h"
#include "document/ui/SwitchBar.h"
#include "formatting/FormattingFile.h"
#include "shared/forPlefs.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// "Tidy" replaces cat by dog, runs "Marks" and puts "> " before each line with perl; "Marks"
// brackets the vowels and holds a checkup row; the perl of "Broken" prints nothing and fails.
const QByteArray kSets =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Formatting>\n"
    "  <Set name=\"Tidy\" id=\"2025-02-01 07:05:09\">\n"
    "    <Row kind=\"non-RegEx\" find=\"cat\" replace=\"dog\" caseless=\"0\" use=\"1\"/>\n"
    "    <Row kind=\"non-RegEx\" find=\"a\" replace=\"skipped\" use=\"0\"/>\n"
    "    <Row kind=\"UserSet\" note=\"2025-02-01 07:05:11\" use=\"1\"/>\n"
    "    <Row kind=\"RegEx: Perl\" find=\"s/^/&gt; /\"/>\n"
    "  </Set>\n"
    "  <Set name=\"-\" id=\"2025-02-01 07:05:10\"/>\n"
    "  <Set name=\"Marks\" id=\"2025-02-01 07:05:11\">\n"
    "    <Row kind=\"RegEx: PCRE\" find=\"([aeiou])\" replace=\"&lt;\\1&gt;\" caseless=\"0\" use=\"1\"/>\n"
    "    <Row kind=\"CheckupWarningChar\" use=\"1\"/>\n"
    "  </Set>\n"
    "  <Set name=\"Broken\" id=\"2025-02-01 07:05:12\">\n"
    "    <Row kind=\"RegEx: Perl\" find=\"$_ = q{}; exit 1\"/>\n"
    "  </Set>\n"
    "</Formatting>\n";

QStringList userSetItems(QMenu* menu) {
    QStringList items;
    if (QAction* userSet = tovtest::actionAt(menu, {QStringLiteral("User Set")}); userSet && userSet->menu())
        for (const QAction* action : userSet->menu()->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}

// Opens the switch bar's menu with a press and chooses the set named `set` in User Set.
struct SetChooser {
    QStringList shown;
    QString set;
    tovtest::LowerLinksStandIn links;
    SetChooser() {
        links.menu = [this](QMenu* menu, const QPoint&) -> QAction* {
            shown = userSetItems(menu);
            return tovtest::actionAt(menu, {QStringLiteral("User Set"), set});
        };
    }
    ~SetChooser() { links.menu = {}; }
    void choose(Window1* window, const QString& name) {
        set = name;
        QTest::mouseClick(window->SwitchContainer1, Qt::LeftButton, {}, QPoint(8, 8));
    }
};

} // namespace

TEST(FormattingLinks, SwitchBarRunsASetFromTheSetsFileAsOneUndoStep) {
    ASSERT_TRUE(tovtest::writeFile(Formatting::getFormattingFile(), kSets));
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    // Installed after the launch, which installs the application's own.
    QStringList checked;
    int panelShown = 0;
    tovtest::LowerLinksStandIn links;
    links.checkupCommon = [&](const QString& text) {
        checked.append(text);
        return true;
    };
    links.showCheckupPanel = [&] { ++panelShown; };
    ASSERT_FALSE(App::documentWindows().isEmpty());
    Window1* window = App::documentWindows().first();
    QuimbrelTextView* view = window->myTextView;
    view->setString(QStringLiteral("a cat\nsat"));

    SetChooser user;
    forPlefs::pDocumentRunSelectOnly = false;
    user.choose(window, QStringLiteral("Tidy"));
    EXPECT_EQ(user.shown,
              (QStringList{QStringLiteral("Only in selection"), QStringLiteral("-"), QStringLiteral("Tidy"),
                           QStringLiteral("-"), QStringLiteral("Marks"), QStringLiteral("Broken")}));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("> <a> d<o>g\n> s<a>t"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("<a> d<o>g\ns<a>t")});
    EXPECT_EQ(panelShown, 1);
    view->editing().undo();
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("a cat\nsat"));
    EXPECT_FALSE(view->model()->canUndo());

    // Only the selection, and the file read anew at each opening.
    QByteArray renamed = kSets;
    renamed.replace("name=\"Marks\"", "name=\"Vowels\"");
    ASSERT_TRUE(tovtest::writeFile(Formatting::getFormattingFile(), renamed));
    forPlefs::pDocumentRunSelectOnly = true;
    view->setSelectedRange(6, 3);
    user.choose(window, QStringLiteral("Vowels"));
    EXPECT_EQ(user.shown.at(4), QStringLiteral("Vowels"));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("a cat\ns<a>t"));
    EXPECT_EQ(view->selectedRange(), (TextRange{6, 5}));
    view->editing().undo();
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("a cat\nsat"));

    // A failing row never empties the document, and adds no undo step.
    forPlefs::pDocumentRunSelectOnly = false;
    view->model()->clearUndo();
    user.choose(window, QStringLiteral("Broken"));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("a cat\nsat"));
    EXPECT_FALSE(view->model()->canUndo());
    EXPECT_TRUE(alerts.alerts.isEmpty());
}
