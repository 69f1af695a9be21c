// The checkup panel in the launched program, driven by real events: the opening's alert and the
// Update button run it over real files, a hit is selected in the examined document and Delete
// removes its text from the selection as one undo step; the hit table sorts a million hits; ticks,
// Add, Remove, the gear menu, the item sheet and the exchange files keep Checkup.xml and the list
// in step; the splitter, the close box and the reset.
#include "AddressSpaceLimit.h"
#include "FitSupport.h"
#include "LongWorkTestSupport.h"
#include "LowerLinksStandIn.h"
#include "PixelSupport.h"
#include "ShownLongWork.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "checkup/Checkup.h"
#include "checkup/CheckupExchange.h"
#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/CheckupServices.h"
#include "checkup/ui/CheckupSheet.h"
#include "checkup/ui/ContainerResult.h"
#include "checkup/ui/ContainerSetting.h"
#include "controls/ListRows.h"
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/SettingButton.h"
#include "controls/ui/SmallSplitter.h"
#include "controls/ui/SuperTextArea.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/Localization.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "shared/ui/LongWorkHost.h"
#include "text/Installed.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <functional>
#include <optional>

using namespace Checkup;

namespace {

// Unit by unit: Qt's converter from UTF-16 would drop a leading U+FEFF as a byte-order mark.
QString u(const char16_t* text) {
    return QStringView(text).toString();
}

// Two built-in items and two of the user's; the accent item is off.
const char kItems[] =
    "<checkup ver=\"1\">"
    "<item name=\"ZeroWidthCharacters\" regex=\"[\\x{200B}-\\x{200D}]\" default=\"1\" use=\"1\"/>"
    "<item name=\"PUA\" regex=\"[\\x{E000}-\\x{F8FF}]\" default=\"1\" use=\"1\"/>"
    "<item name=\"Accent\" regex=\"e\\x{301}\" default=\"0\" use=\"0\"/>"
    "<item name=\"Dash\" regex=\"-\" default=\"0\" use=\"1\"/>"
    "</checkup>";

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

QPoint cellCentre(QAbstractItemView* view, int row, int column = 0) {
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    return view->visualRect(index).center();
}

void clickRow(QAbstractItemView* view, int row, int column = 0) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, row, column));
}

void clickHeading(QTableView* table, int column) {
    QHeaderView* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

QStringList column(const ContainerResult* results, int col) {
    QStringList cells;
    for (int row = 0; row < results->hitsModel()->rowCount(); ++row)
        cells << results->hitsModel()->cellText(row, col);
    return cells;
}

// The gear menu's item of that text is chosen as the user chooses it.
void chooseGearItem(ContainerSetting* pane, const QString& text, bool* wasEnabled = nullptr) {
    tovtest::LowerLinksStandIn links;
    links.menu = [&](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                if (wasEnabled) *wasEnabled = action->isEnabled();
                return action->isEnabled() ? action : nullptr;
            }
        return nullptr;
    };
    QTest::mouseClick(pane->SettingButton1, Qt::LeftButton, {}, {5, 5});
    links.menu = {};
}

// Answers the next file dialog with `path` (or cancels it), and notes the name it proposed.
void answerFileDialog(const QString& path, QString* proposed = nullptr) {
    QTimer::singleShot(0, [path, proposed] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (proposed) {
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                *proposed = name->text();
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

// The preferences window as the checkup windows see it: it counts the rebuilds of its list.
struct PrefsProbe {
    PrefsProbe() {
        links.prefsItemsPage = [this] { ++rebuilds; };
    }
    tovtest::LowerLinksStandIn links;
    int rebuilds = 0;
};

class CheckupPanelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tovtest::writeFile(getCheckupFile(), kItems)); }
    // The one panel lives on when hidden; the next test starts without it.
    void TearDown() override { delete CheckupPanel::current(); }

    // Launches with one real file holding `text` and gives its window; the opening's warning is
    // answered with Cancel.
    Window1* launchWith(const QString& text, const QString& name = QStringLiteral("doc.txt")) {
        const QString file = tovtest::freshFolder(QStringLiteral("docs-") + name) + QLatin1Char('/') + name;
        EXPECT_TRUE(tovtest::writeFile(file, text.toUtf8()));
        App::startUp({file});
        EXPECT_EQ(App::documentWindows().size(), 1);
        return App::w;
    }

    CheckupPanel* showPanel() {
        EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsCheckupPanel")));
        CheckupPanel* panel = CheckupPanel::current();
        EXPECT_TRUE(panel && panel->isVisible());
        return panel;
    }

    QByteArray stored() const { return tovtest::readFile(getCheckupFile()); }

    tovtest::RecordingAlertSink alerts{Other::AlertButton::Cancel};
};

} // namespace

TEST_F(CheckupPanelTest, ShowCheckupOnTheOpeningsWarningListsThePrivateUseHit) {
    const QString file = tovtest::freshFolder(QStringLiteral("pua")) + QStringLiteral("/pua.txt");
    ASSERT_TRUE(tovtest::writeFile(file, QStringLiteral(u"private \uE000 use\n").toUtf8()));
    alerts.answer = Other::AlertButton::Action; // "Show Checkup"
    App::startUp({file});
    ASSERT_TRUE(tovtest::waitUntil(
        [] { return CheckupPanel::current() && CheckupPanel::current()->isVisible(); }, tovtest::kPatientMs));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.at(0).actionCaption, QStringLiteral("Show Checkup"));

    CheckupPanel* panel = CheckupPanel::current();
    ListBoxGeneral* list = panel->ContainerSetting1->ListBox1;
    EXPECT_EQ(panel->TargetWin, App::w);
    EXPECT_EQ(panel->ContainerSetting1->LabelWindowName->text(), App::w->displayTitle());
    EXPECT_EQ(list->rows()->cell(1, 1), QStringLiteral("1")); // PUA
    EXPECT_EQ(list->rows()->cell(0, 1), QStringLiteral("0")); // zero width: ran, found none
    EXPECT_EQ(list->rows()->cell(2, 1), QString());           // accent: off, did not run

    clickRow(list, 1);
    ContainerResult* results = panel->ContainerResult1;
    ASSERT_EQ(results->hitsModel()->rowCount(), 1);
    EXPECT_EQ(column(results, 0), QStringList{QStringLiteral("8")});
    EXPECT_EQ(column(results, 1), QStringList{QStringLiteral("E000")});
    EXPECT_EQ(column(results, 2), QStringList{QStringLiteral("Private Use Area (PUA)")});

    clickRow(results->Listbox1, 0);
    EXPECT_EQ(App::w->myTextView->selectedRange(), (TextRange{8, 1}));
    EXPECT_EQ(results->labelText(), QStringLiteral("E000"));
    EXPECT_EQ(results->markedTokens(), QStringList{QStringLiteral("E000")});
    EXPECT_FALSE(results->DeleteButton->isEnabled()); // private-use hits are kept
}

