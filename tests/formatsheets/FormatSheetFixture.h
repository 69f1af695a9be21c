// The row editor's test desk: a formatting panel on a set of five rows of different kinds, a stock
// window on three items and the find panel, all real windows offscreen with Formatting.xml and
// Stock.xml under the test's HOME, and the row editor linked to them as the program links it.
#pragma once

#include "LowerLinksStandIn.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ListRows.h"
#include "controls/ui/ListBoxQB.h"
#include "controls/ui/SuperTextArea.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "find/Stock.h"
#include "find/ui/FindLinks.h"
#include "find/ui/FindPanel.h"
#include "find/ui/FindServices.h"
#include "find/ui/StockPanel.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatsheets/ui/FormatSheet.h"
#include "formatting/FormattingFile.h"
#include "shared/CheckRegExPerl.h"
#include "shared/Localization.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "text/Installed.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace sheettest {

inline Formatting::RowClass row(const char* kind, const char* name, const char* find, const char* replace,
                                const char* caseless = "0", const char* note = "", const char* use = "1") {
    Formatting::RowClass r;
    r.kind = QString::fromUtf8(kind);
    r.name = QString::fromUtf8(name);
    r.find = QString::fromUtf8(find);
    r.replace = QString::fromUtf8(replace);
    r.caseless = QString::fromUtf8(caseless);
    r.note = QString::fromUtf8(note);
    r.use = QString::fromUtf8(use);
    return r;
}

inline const char kSetId[] = "2020-01-01 00:00:01";
inline const char kOtherId[] = "2020-01-01 00:00:02";

// Rows of the formatting panel's set "A", by index.
enum FormatRow { kLiteral = 0, kPcre = 1, kPerl = 2, kUserSet = 3, kBuiltIn = 4 };

inline void deleteLaterNow() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class RowEditor : public ::testing::Test {
protected:
    void SetUp() override {
        Localization::setInterfaceLanguage(QStringLiteral("en"));
        auto a = std::make_shared<Formatting::SetClass>();
        a->setname = QStringLiteral("A");
        a->id = QString::fromLatin1(kSetId);
        a->arrRow = {row("non-RegEx", "lit", "a", "b", "1", "note 1", "0"),
                     row("regex: pcre", "pc", "x+", "y", "0", "note 2"),
                     row("RegEx: Perl", "pl", "s/a/b/g", "kept", "1", "note 3"),
                     row("UserSet", "", "", "", "0", kOtherId), row("BOL: DelWhite", "", "", "", "1", "")};
        auto b = std::make_shared<Formatting::SetClass>();
        b->setname = QStringLiteral("B");
        b->id = QString::fromLatin1(kOtherId);
        Formatting::ALL = {a, b};
        ASSERT_TRUE(Formatting::SaveFormattingXML(tovtest::installedAlerts()));
        Formatting::ALL.clear();
        ASSERT_TRUE(
            Stock::saveStockList(tovtest::installedAlerts(),
                                 {Stock::cellsOfItem(row("non-RegEx", "S1", "s", "t")),
                                  Stock::cellsOfItem(row("RegEx: Perl", "S2", "tr/a/b/", "", "0", "sn")),
                                  Stock::cellsOfItem(row("RegEx: PCRE", "S3", "q", "w", "1"))}));
        forPlefs::pFormatSheetWidth = 0;
        forPlefs::pFormatSheetHeight = 0;
        links.quitting = [this] { return quitting; };
        format = new FormatPanel(links, links);
        format->show();
        stock = new StockPanel(links);
        stock->show();
        formattingBytes = tovtest::readFile(Formatting::getFormattingFile());
        stockBytes = tovtest::readFile(Stock::getStocktFile());
    }
    void TearDown() override {
        quitting = true;
        for (QPointer<FormatSheet> sheet : sheets)
            if (sheet) delete sheet.data();
        if (find) delete find.data();
        if (stock) delete stock.data();
        if (format) delete format.data();
        deleteLaterNow();
        Other::setPerlCheckTimeoutMs(30000);
        Localization::setInterfaceLanguage(QStringLiteral("en"));
    }

    // The row editor over the formatting panel on row `r` (target 1), as the kind menu opens it.
    FormatSheet* onFormatRow(int r) {
        format->Listbox1->setSelectedRow(r);
        return keep(Installed<FormatPanelServices>::get().showRowEditor(format));
    }
    // The row editor over the stock window on item `r` (target 2).
    FormatSheet* onStockRow(int r) {
        stock->Listbox1->setSelectedRow(r);
        return keep(Installed<FindServices>::get().showRowEditorOnStock(stock));
    }
    // The find panel with these fields and ticks.
    FindPanel* findPanel(const QString& findText, const QString& replaceText, bool regEx, bool ignoreCase) {
        if (!find) {
            Installed<PanelServices>::get().showFindPanel();
            find = FindPanel::existing();
        }
        find->findTextArea->setString(findText);
        find->replaceTextArea->setString(replaceText);
        find->CheckRegEx->setChecked(regEx);
        find->CheckIgnoreCase->setChecked(ignoreCase);
        return find;
    }
    // The row editor over the find panel for target 3 or 4.
    FormatSheet* onFindPanel(qint64 target) {
        return keep(Installed<FindServices>::get().showRowEditorOnFindPanel(find, target));
    }
    FormatSheet* keep(QWidget* widget) {
        auto* sheet = qobject_cast<FormatSheet*>(widget);
        EXPECT_TRUE(sheet);
        sheets.append(sheet);
        return sheet;
    }

    // Makes the sheet the active window, as a click on it does.
    static void activate(FormatSheet* sheet) {
        sheet->activateWindow();
        ASSERT_TRUE(tovtest::waitUntil([sheet] { return QApplication::activeWindow() == sheet; },
                                       tovtest::kPatientMs));
    }
    static bool isOpen(const QPointer<FormatSheet>& sheet) { return sheet && sheet->isVisible(); }

    static QStringList cells(ListBoxQB* list, int r) { return list->rows()->cells(r); }
    ListRows* formatRows() const { return format->Listbox1->rows(); }
    ListRows* stockRows() const { return stock->Listbox1->rows(); }

    static void typeName(FormatSheet* sheet, const QString& text) {
        sheet->NameTextField->setFocus();
        sheet->NameTextField->selectAll();
        QTest::keyClicks(sheet->NameTextField, text);
    }

    bool quitting = false;
    // The menus' choices and the modifier keys are the test's.
    tovtest::LowerLinksStandIn links;
    QPointer<FormatPanel> format;
    QPointer<StockPanel> stock;
    QPointer<FindPanel> find;
    QList<QPointer<FormatSheet>> sheets;
    QByteArray formattingBytes;
    QByteArray stockBytes;
    tovtest::RecordingAlertSink alerts{Other::AlertButton::Action};
};

} // namespace sheettest
