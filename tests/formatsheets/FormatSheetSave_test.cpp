// The row editor's Save into each of its four targets and the files that follow (Formatting.xml
// untouched until the panel saves its set, Stock.xml written at once), the stops that leave it
// open, two editors open at once, Exam with PCRE and the real perl, and the find panel's gear
// items that open it.
#include "FormatSheetFixture.h"

#include "controls/ui/ManagingSheet.h"
#include "controls/ui/SettingButton.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "shared/ui/NamingSheet.h"
#include "text/Installed.h"

#include <QMenu>

using namespace sheettest;

namespace {

QStringList stockFileItems() {
    Stock::ReadStockFile(tovtest::installedAlerts());
    QStringList out;
    for (const Formatting::RowClass& item : std::as_const(Stock::ALL))
        out << item.kind + u'|' + item.name + u'|' + item.find + u'|' + item.replace + u'|' + item.caseless +
                   u'|' + item.note + u'|' + item.use;
    return out;
}

} // namespace

// Target 1 writes the opened row in place, keeps its tick and use, and marks the set changed;
// no file is written until the panel's own Save.
TEST_F(RowEditor, SaveIntoTheFormattingPanelsRow) {
    EXPECT_TRUE(format->isSame);
    FormatSheet* s = onFormatRow(kLiteral);
    QPointer<FormatSheet> guard = s;
    typeName(s, QStringLiteral("new\tname"));
    QTest::mouseClick(s->CheckRegEx, Qt::LeftButton, {}, QPoint(4, 10));
    s->PushButtonSave_Action();
    EXPECT_FALSE(isOpen(guard));
    EXPECT_EQ(cells(format->Listbox1, kLiteral),
              (QStringList{"newname", "RegEx: PCRE", "newname", "a", "b", "1", "note 1", "0"}));
    EXPECT_FALSE(formatRows()->checkBox(kLiteral));
    EXPECT_FALSE(format->isSame);
    EXPECT_EQ(formatRows()->count(), 5);
    EXPECT_EQ(tovtest::readFile(Formatting::getFormattingFile()), formattingBytes);
    EXPECT_EQ(Alive::myFormatSheet, nullptr);
}