TEST_F(CheckupPanelTest, DeleteRemovesEveryExactMatchFromTheSelectionAsOneUndoStep) {
    const QString text = u(u"x\u200By-z\u200B\u200C");
    forPlefs::pCheckupCompositeOnUpdate = false;
    Window1* doc = launchWith(text);
    CheckupPanel* panel = showPanel();
    EXPECT_EQ(panel->ContainerSetting1->ListBox1->rows()->cell(0, 1), QString()); // no run yet
    click(panel->ContainerSetting1->PushButtonUpdate);
    ListBoxGeneral* list = panel->ContainerSetting1->ListBox1;
    EXPECT_EQ(list->rows()->cell(0, 1), QStringLiteral("3"));
    EXPECT_EQ(list->rows()->cell(3, 1), QStringLiteral("1"));
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), text); // composite off: the document is never changed

    clickRow(list, 0);
    ContainerResult* results = panel->ContainerResult1;
    EXPECT_EQ(column(results, 0), (QStringList{"1", "5", "6"}));
    EXPECT_EQ(column(results, 1), (QStringList{"200B", "200B", "200C"}));
    clickRow(results->Listbox1, 1);
    EXPECT_EQ(doc->myTextView->selectedRange(), (TextRange{5, 1}));
    EXPECT_TRUE(results->DeleteButton->isEnabled());

    // The whole text selected: both U+200B go, U+200C (another hit's text) stays.
    doc->myTextView->setSelectedRange(0, text.size());
    click(results->DeleteButton);
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), u(u"xy-z\u200C"));
    EXPECT_EQ(doc->myTextView->selectedRange(), (TextRange{0, 5}));
    EXPECT_EQ(results->labelText(), QStringLiteral("0078 0079 002D 007A 200C"));
    EXPECT_TRUE(results->markedTokens().isEmpty());
    EXPECT_FALSE(results->DeleteButton->isEnabled());
    // The items run again over what is left: the removed hits are gone, the rest at their new
    // offsets, no hit selected.
    EXPECT_EQ(list->rows()->cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(list->rows()->cell(3, 1), QStringLiteral("1"));
    EXPECT_EQ(list->selectedRow(), 0);
    EXPECT_EQ(column(results, 0), QStringList{QStringLiteral("4")});
    EXPECT_EQ(column(results, 1), QStringList{QStringLiteral("200C")});
    EXPECT_EQ(results->selectedRow(), -1);
    EXPECT_EQ(panel->TargetWin, doc);

    // One undo step brings it all back.
    ASSERT_TRUE(doc->myTextView->model()->undo().has_value());
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), text);

    // A selection that holds no occurrence is put back as it was; an empty one is left alone.
    clickRow(results->Listbox1, 0);
    doc->myTextView->setSelectedRange(2, 2);
    results->DeleteButton->setEnabled(true);
    click(results->DeleteButton);
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), text);
    EXPECT_EQ(doc->myTextView->selectedRange(), (TextRange{2, 2}));
    doc->myTextView->setSelectedRange(3, 0);
    results->DeleteButton->setEnabled(true);
    click(results->DeleteButton);
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), text);
}

TEST_F(CheckupPanelTest, TheRunComposesFirstAsOneUndoStepAndAStaleHitIsHeldInsideTheText) {
    const QString text = u(u"e\u0301-\U0001F600-");
    Window1* doc = launchWith(QStringLiteral("x"));
    doc->myTextView->setString(text); // the opening would have composed it already
    CheckupPanel* panel = showPanel();
    ListBoxGeneral* list = panel->ContainerSetting1->ListBox1;
    clickRow(list, 3); // Dash, selected before the run: the run fills its hits
    click(panel->ContainerSetting1->PushButtonUpdate);
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), u(u"\u00E9-\U0001F600-"));
    ContainerResult* results = panel->ContainerResult1;
    EXPECT_EQ(column(results, 0), (QStringList{"1", "4"}));
    ASSERT_TRUE(doc->myTextView->model()->undo().has_value());
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), text);

    // The document shrank since the run: the hit at 4 is held inside it, never inside a pair.
    doc->myTextView->setString(u(u"\U0001F600"));
    clickRow(results->Listbox1, 1);
    EXPECT_EQ(doc->myTextView->selectedRange().end(), 2);
    doc->myTextView->setString(u(u"a\U0001F600"));
    clickRow(results->Listbox1, 0);
    EXPECT_EQ(doc->myTextView->selectedRange(), (TextRange{1, 2}));
}

// On a large edited text (80 MiB), in room far smaller than a copy of it: a chosen hit reads only
// the units at its ends and is selected, and an Update, which scans the text in one string, ends
// with the memory alert, the document and the hits as they were; the program lives.
TEST_F(CheckupPanelTest, OnALargeEditedTextAHitIsChosenAndAnUpdateTooLargeEndsWithAnAlert) {
    TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
    // Large blocks are mapped and given back, so that the room given is all the room there is.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const bool composite = forPlefs::pCheckupCompositeOnUpdate;
    forPlefs::pCheckupCompositeOnUpdate = true;
    Window1* doc = launchWith(QStringLiteral("a-b-"));
    CheckupPanel* panel = showPanel();
    clickRow(panel->ContainerSetting1->ListBox1, 3); // Dash
    click(panel->ContainerSetting1->PushButtonUpdate);
    ContainerResult* results = panel->ContainerResult1;
    ASSERT_EQ(column(results, 0), (QStringList{"1", "3"}));
    // The text changed since the run, as after any edit: its hits stay listed.
    const QString text = QStringLiteral("a-b-") +
                         QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abc\n").repeated(1 << 20);
    doc->myTextView->setString(text);
    doc->myTextView->setSelectedRange(text.size(), 0);
    QTest::keyClicks(doc->myTextView, QStringLiteral("x"));
    const qsizetype length = doc->myTextView->model()->length();

    const QByteArray chosen = tovtest::runUnderAddressSpaceLimit(16L << 20, [&]() -> QByteArray {
        clickRow(results->Listbox1, 1);
        const TextRange selected = doc->myTextView->selectedRange();
        return QByteArray::number(selected.start) + "+" + QByteArray::number(selected.length);
    });
    EXPECT_EQ(chosen, QByteArray("3+1"));

    // A selection as large as the text: its code points are read where they lie, and deleting the
    // hit's character in it, which copies the selection to change it, ends with the memory alert.
    const QByteArray whole = tovtest::runUnderAddressSpaceLimit(16L << 20, [&]() -> QByteArray {
        clickRow(results->Listbox1, 1);
        doc->myTextView->selectAll();
        panel->ShowCodepointInSelection({1, 1, "002D", QStringLiteral("-"), QStringLiteral("Dash")});
        const QString label = results->labelText();
        // The button's signal, without the press that paints it: painting in the copy of the
        // process would wait for Qt's painting threads, which the copy does not have.
        Q_EMIT results->DeleteButton->clicked();
        const bool same =
            doc->myTextView->model()->length() == length && !doc->myTextView->model()->canRedo();
        return label.left(24).toUtf8() + (same ? ", as it was" : ", changed");
    });
    EXPECT_EQ(whole,
              QByteArray("0061 002D 0062 002D 0061, as it was\n\xE2\x80\x9C"
                         "Delete Detected Character in Selection\xE2\x80\x9D could not be completed: its "
                         "result is too large for the memory available."));

    const QByteArray update = tovtest::runUnderAddressSpaceLimit(16L << 20, [&]() -> QByteArray {
        // The work is not shown: painting in the copy of the process would wait for Qt's painting
        // threads, which the copy does not have.
        LongWork::Unshown unshown;
        Installed<LongWork::Host>::install(&unshown);
        click(panel->ContainerSetting1->PushButtonUpdate);
        const bool same = doc->myTextView->model()->length() == length &&
                          doc->myTextView->model()->text(0, 8) == QStringView(text).left(8) &&
                          !doc->myTextView->model()->canRedo();
        return (same ? "as it was, " : "changed, ") + column(results, 0).join(u' ').toUtf8();
    });
    EXPECT_EQ(
        update,
        QByteArray("as it was, 1 3\n\xE2\x80\x9CUpdate\xE2\x80\x9D could not be completed: its result is "
                   "too large for the memory available."));
    forPlefs::pCheckupCompositeOnUpdate = composite;
}

// Cancel, clicked in the scan's progress window, leaves the counts, the hits listed, the examined
// window and the document (its composition not written, no undo step) as they were; the next
// Update runs in full.
TEST_F(CheckupPanelTest, ACancelledUpdateLeavesTheResultsAndTheDocumentAsTheyWere) {
    const bool composite = forPlefs::pCheckupCompositeOnUpdate;
    forPlefs::pCheckupCompositeOnUpdate = true;
    Window1* doc = launchWith(u(u"x\u200By-z"));
    // The launched program's own host gives way to one the test drives, and comes back after.
    LongWork::Host* launched = &Installed<LongWork::Host>::get();
    std::optional<tovtest::ShownLongWork> host(std::in_place);
    LongWork::setShowAfterMs(0);
    LongWork::setPumpIntervalMs(0);
    CheckupPanel* panel = showPanel();
    ListBoxGeneral* list = panel->ContainerSetting1->ListBox1;
    ContainerResult* results = panel->ContainerResult1;
    click(panel->ContainerSetting1->PushButtonUpdate);
    clickRow(list, 0);
    ASSERT_EQ(column(results, 0), QStringList{QStringLiteral("1")});

    const QString changed = u(u"e\u0301\u200B\u200B-\u200B");
    doc->myTextView->setString(changed);
    const bool couldUndo = doc->myTextView->model()->canUndo();
    QString named;
    tovtest::cancelAtFirstWindow(*host, named);
    click(panel->ContainerSetting1->PushButtonUpdate);
    host->setPumpHook({});
    EXPECT_EQ(named, QStringLiteral("Checking “%1”…").arg(doc->displayTitle()));
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), changed);
    EXPECT_EQ(doc->myTextView->model()->canUndo(), couldUndo);
    EXPECT_EQ(list->rows()->cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(list->rows()->cell(3, 1), QStringLiteral("1"));
    EXPECT_EQ(column(results, 0), QStringList{QStringLiteral("1")});
    EXPECT_EQ(panel->TargetWin, doc);
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    click(panel->ContainerSetting1->PushButtonUpdate);
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), u(u"\u00E9\u200B\u200B-\u200B"));
    EXPECT_EQ(list->rows()->cell(0, 1), QStringLiteral("3"));
    EXPECT_EQ(column(results, 0), (QStringList{"1", "2", "4"})); // found in the composed text
    ASSERT_TRUE(doc->myTextView->model()->undo().has_value());
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), changed);

    forPlefs::pCheckupCompositeOnUpdate = composite;
    LongWork::setShowAfterMs(1000);
    LongWork::setPumpIntervalMs(50);
    host.reset();
    Installed<LongWork::Host>::install(launched);
}

TEST(CheckupResults, HitsSortAsNumbersByTheHeadingClickedAndItemsShowVariationSelectors) {
    // Offsets 150, 100, 10 and 9, found in that order.
    QString text(200, QLatin1Char('a'));
    text[9] = QChar(0x00AD);
    text[10] = QChar(0xFEFF);
    text.replace(100, 2, u(u"\U0001F3FB"));
    text[150] = QChar(0x200B);
    text[151] = QChar(0xFE0F);
    auto hits = std::make_shared<HitList>(QStringLiteral("ZeroWidthCharacters"));
    hits->append(text, 150, 2);
    hits->append(text, 100, 2);
    hits->append(text, 10, 1);
    hits->append(text, 9, 1);

    ContainerResult results;
    results.resize(330, 300);
    results.show();
    results.showHits(hits);
    EXPECT_EQ(column(&results, 0), (QStringList{"9", "10", "100", "150"}));
    EXPECT_EQ(column(&results, 2), (QStringList{"Zero Width Character", "Zero Width Character",
                                                "Zero Width Character", "Zero Width Character, VS"}));
    clickHeading(results.Listbox1, 1);
    EXPECT_EQ(column(&results, 1), (QStringList{"00AD", "200B", "FEFF", "1F3FB"}));
    clickHeading(results.Listbox1, 1);
    EXPECT_EQ(column(&results, 1), (QStringList{"1F3FB", "FEFF", "200B", "00AD"}));
    clickHeading(results.Listbox1, 2);
    EXPECT_EQ(column(&results, 2).first(), QStringLiteral("Zero Width Character"));
    EXPECT_EQ(column(&results, 2).last(), QStringLiteral("Zero Width Character, VS"));
    clickHeading(results.Listbox1, 0);
    EXPECT_EQ(column(&results, 0), (QStringList{"9", "10", "100", "150"}));
}

TEST(CheckupResults, AMillionHitsListAndSortWithTheSelectionFollowingItsHit) {
    // U+200B, U+200C, U+200D and "a" in turn: a million hits.
    PcreBudget::setAllowance(tovtest::kPatientSearch);
    const int hitsWanted = 1'000'000;
    QString text;
    text.reserve(hitsWanted * 2);
    const char16_t marks[] = {0x200B, 0x200C, 0x200D};
    for (int i = 0; i < hitsWanted; ++i) {
        text += QChar(marks[i % 3]);
        text += QLatin1Char('a');
    }
    QString error;
    auto hits = std::make_shared<const HitList>(RegExMBS_Checkup(
        PcreSubject(text), QStringLiteral("[\\x{200B}-\\x{200D}]"), QStringLiteral("Z"), error));
    PcreBudget::setAllowance(PcreAllowance{});
    ASSERT_EQ(hits->size(), hitsWanted);

    ContainerResult results;
    results.resize(330, 300);
    results.show();
    results.showHits(hits);
    CheckupHitsModel* model = results.hitsModel();
    ASSERT_EQ(model->rowCount(), hitsWanted);
    clickRow(results.Listbox1, 2); // offset 4, U+200D
    ASSERT_EQ(results.selectedRow(), 2);

    clickHeading(results.Listbox1, 1);
    EXPECT_EQ(model->cellText(0, 1), QStringLiteral("200B"));
    EXPECT_EQ(model->cellText(0, 0), QStringLiteral("0"));
    EXPECT_EQ(model->cellText(1, 0), QStringLiteral("6")); // equal code points keep their order
    EXPECT_EQ(model->cellText(hitsWanted - 1, 1), QStringLiteral("200D"));
    const int selected = results.selectedRow();
    EXPECT_EQ(model->cellText(selected, 0), QStringLiteral("4"));
    clickHeading(results.Listbox1, 0);
    clickHeading(results.Listbox1, 0); // descending
    EXPECT_EQ(model->cellText(0, 0), QString::number(2 * (hitsWanted - 1)));
    EXPECT_EQ(model->cellText(results.selectedRow(), 0), QStringLiteral("4"));
}