// Kinds change as the editor writes them: a conversion becomes a literal row, a UserSet row loses
// its set id, a Perl row keeps its hidden replace text; an unnamed row shows its kind's caption.
TEST_F(RowEditor, SaveRewritesOtherKinds) {
    const struct {
        int row;
        const char* find; // typed into the find area first, when given
        QStringList expected;
    } cases[] = {
        {kBuiltIn, "f", {"Find & Replace", "non-RegEx", "", "f", "", "1", "", "1"}},
        {kUserSet, "g", {"Find & Replace", "non-RegEx", "", "g", "", "0", "", "1"}},
        {kPerl, nullptr, {"RegEx: Perl", "RegEx: Perl", "", "s/a/b/g", "kept", "1", "note 3", "1"}},
        {kPcre, nullptr, {"RegEx\u3000PCRE", "RegEx: PCRE", "", "x+", "y", "0", "note 2", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        FormatSheet* s = onFormatRow(c.row);
        if (c.find) s->findTextArea->setString(QString::fromUtf8(c.find));
        // A name of removed characters alone enables Save and is saved as no name.
        s->NameTextField->setText(QStringLiteral("\n\u2028"));
        ASSERT_TRUE(s->PushButtonSave->isEnabled());
        s->PushButtonSave_Action();
        EXPECT_EQ(cells(format->Listbox1, c.row), c.expected);
    }
}

// Target 4 appends a ticked, selected row with use "1" to the formatting panel's list; no file.
TEST_F(RowEditor, SaveANewRowIntoTheFormattingSet) {
    findPanel(QStringLiteral("from"), QStringLiteral("to"), true, true);
    FormatSheet* s = onFindPanel(4);
    typeName(s, QStringLiteral("added"));
    s->PushButtonSave_Action();
    ASSERT_EQ(formatRows()->count(), 6);
    EXPECT_EQ(cells(format->Listbox1, 5),
              (QStringList{"added", "RegEx: PCRE", "added", "from", "to", "1", "", "1"}));
    EXPECT_TRUE(formatRows()->checkBox(5));
    EXPECT_EQ(format->Listbox1->selectedRow(), 5);
    EXPECT_FALSE(format->isSame);
    EXPECT_EQ(tovtest::readFile(Formatting::getFormattingFile()), formattingBytes);
    // The find panel is left as it was.
    EXPECT_EQ(find->findTextArea->string(), QStringLiteral("from"));
}

// Target 2 writes the stock item in place with use "1" and Stock.xml at once.
TEST_F(RowEditor, SaveIntoTheStockItem) {
    stockRows()->setCell(1, 7, QStringLiteral("0"));
    FormatSheet* s = onStockRow(1);
    typeName(s, QStringLiteral("S2 edited"));
    s->PushButtonSave_Action();
    EXPECT_EQ(cells(stock->Listbox1, 1),
              (QStringList{"S2 edited", "RegEx: Perl", "S2 edited", "tr/a/b/", "", "0", "sn", "1"}));
    EXPECT_EQ(stockFileItems(), (QStringList{"non-RegEx|S1|s|t|0||1", "RegEx: Perl|S2 edited|tr/a/b/||0|sn|1",
                                             "RegEx: PCRE|S3|q|w|1||1"}));
}

// Target 3 shows the stock window (made when it does not exist), appends and selects the new item
// and writes Stock.xml.
TEST_F(RowEditor, SaveANewStockItemShowsTheStockWindow) {
    for (bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "hidden stock window" : "no stock window");
        if (exists) {
            stock->hide();
        } else {
            delete stock.data();
            deleteLaterNow();
            ASSERT_FALSE(Alive::myStockPanel);
        }
        findPanel(QStringLiteral("a\tb"), QStringLiteral("c\nd"), false, true);
        FormatSheet* s = onFindPanel(3);
        typeName(s, exists ? QStringLiteral("one") : QStringLiteral("two"));
        s->PushButtonSave_Action();
        stock = qobject_cast<StockPanel*>(Alive::myStockPanel.data());
        ASSERT_TRUE(stock);
        EXPECT_TRUE(stock->isVisible());
        const int last = stockRows()->count() - 1;
        EXPECT_EQ(stock->Listbox1->selectedRow(), last);
        EXPECT_EQ(cells(stock->Listbox1, last).mid(1),
                  (QStringList{"non-RegEx", exists ? "one" : "two", "a\tb", "c\nd", "1", "", "1"}));
        EXPECT_EQ(stockFileItems().last(),
                  QStringLiteral("non-RegEx|%1|a\tb|c\nd|1||1").arg(exists ? "one" : "two"));
    }
    EXPECT_EQ(stockFileItems().size(), 5);
}

// Save stops, the sheet open and its name cleaned, when there is no row to write: an unknown code,
// a list without a selected row, or a formatting panel gone before Save.
TEST_F(RowEditor, SaveStopsWithoutARowToWrite) {
    findPanel(QStringLiteral("f"), QString(), false, false);
    QPointer<FormatSheet> unknown = onFindPanel(9);
    unknown->findTextArea->setString(QStringLiteral("f"));
    typeName(unknown, QStringLiteral("x\ty"));
    unknown->PushButtonSave_Action();
    EXPECT_TRUE(isOpen(unknown));
    EXPECT_EQ(unknown->NameTextField->text(), QStringLiteral("xy"));
    unknown->PushButtonCancel_Action();

    format->Listbox1->setSelectedRow(-1);
    QPointer<FormatSheet> unselected = keep(Installed<FormatPanelServices>::get().showRowEditor(format));
    unselected->findTextArea->setString(QStringLiteral("f"));
    typeName(unselected, QStringLiteral("n"));
    unselected->PushButtonSave_Action();
    EXPECT_TRUE(isOpen(unselected));
    unselected->PushButtonCancel_Action();

    QPointer<FormatSheet> orphan = onFindPanel(4);
    typeName(orphan, QStringLiteral("n"));
    quitting = true;
    delete format.data();
    orphan->PushButtonSave_Action();
    EXPECT_TRUE(isOpen(orphan));
    EXPECT_EQ(stockRows()->count(), 3);
}

// Two row editors open at once, one on the formatting panel and one on the stock window, each
// save into their own list.
TEST_F(RowEditor, TwoEditorsSaveIntoTheirOwnLists) {
    FormatSheet* onFormat = onFormatRow(kPcre);
    FormatSheet* onStock = onStockRow(2);
    EXPECT_EQ(onFormat->target(), 1);
    EXPECT_EQ(onStock->target(), 2);
    typeName(onFormat, QStringLiteral("format edit"));
    typeName(onStock, QStringLiteral("stock edit"));
    onFormat->PushButtonSave_Action();
    EXPECT_EQ(formatRows()->cell(kPcre, 2), QStringLiteral("format edit"));
    EXPECT_EQ(stockRows()->cell(2, 2), QStringLiteral("S3"));
    EXPECT_EQ(tovtest::readFile(Stock::getStocktFile()), stockBytes);
    onStock->PushButtonSave_Action();
    EXPECT_EQ(stockRows()->cell(2, 2), QStringLiteral("stock edit"));
    EXPECT_EQ(formatRows()->cell(kPcre, 2), QStringLiteral("format edit"));
    EXPECT_EQ(formatRows()->count(), 5);
    EXPECT_EQ(stockFileItems().at(2), QStringLiteral("RegEx: PCRE|stock edit|q|w|1||1"));
}

// Exam: PCRE with case never ignored, and the real perl -c, each verdict in an alert on the sheet.
TEST_F(RowEditor, ExamShowsTheVerdict) {
    const struct {
        int row; // kPcre or kPerl
        const char* code;
        const char* starts;
    } cases[] = {
        {kPcre, "(", "syntax error\n"},
        {kPcre, "a+", "syntax OK"},
        {kPcre, "", "syntax OK"},
        {kPerl, "", "syntax OK"},
        {kPerl, "s/a/b/g; tr/x/y/", "syntax OK"},
        {kPerl, "s/(/x/", "Unmatched ( in regex"},
        {kPerl, "my $x = ;", "syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        FormatSheet* s = onFormatRow(c.row);
        s->CheckIgnoreCase->setChecked(true); // makes no difference to the check
        s->findTextArea->setString(QString::fromUtf8(c.code));
        alerts.alerts.clear();
        QTest::mouseClick(s->PushButtonExam, Qt::LeftButton);
        ASSERT_EQ(alerts.alerts.size(), 1);
        const Other::AlertRequest& a = alerts.alerts.first();
        EXPECT_TRUE(a.message.startsWith(QString::fromUtf8(c.starts))) << qPrintable(a.message);
        EXPECT_FALSE(a.message.contains(QStringLiteral("-e "))) << qPrintable(a.message);
        EXPECT_TRUE(a.explanation.isEmpty());
        EXPECT_EQ(a.icon, Other::AlertIcon::None);
        EXPECT_EQ(a.parent, s);
        EXPECT_TRUE(s->isVisible());
        s->PushButtonCancel_Action();
    }
}

// A check that outruns its time-out ends there: perl is stopped before its BEGIN block is over
// (which would give "syntax OK"), and the sheet goes on.
TEST_F(RowEditor, ExamTimeOutEndsTheCheck) {
    Other::setPerlCheckTimeoutMs(300);
    FormatSheet* s = onFormatRow(kPerl);
    s->findTextArea->setString(QStringLiteral("BEGIN { sleep 20 }"));
    QTest::mouseClick(s->PushButtonExam, Qt::LeftButton);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_NE(alerts.alerts.first().message, QStringLiteral("syntax OK"));
    EXPECT_TRUE(s->isVisible());
}

// The find panel's two gear items are enabled with find text and open the row editor on the find
// panel for a new row of the formatting set (4) or a new stock item (3).
TEST_F(RowEditor, FindPanelGearItemsOpenTheEditor) {
    findPanel(QString(), QString(), false, false);
    QMenu* menu = find->buildSettingMenu(find);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Add to \u201CA\u201D"));
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    EXPECT_FALSE(menu->actions().at(2)->isEnabled());
    delete menu;

    findPanel(QStringLiteral("pat"), QStringLiteral("rep"), true, false);
    const struct {
        int item;
        qint64 target;
    } cases[] = {{0, 4}, {2, 3}};
    for (const auto& c : cases) {
        int index = c.item;
        links.menu = [&index](QMenu* m, const QPoint&) -> QAction* {
            QAction* item = m->actions().at(index);
            return item->isEnabled() ? item : nullptr;
        };
        QTest::mouseClick(find->SettingButton1, Qt::LeftButton);
        links.menu = {};
        auto* s = qobject_cast<FormatSheet*>(Alive::myFormatSheet.data());
        ASSERT_TRUE(s);
        sheets.append(s);
        EXPECT_EQ(s->target(), c.target);
        EXPECT_EQ(s->parentWidget(), find.data());
        EXPECT_EQ(s->findTextArea->string(), QStringLiteral("pat"));
        EXPECT_EQ(s->replaceTextArea->string(), QStringLiteral("rep"));
        EXPECT_TRUE(s->CheckRegEx->isChecked());
        s->PushButtonCancel_Action();
    }
}

// While a naming or managing sheet is open on the formatting panel, the sheet owns the panel's
// list: the find panel's "Add to …" is disabled, and a row editor opened from it earlier keeps its
// row until the sheet has closed. Once the sheet is gone both add to the list again.
TEST_F(RowEditor, NothingAddsToTheListWhileASetSheetIsOpen) {
    findPanel(QStringLiteral("from"), QStringLiteral("to"), false, false);
    FormatSheet* editor = onFindPanel(4);
    QPointer<FormatSheet> guard = editor;
    typeName(editor, QStringLiteral("added"));
    const auto addItemEnabled = [this] {
        QMenu* menu = find->buildSettingMenu(find);
        const bool enabled = menu->actions().at(0)->isEnabled();
        delete menu;
        return enabled;
    };
    const struct {
        int mode; // the naming sheet's mode, or -1 for the managing sheet
        QPointer<PanelWindow>* alive;
    } cases[] = {{0, &Alive::myFormatNameSheet}, {1, &Alive::myFormatNameSheet},
                 {2, &Alive::myFormatNameSheet}, {-1, &Alive::myFormatManageSheet}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        if (c.mode >= 0) {
            Installed<FormatPanelServices>::get().showNameSheet(format, c.mode, {});
        } else {
            Installed<FormatPanelServices>::get().showManageSheet(format, {});
        }
        ASSERT_TRUE(*c.alive);
        EXPECT_TRUE(format->hasSheetOpen());
        EXPECT_FALSE(addItemEnabled());
        // The item chosen from a menu built before the sheet opened adds nothing either.
        links.menu = [](QMenu* m, const QPoint&) { return m->actions().at(0); };
        QTest::mouseClick(find->SettingButton1, Qt::LeftButton);
        links.menu = {};
        EXPECT_EQ(Alive::myFormatSheet.data(), editor);
        editor->PushButtonSave_Action();
        EXPECT_TRUE(isOpen(guard));
        EXPECT_EQ(formatRows()->count(), 5);
        EXPECT_TRUE(format->isSame);

        QPushButton* cancel = c.mode >= 0 ? static_cast<NamingSheet*>(c.alive->data())->CancelButton
                                          : static_cast<ManagingSheet*>(c.alive->data())->CancelButton;
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_FALSE(format->hasSheetOpen());
        EXPECT_TRUE(addItemEnabled());
    }
    editor->PushButtonSave_Action();
    EXPECT_FALSE(isOpen(guard));
    EXPECT_EQ(formatRows()->count(), 6);
    EXPECT_FALSE(format->isSame);
}