TEST_F(CheckupPanelTest, OnlyTheUsersTicksWriteTheItemsAndThePrefsPageFollows) {
    launchWith(QStringLiteral("-"));
    PrefsProbe prefs; // before the panel, which is made with the links installed then
    CheckupPanel* panel = showPanel();
    ContainerSetting* pane = panel->ContainerSetting1;

    // Filling the list by code writes nothing.
    const QByteArray before = stored();
    pane->SetList();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(prefs.rebuilds, 0);

    click(pane->PushButtonUpdate);
    EXPECT_EQ(pane->ListBox1->rows()->cell(3, 1), QStringLiteral("1"));
    clickRow(pane->ListBox1, 3, 1);
    EXPECT_EQ(panel->ContainerResult1->hitsModel()->rowCount(), 1);
    tovtest::clickCheckBox(pane->ListBox1, 3); // the user unticks Dash: its count and hits go
    EXPECT_EQ(ALL.at(3).Use, QStringLiteral("0"));
    EXPECT_EQ(pane->ListBox1->rows()->cell(3, 1), QString());
    EXPECT_EQ(panel->ContainerResult1->hitsModel()->rowCount(), 0);
    EXPECT_TRUE(stored().contains("name=\"Dash\" regex=\"-\" default=\"0\" use=\"0\""));
    EXPECT_EQ(prefs.rebuilds, 1);

    // Check All: every item on, the file written once, the counts left as they were.
    chooseGearItem(pane, QStringLiteral("Check All"));
    for (const CheckupClass& item : std::as_const(ALL))
        EXPECT_EQ(item.Use, QStringLiteral("1"));
    EXPECT_EQ(pane->ListBox1->rows()->cell(1, 1), QStringLiteral("0"));
    EXPECT_EQ(stored().count("use=\"1\""), 4);
    EXPECT_EQ(prefs.rebuilds, 2);
    chooseGearItem(pane, QStringLiteral("Uncheck All"));
    EXPECT_EQ(stored().count("use=\"0\""), 4);
    for (int row = 0; row < pane->ListBox1->rows()->count(); ++row)
        EXPECT_FALSE(pane->ListBox1->rows()->checkBox(row));
}

TEST_F(CheckupPanelTest, AddIsNotWrittenUntilTheNextWriteAndRemoveSelectsTheNextUserItem) {
    launchWith(QStringLiteral("text"));
    CheckupPanel* panel = showPanel();
    ContainerSetting* pane = panel->ContainerSetting1;
    ListRows* rows = pane->ListBox1->rows();
    EXPECT_FALSE(pane->AddRemoveButtons1->RemoveEnabled());
    clickRow(pane->ListBox1, 0);
    EXPECT_FALSE(pane->AddRemoveButtons1->RemoveEnabled()); // a built-in item stays

    const QByteArray before = stored();
    pane->AddRemoveButtons1->Add();
    pane->AddRemoveButtons1->Add();
    ASSERT_EQ(rows->count(), 6);
    EXPECT_EQ(ALL.size(), 6);
    EXPECT_EQ(rows->cell(5, 0), QStringLiteral("empty"));
    EXPECT_EQ(pane->ListBox1->selectedRow(), 5);
    EXPECT_TRUE(pane->AddRemoveButtons1->RemoveEnabled());
    EXPECT_EQ(stored(), before);

    // Removing a user item in the middle selects the one that moved up into its place.
    clickRow(pane->ListBox1, 3);
    pane->AddRemoveButtons1->Remove();
    EXPECT_EQ(rows->count(), 5);
    EXPECT_EQ(pane->ListBox1->selectedRow(), 3);
    EXPECT_EQ(ALL.at(3).Name, QStringLiteral("empty"));
    EXPECT_EQ(stored().count("<item"), 5); // both added items went into the file with it
    EXPECT_FALSE(stored().contains("Dash"));

    // Removing the last row selects the new last row while it is a user item, else nothing.
    clickRow(pane->ListBox1, 4);
    pane->AddRemoveButtons1->Remove();
    EXPECT_EQ(pane->ListBox1->selectedRow(), 3);
    pane->AddRemoveButtons1->Remove();
    pane->AddRemoveButtons1->Remove();
    EXPECT_EQ(rows->count(), 2);
    EXPECT_EQ(pane->ListBox1->selectedRow(), -1);
    EXPECT_FALSE(pane->AddRemoveButtons1->RemoveEnabled());
}

TEST_F(CheckupPanelTest, ExportedItemsAreUserItemsAndImportAppendsThem) {
    launchWith(QStringLiteral("text"));
    CheckupPanel* panel = showPanel();
    ContainerSetting* pane = panel->ContainerSetting1;
    bool enabled = true;
    chooseGearItem(pane, QStringLiteral("Export..."), &enabled);
    EXPECT_FALSE(enabled); // no row selected

    clickRow(pane->ListBox1, 1);
    const QString file = tovtest::freshFolder(QStringLiteral("exchange")) + QStringLiteral("/pua.duzezi");
    QString proposed;
    answerFileDialog(file, &proposed);
    chooseGearItem(pane, QStringLiteral("Export..."));
    EXPECT_EQ(proposed, QStringLiteral("PUA.duzezi"));
    const QByteArray exported = tovtest::readFile(file);
    EXPECT_TRUE(exported.startsWith("<?xml")) << exported.constData();
    EXPECT_TRUE(exported.contains("\n")) << exported.constData();
    EXPECT_TRUE(
        exported.contains("<item name=\"PUA\" regex=\"[\\x{E000}-\\x{F8FF}]\" default=\"0\" use=\"0\"/>"))
        << exported.constData();
    EXPECT_FALSE(exported.contains("ver=")) << exported.constData();

    answerFileDialog(QString()); // cancelled: nothing
    chooseGearItem(pane, QStringLiteral("Import..."));
    EXPECT_EQ(ALL.size(), 4);

    answerFileDialog(file);
    chooseGearItem(pane, QStringLiteral("Import..."));
    ASSERT_EQ(ALL.size(), 5);
    EXPECT_EQ(ALL.at(4), (CheckupClass{"0", "0", "PUA", "[\\x{E000}-\\x{F8FF}]"}));
    EXPECT_EQ(pane->ListBox1->rows()->count(), 5);
    EXPECT_EQ(pane->ListBox1->rows()->cell(4, 0), QStringLiteral("Private Use Area (PUA)"));
    EXPECT_EQ(pane->ListBox1->selectedRow(), -1);
    EXPECT_EQ(stored().count("<item"), 5);
}

// A rebuilt item list has no selection, and nothing shown below still belongs to the old one: the
// results are emptied and the remove button is off, whether Import... or the preferences window
// rebuilt it.
TEST_F(CheckupPanelTest, ARebuiltListLeavesNoStaleResults) {
    launchWith(QStringLiteral("a-b-"));
    CheckupPanel* panel = showPanel();
    ContainerSetting* pane = panel->ContainerSetting1;
    ContainerResult* results = panel->ContainerResult1;
    const QString file = tovtest::freshFolder(QStringLiteral("rebuilt")) + QStringLiteral("/dash.duzezi");
    pane->ListBox1->setSelectedRow(3);
    answerFileDialog(file);
    chooseGearItem(pane, QStringLiteral("Export..."));
    ASSERT_TRUE(QFile::exists(file));

    const struct {
        const char* how;
        std::function<void()> rebuild;
    } cases[] = {
        {"import", [&] {
             answerFileDialog(file);
             chooseGearItem(pane, QStringLiteral("Import..."));
         }},
        {"rebuilt from outside", [&] { pane->SetList(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        click(pane->PushButtonUpdate);
        clickRow(pane->ListBox1, 3); // Dash, a user's item with two hits
        ASSERT_EQ(column(results, 0), (QStringList{"1", "3"}));
        ASSERT_TRUE(pane->AddRemoveButtons1->RemoveEnabled());
        c.rebuild();
        EXPECT_EQ(pane->ListBox1->selectedRow(), -1);
        EXPECT_EQ(results->hitsModel()->rowCount(), 0);
        EXPECT_FALSE(pane->AddRemoveButtons1->RemoveEnabled());
    }
}

TEST(CheckupExchange, NamesAndFilesReadBackAsUserItems) {
    EXPECT_EQ(exportFileName(QStringLiteral("PUA")), QStringLiteral("PUA.duzezi"));
    EXPECT_EQ(exportFileName(u(u"a/b\u0001c\u007F")), QStringLiteral("a_b_c_.duzezi"));
    EXPECT_EQ(exportFileName(u(u"\u3042 b")), u(u"\u3042 b.duzezi"));

    tovtest::RecordingAlertSink alerts;
    const QString dir = tovtest::freshFolder(QStringLiteral("exchange-read"));
    struct Case {
        const char* bytes;
        std::optional<CheckupClass> item;
        int alerts;
    };
    const Case cases[] = {
        {"", std::nullopt, 0},
        {"<checkup/>", std::nullopt, 0},
        {"<x ver=\"0\">\n  <y name=\"A\" regex=\"a\" default=\"1\" use=\"1\"/>\n  <y name=\"B\"/>\n</x>",
         CheckupClass{"0", "1", "A", "a"}, 0},
        {"<checkup><item name=\"CJKCompatibilityIdeograph\" regex=\"old\"/></checkup>",
         CheckupClass{"0", "", "CJKCompatibilityIdeograph", "old"}, 0},
        {"<checkup><item", std::nullopt, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir + QStringLiteral("/%1.duzezi").arg(n++);
        ASSERT_TRUE(tovtest::writeFile(path, c.bytes));
        alerts.alerts.clear();
        EXPECT_EQ(readExchangeFile(tovtest::installedAlerts(), path), c.item) << c.bytes;
        EXPECT_EQ(alerts.alerts.size(), c.alerts) << c.bytes;
    }
    // Tabs and line breaks in a pattern read back unchanged.
    const CheckupClass item{"0", "0", QStringLiteral("t\tn"), QStringLiteral("a\nb\r\tc")};
    ASSERT_TRUE(writeExchangeFile(tovtest::installedAlerts(), item, dir + QStringLiteral("/round.duzezi")));
    EXPECT_EQ(readExchangeFile(tovtest::installedAlerts(), dir + QStringLiteral("/round.duzezi")), item);
}

TEST_F(CheckupPanelTest, TheSheetEditsTheItemItWasOpenedForAndShowsShippedItemsReadOnly) {
    launchWith(QStringLiteral("text"));
    PrefsProbe prefs; // before the panel, which is made with the links installed then
    CheckupPanel* panel = showPanel();
    ContainerSetting* pane = panel->ContainerSetting1;

    const auto openSheet = [&](int row) {
        const QPoint at = cellCentre(pane->ListBox1, row, 1);
        QTest::mouseClick(pane->ListBox1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(pane->ListBox1->viewport(), Qt::LeftButton, {}, at);
        return qobject_cast<CheckupSheet*>(Alive::myCheckupSheet.data());
    };

    CheckupSheet* sheet = openSheet(0);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->titleShown()) << "the item sheet asks for a border without a title bar";
    EXPECT_EQ(sheet->TextFieldName->text(), QStringLiteral("Zero Width Character"));
    EXPECT_FALSE(sheet->TextFieldName->isEnabled());
    EXPECT_FALSE(sheet->TextAreaRegEx->isEditable());
    EXPECT_FALSE(sheet->SaveButton->isEnabled());
    click(sheet->PushButtonExam);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.at(0).message, QStringLiteral("syntax OK"));
    click(sheet->PushButton2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Alive::myCheckupSheet);

    // A user item: an empty name is saved as "empty", the pattern as typed.
    sheet = openSheet(3);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->SaveButton->isEnabled());
    EXPECT_EQ(sheet->TextAreaRegEx->string(), QStringLiteral("-"));
    sheet->TextFieldName->clear();
    sheet->TextAreaRegEx->setString(QStringLiteral("(-"));
    click(sheet->PushButtonExam);
    EXPECT_TRUE(alerts.alerts.last().message.startsWith(QStringLiteral("syntax error\n")));
    click(sheet->SaveButton);
    EXPECT_EQ(ALL.at(3), (CheckupClass{"0", "1", "empty", "(-"}));
    EXPECT_EQ(pane->ListBox1->rows()->cell(3, 0), QStringLiteral("empty"));
    EXPECT_TRUE(stored().contains("name=\"empty\" regex=\"(-\""));
    EXPECT_EQ(prefs.rebuilds, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The row no longer holds the item the sheet was opened for: Save changes nothing.
    sheet = openSheet(2);
    ASSERT_TRUE(sheet);
    ALL.removeAt(2);
    pane->SetList();
    const QByteArray before = stored();
    sheet->TextFieldName->setText(QStringLiteral("changed"));
    click(sheet->SaveButton);
    EXPECT_EQ(ALL.at(2).Name, QStringLiteral("empty"));
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(sheet->isVisible());
}

// An Update whose items all run out of time shows one alert, naming them in the list's order.
TEST_F(CheckupPanelTest, AnUpdateShowsOneAlertForTheItemsThatRanOutOfTime) {
    launchWith(QStringLiteral("a-b c"));
    CheckupPanel* panel = showPanel();
    PcreBudget::setAllowance({std::chrono::milliseconds(0), 1}); // every search's second look is late
    click(panel->ContainerSetting1->PushButtonUpdate);
    PcreBudget::setAllowance(PcreAllowance{});
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("The search took too long."));
    EXPECT_EQ(alerts.alerts[0].explanation,
              QStringLiteral("Checkup items: “Zero Width Character”, “Private Use Area (PUA)”, “Dash”"));
    EXPECT_EQ(panel->TargetWin, App::w);
}

// Return presses the button that has the focus, and nothing with the focus in a field (the sheet
// has no default button); Escape cancels, as Cancel does, wherever the focus is. Only Save changes
// the item, its row and the file.
TEST_F(CheckupPanelTest, ReturnPressesTheFocusedButtonAndEscapeCancelsTheItemSheet) {
    launchWith(QStringLiteral("text"));
    CheckupPanel* panel = showPanel();
    ListBoxGeneral* list = panel->ContainerSetting1->ListBox1;
    const QPoint at = cellCentre(list, 3, 1);
    const struct {
        const char* name;
        QWidget* (*focus)(CheckupSheet*);
        Qt::Key key;
        bool closes, saves, examines;
    } cases[] = {
        {"Return in the name", [](CheckupSheet* s) -> QWidget* { return s->TextFieldName; }, Qt::Key_Return,
         false, false, false},
        {"Enter in the name", [](CheckupSheet* s) -> QWidget* { return s->TextFieldName; }, Qt::Key_Enter,
         false, false, false},
        {"Return on Exam", [](CheckupSheet* s) -> QWidget* { return s->PushButtonExam; }, Qt::Key_Return,
         false, false, true},
        {"Return on Cancel", [](CheckupSheet* s) -> QWidget* { return s->PushButton2; }, Qt::Key_Return, true,
         false, false},
        {"Escape in the name", [](CheckupSheet* s) -> QWidget* { return s->TextFieldName; }, Qt::Key_Escape,
         true, false, false},
        {"Escape on Save", [](CheckupSheet* s) -> QWidget* { return s->SaveButton; }, Qt::Key_Escape, true,
         false, false},
        {"Enter on Save", [](CheckupSheet* s) -> QWidget* { return s->SaveButton; }, Qt::Key_Enter, true,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QPointer<CheckupSheet> sheet = qobject_cast<CheckupSheet*>(Alive::myCheckupSheet.data());
        ASSERT_TRUE(sheet && sheet->isVisible());
        sheet->activateWindow();
        ASSERT_TRUE(
            tovtest::waitUntil([&] { return QApplication::activeWindow() == sheet; }, tovtest::kPatientMs));
        const QList<CheckupClass> items = ALL;
        const QByteArray file = stored();
        alerts.alerts.clear();
        sheet->TextFieldName->setText(QStringLiteral("edited"));
        QWidget* focus = c.focus(sheet);
        focus->setFocus();
        ASSERT_TRUE(focus->hasFocus());
        QTest::keyClick(focus, c.key);
        EXPECT_EQ(!sheet || !sheet->isVisible(), c.closes);
        EXPECT_EQ(list->rows()->cell(3, 0) == QStringLiteral("edited"), c.saves);
        EXPECT_EQ(ALL != items, c.saves);
        EXPECT_EQ(stored() != file, c.saves);
        EXPECT_EQ(alerts.alerts.size(), c.examines ? 1 : 0);
        if (sheet && sheet->isVisible()) click(sheet->PushButton2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CheckupPanelTest, TheCodePointLabelMarksWholeTokensOnly) {
    Window1* doc = launchWith(u(u"A\u200B \U0002F900x"));
    CheckupPanel* panel = showPanel();
    click(panel->ContainerSetting1->PushButtonUpdate);
    ContainerResult* results = panel->ContainerResult1;
    struct Case {
        qsizetype start, length;
        const char* codePoint;
        const char16_t* matchText;
        QString label;
        QStringList marked;
        bool deleteStaysEnabled;
    };
    const Case cases[] = {
        {0, 2, "200B", u"\u200B", "0041 200B", {"200B"}, true},
        {3, 2, "F900", u"\uF900", "2F900", {}, false}, // F900 is not found inside 2F900
        {0, 1, "200B", u"\u200B", "0041", {}, false},
        {2, 0, "200B", u"\u200B", "", {}, false},
        {0, 2, "", u"", "0041 200B", {}, false}, // an empty match marks nothing
    };
    // Past the first tokens the selection is still read to its end, a stretch at a time: a pair that
    // a stretch's end would cut is read whole.
    const QString tail = QStringLiteral("a").repeated(70000);
    for (const qsizetype before : {65535, 65536, 65537}) {
        const QString text = QStringLiteral("a").repeated(before) + QString::fromUcs4(U"\U0002F900") + tail;
        doc->myTextView->setString(text);
        doc->myTextView->selectAll();
        results->DeleteButton->setEnabled(true);
        panel->ShowCodepointInSelection(
            {0, 2, "2F900", QString::fromUcs4(U"\U0002F900"), QStringLiteral("ZeroWidthCharacters")});
        EXPECT_TRUE(results->DeleteButton->isEnabled()) << before;
        panel->ShowCodepointInSelection(
            {0, 2, "F900", QStringLiteral("\uF900"), QStringLiteral("ZeroWidthCharacters")});
        EXPECT_FALSE(results->DeleteButton->isEnabled()) << before;
    }
    doc->myTextView->setString(u(u"A\u200B \U0002F900x"));
    for (const Case& c : cases) {
        doc->myTextView->setSelectedRange(c.start, c.length);
        results->DeleteButton->setEnabled(true);
        panel->ShowCodepointInSelection(
            {0, 1, c.codePoint, u(c.matchText), QStringLiteral("ZeroWidthCharacters")});
        EXPECT_EQ(results->labelText(), c.label) << c.codePoint;
        EXPECT_EQ(results->markedTokens(), c.marked) << c.codePoint;
        EXPECT_EQ(results->DeleteButton->isEnabled(), c.deleteStaysEnabled) << c.codePoint;
    }
}

// Before a run, and after the close box's reset, the title label names the window an Update would
// examine, in grey; the examined window's title is black.
TEST_F(CheckupPanelTest, TheTitleLabelNamesTheCurrentWindowBeforeTheFirstRun) {
    Window1* doc = launchWith(QStringLiteral("a"), QStringLiteral("named.txt"));
    CheckupPanel* panel = showPanel();
    const QLabel* label = panel->ContainerSetting1->LabelWindowName;
    const auto grey = [&] {
        return label->palette().color(QPalette::WindowText) == QColor(0x6C, 0x6C, 0x6C);
    };
    EXPECT_EQ(label->text(), doc->displayTitle());
    EXPECT_TRUE(grey());
    click(panel->ContainerSetting1->PushButtonUpdate);
    EXPECT_EQ(label->text(), doc->displayTitle());
    EXPECT_FALSE(grey());
    panel->close(); // the close box: hidden and reset
    EXPECT_EQ(label->text(), doc->displayTitle());
    EXPECT_TRUE(grey());
    // The current window moves on as windows close.
    Window1* second = App::createNewWindow();
    ASSERT_TRUE(second && second != doc);
    second->closeWithoutAsking();
    EXPECT_EQ(label->text(), doc->displayTitle());
    doc->closeWithoutAsking();
    EXPECT_EQ(label->text(), QString());
}

TEST_F(CheckupPanelTest, SplitterCloseBoxResetAndTheClosingOfTheExaminedWindow) {
    Window1* first = launchWith(QStringLiteral("a-b"));
    forPlefs::pCheckupSplitterPos = 50;
    forPlefs::pCheckupPanelWidth = 200;
    forPlefs::pCheckupPanelHeight = 300;
    CheckupPanel* panel = showPanel();
    EXPECT_EQ(panel->SmallSplitter1->y(), 240);
    EXPECT_EQ(panel->ContainerSetting1->height(), 240);
    EXPECT_EQ(panel->ContainerResult1->y(), 250);
    EXPECT_EQ(panel->ContainerResult1->geometry().bottom(), panel->height() - 1);
    EXPECT_EQ(panel->minimumHeight(), 410);
    EXPECT_GE(panel->height(), 410);
    EXPECT_EQ(panel->width(), 280);

    // Dragging the splitter up by 60.
    QTest::mousePress(panel->SmallSplitter1, Qt::LeftButton, {}, {100, 5});
    QTest::mouseMove(panel->SmallSplitter1, {100, -55});
    QTest::mouseRelease(panel->SmallSplitter1, Qt::LeftButton, {}, {100, -55});
    EXPECT_EQ(panel->SmallSplitter1->y(), 180);
    EXPECT_EQ(panel->ContainerSetting1->height(), 180);
    EXPECT_EQ(panel->ContainerResult1->y(), 190);
    EXPECT_EQ(panel->ContainerResult1->geometry().bottom(), panel->height() - 1);
    EXPECT_EQ(panel->minimumHeight(), 350);

    // Closing another window leaves the panel; closing the examined one resets it.
    click(panel->ContainerSetting1->PushButtonUpdate);
    ListRows* rows = panel->ContainerSetting1->ListBox1->rows();
    EXPECT_EQ(rows->cell(3, 1), QStringLiteral("1"));
    Window1* second = App::createNewWindow();
    ASSERT_TRUE(second && second != first);
    second->closeWithoutAsking();
    EXPECT_EQ(panel->TargetWin, first);
    EXPECT_EQ(rows->cell(3, 1), QStringLiteral("1"));
    first->closeWithoutAsking();
    EXPECT_FALSE(panel->TargetWin);
    EXPECT_EQ(rows->cell(3, 1), QString());
    EXPECT_EQ(panel->ContainerSetting1->LabelWindowName->text(), QString()) << "no document window is left";

    // The close box hides and resets; the quit closes for real and stores the splitter.
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(CheckupPanel::current(), panel);
    EXPECT_EQ(panel->ContainerResult1->labelText(), QStringLiteral("Codepoints in Selection"));
    QPointer<CheckupPanel> alive(panel);
    tovtest::LowerLinksStandIn links;
    links.quitting = [] { return true; };
    panel->close();
    links.quitting = {};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(Alive::myCheckupPanel);
    EXPECT_EQ(forPlefs::pCheckupSplitterPos, 180);
}

TEST(CheckupPanelLayout, TheJapaneseLayoutAndTheCompositeBoxOnlyOnAClick) {
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    forPlefs::pCheckupCompositeOnUpdate = false;
    ALL = {{"1", "1", "PUA", "[\\x{E000}]"}, {"0", "0", "Mine", "x"}};
    auto* panel = new CheckupPanel(Installed<CheckupServices>::get());
    panel->show();
    ContainerSetting* pane = panel->ContainerSetting1;
    panel->resize(330, panel->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->CheckBoxComposite->width(), 132);
    EXPECT_EQ(pane->PushButtonUpdate->x(), 143);
    EXPECT_EQ(pane->PushButtonUpdate->geometry().right() + 1, 295);
    EXPECT_FALSE(pane->CheckBoxComposite->isChecked()); // the stored preference, set without a click
    EXPECT_FALSE(forPlefs::pCheckupCompositeOnUpdate);
    click(pane->CheckBoxComposite);
    EXPECT_TRUE(forPlefs::pCheckupCompositeOnUpdate);
    EXPECT_EQ(pane->ListBox1->rows()->count(), 2);
    EXPECT_EQ(pane->ListBox1->rows()->cells(1), (QStringList{"Mine", "", "0", "0"}));
    EXPECT_FALSE(pane->ListBox1->rows()->checkBox(1));
    delete panel;
    EXPECT_FALSE(Alive::myCheckupPanel);
}

// Built-in items are drawn in the text colour of the appearance, the user's in purple (pink in the
// dark appearance); a long line of code points starts at the label's left edge.
TEST(CheckupPanelLayout, UserItemsAreDrawnPurpleInEitherAppearance) {
    ALL = {{"1", "1", "PUA", "x"}, {"0", "1", "MMMMMMMM", "x"}};
    auto* panel = new CheckupPanel(Installed<CheckupServices>::get());
    panel->show();
    ListBoxGeneral* list = panel->ContainerSetting1->ListBox1;
    const auto count = [&](int row, const QColor& wanted) {
        const QImage image = list->viewport()->grab().toImage();
        const QRect cell = list->visualRect(list->rows()->index(row, 0));
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - wanted.red()) < 24 && std::abs(c.green() - wanted.green()) < 24 &&
                    std::abs(c.blue() - wanted.blue()) < 24)
                    ++n;
            }
        return n;
    };
    for (const bool dark : {false, true}) {
        tovtest::setDark(dark);
        const QColor purple = dark ? QColor(0xFF, 0x99, 0xFF) : QColor(0x80, 0x00, 0x80);
        EXPECT_GT(count(1, purple), 10) << dark;
        EXPECT_EQ(count(0, purple), 0) << dark;
    }
    tovtest::setDark(false);

    ContainerResult* results = panel->ContainerResult1;
    results->setLabelTokens({"0041"}, {}, false);
    EXPECT_TRUE(results->LabelCodepoint->alignment() & Qt::AlignHCenter);
    results->setLabelTokens(QStringList(60, QStringLiteral("0041")), {}, true);
    EXPECT_TRUE(results->LabelCodepoint->alignment() & Qt::AlignLeft);
    delete panel;
}

// A reset gives the code-point label its first text and nothing else: the colour it had stays
// and the label stays enabled; a run gives it its grey first look again.
TEST_F(CheckupPanelTest, TheResetChangesOnlyTheCodePointLabelsText) {
    Window1* doc = launchWith(u(u"A\u200B"));
    CheckupPanel* panel = showPanel();
    click(panel->ContainerSetting1->PushButtonUpdate);
    ContainerResult* results = panel->ContainerResult1;
    const QString grey = QStringLiteral("#6c6c6c");
    EXPECT_TRUE(results->LabelCodepoint->text().contains(grey));
    doc->myTextView->setSelectedRange(0, 2);
    panel->ShowCodepointInSelection({0, 1, "200B", u(u"\u200B"), QStringLiteral("ZeroWidthCharacters")});
    const QString text = results->palette().color(QPalette::WindowText).name();
    ASSERT_NE(text, grey);
    ASSERT_TRUE(results->LabelCodepoint->text().contains(text));

    panel->Initialize();
    EXPECT_EQ(results->labelText(), QStringLiteral("Codepoints in Selection"));
    EXPECT_TRUE(results->LabelCodepoint->isEnabled());
    EXPECT_TRUE(results->LabelCodepoint->text().contains(text));
    EXPECT_FALSE(results->LabelCodepoint->text().contains(grey));

    click(panel->ContainerSetting1->PushButtonUpdate);
    EXPECT_TRUE(results->LabelCodepoint->text().contains(grey));

    // A hit selected in the results, as the user selects it: the emptied list's lost selection
    // does not grey the label either, and the red mark goes with the old text.
    clickRow(panel->ContainerSetting1->ListBox1, 0);
    ASSERT_EQ(results->hitsModel()->rowCount(), 1);
    clickRow(results->Listbox1, 0);
    ASSERT_EQ(results->labelText(), QStringLiteral("200B"));
    ASSERT_TRUE(results->LabelCodepoint->text().contains(QStringLiteral("#ff0000")));
    ASSERT_TRUE(results->DeleteButton->isEnabled());
    panel->close(); // the close box: hidden and reset
    ASSERT_FALSE(panel->isVisible());
    EXPECT_EQ(showPanel(), panel);
    EXPECT_EQ(results->hitsModel()->rowCount(), 0);
    EXPECT_EQ(results->labelText(), QStringLiteral("Codepoints in Selection"));
    EXPECT_TRUE(results->LabelCodepoint->text().contains(text));
    EXPECT_FALSE(results->LabelCodepoint->text().contains(grey));
    EXPECT_FALSE(results->LabelCodepoint->text().contains(QStringLiteral("#ff0000")));
    EXPECT_TRUE(results->markedTokens().isEmpty());
    EXPECT_FALSE(results->DeleteButton->isEnabled());
}

namespace {

// The box the style leaves a heading's text, beside the sort arrow where the section shows one.
QRect headingBox(QHeaderView* header, int section) {
    QStyleOptionHeader option;
    option.initFrom(header);
    option.state |= QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.section = section;
    option.rect = QRect(0, 0, header->sectionSize(section), header->height());
    option.text = header->model()->headerData(section, Qt::Horizontal).toString();
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
        option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder
                                   ? QStyleOptionHeader::SortDown
                                   : QStyleOptionHeader::SortUp;
    return header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
}

} // namespace

// Sizes in points are pixels: the lists' rows and fonts as laid out, and every caption inside its
// box, in both languages.
TEST(CheckupPanelLayout, SizesInPointsAndCaptionsThatFitInBothLanguages) {
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        Localization::setInterfaceLanguage(QString::fromLatin1(language));
        ALL = {{"1", "1", "PUA", "[\\x{E000}]"}, {"0", "0", "Mine_item_g", "x"}};
        auto* panel = new CheckupPanel(Installed<CheckupServices>::get());
        panel->show();
        QCoreApplication::processEvents();

        ContainerSetting* settings = panel->ContainerSetting1;
        EXPECT_EQ(tovtest::rowHeight(settings->ListBox1), 18);
        QLabel* title = settings->LabelWindowName;
        EXPECT_EQ(title->font().pixelSize(), 12);
        EXPECT_LE(tovtest::advance(title, title->text()), title->contentsRect().width());
        EXPECT_LE(tovtest::lineHeight(title->font(), title->text()), title->height());
        EXPECT_LE(title->geometry().bottom(), settings->height() - 1);

        ContainerResult* results = panel->ContainerResult1;
        QTableView* table = results->Listbox1;
        EXPECT_EQ(table->font().pixelSize(), 10);
        EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 20);
        QHeaderView* header = table->horizontalHeader();
        for (int section = 0; section < 2; ++section) {
            const QString heading = table->model()->headerData(section, Qt::Horizontal).toString();
            EXPECT_LE(tovtest::advance(header, heading), headingBox(header, section).width())
                << heading.toStdString();
        }
        EXPECT_EQ(results->LabelCodepoint->font().pixelSize(), 13);
        EXPECT_LE(tovtest::lineHeight(results->LabelCodepoint->font(), results->labelText()),
                  results->LabelCodepoint->height());
        delete panel;
    }
}

// The items' names take the list's width but for what the counts need: none before a run, and
// after one the width of the widest count, shown whole. At the panel's first width (330) the longest
// shipped name in English is wider than the list; a panel just wide enough for the names and the
// counts shows every name whole, in either language.
TEST_F(CheckupPanelTest, TheItemsNamesTakeTheRoomTheCountsDoNotNeed) {
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        Localization::setInterfaceLanguage(QString::fromLatin1(language));
        QFile::remove(getCheckupFile());
        ASSERT_TRUE(QFile::copy(getDefaultCheckupFile(), getCheckupFile())); // read by the launch
        // A control character, twelve zero-width spaces and a private-use character.
        Window1* doc = launchWith(QStringLiteral(u"a\u0001b") + QString(12, QChar(0x200B)) + QChar(0xE000));
        CheckupPanel* panel = showPanel();
        ListBoxGeneral* list = panel->ContainerSetting1->ListBox1;
        ASSERT_EQ(list->rows()->count(), 8);
        const auto needed = [&](int row, int column) {
            return list->sizeHintForIndex(list->model()->index(row, column)).width();
        };
        const auto shown = [&](int row, int column) {
            return list->visualRect(list->model()->index(row, column)).width();
        };
        for (const bool run : {false, true}) {
            SCOPED_TRACE(run ? "after a run" : "before a run");
            if (run) click(panel->ContainerSetting1->PushButtonUpdate);
            QCoreApplication::processEvents();
            int names = 0;
            int counts = 0;
            for (int row = 0; row < list->rows()->count(); ++row) {
                names = std::max(names, needed(row, 0));
                if (!list->rows()->cell(row, 1).isEmpty()) counts = std::max(counts, needed(row, 1));
            }
            EXPECT_EQ(list->rows()->cell(7, 1), run ? QStringLiteral("12") : QString());
            panel->resize(panel->width() + names + counts - list->viewport()->width(), panel->height());
            QCoreApplication::processEvents();
            for (int row = 0; row < list->rows()->count(); ++row) {
                const QString name = list->rows()->cell(row, 0);
                EXPECT_GE(shown(row, 0), needed(row, 0)) << name.toStdString() << " is cut";
                if (!list->rows()->cell(row, 1).isEmpty()) {
                    EXPECT_GE(shown(row, 1), needed(row, 1))
                        << "the count of " << name.toStdString() << " is cut";
                }
            }
        }
        // The widest count goes (its item unticked): the column narrows to the widest left.
        const int widest = list->header()->sectionSize(1);
        tovtest::clickCheckBox(list, 7);
        ASSERT_EQ(list->rows()->cell(7, 1), QString());
        EXPECT_LT(list->header()->sectionSize(1), widest);
        for (int row = 0; row < list->rows()->count(); ++row)
            if (!list->rows()->cell(row, 1).isEmpty()) {
                EXPECT_GE(shown(row, 1), needed(row, 1))
                    << "the count of " << list->rows()->cell(row, 0).toStdString() << " is cut";
            }
        delete panel;
        doc->closeWithoutAsking();
    }
    Localization::setInterfaceLanguage(QString());
}
