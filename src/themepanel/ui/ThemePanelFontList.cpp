// The theme panel's font list: every font, or those a search finds, with the current font's row
// selected; choosing a row takes its font into the working copy.
#include "themepanel/ui/ThemePanel.h"

#include "controls/ListRows.h"
#include "controls/ui/ListBoxGeneral.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "text/NSFont.h"
#include "themepanel/FontMenu.h"
#include "themepanel/ThemePanelRules.h"
#include "themepanel/ui/ThemeReadFontsSheet.h"
#include "themes/Theme.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

QString ThemePanel::fontOfRow(int row) const {
    if (row < 0 || row >= rowFonts_.size()) return {};
    const int i = rowFonts_[row];
    const QList<FontMenu::FontEntry>& fonts = FontMenu::fonts();
    return i >= 0 && i < fonts.size() ? fonts[i].postScriptName : QString();
}

void ThemePanel::addFontRow(int cacheIndex) {
    Listbox1->rows()->addRow({FontMenu::fonts()[cacheIndex].displayName});
    rowFonts_.append(cacheIndex);
}

void ThemePanel::makeFontList() {
    Listbox1->rows()->clear();
    rowFonts_.clear();
    if (FontMenu::fonts().isEmpty()) {
        auto* sheet = new ThemeReadFontsSheet(this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->showNow();
        FontMenu::getAllFont(fontFill_);
        sheet->close();
    }
    for (int i = 0; i < FontMenu::fonts().size(); ++i)
        addFontRow(i);
    selectFontList();
    Listbox1->setFocus();
}

void ThemePanel::SearchFont(const QString& text) {
    Listbox1->rows()->clear();
    rowFonts_.clear();
    const QList<FontMenu::FontEntry>& fonts = FontMenu::fonts();
    for (int i = 0; i < fonts.size(); ++i)
        if (ThemePanelRules::IsInStrFast(fonts[i].displayName, text) ||
            ThemePanelRules::IsInStrFast(fonts[i].postScriptName, text))
            addFontRow(i);
    selectFontList();
    Listbox1->setFocus();
}

void ThemePanel::selectFontList() {
    // Showing the current font selects its row without taking it into the working copy: a theme
    // whose font is drawn by a stand-in keeps the name it gives.
    const QSignalBlocker block(Listbox1->selectionModel());
    Listbox1->selectionModel()->clearSelection();
    Listbox1->viewport()->update();
    QFont font;
    const QuimbrelTextView* view = Shell::w ? Shell::w->myTextView : nullptr;
    if (view && view->drawing().hasFont())
        font = view->appearance().myFont;
    else if (sc)
        font = NSFont::getNSFont(sc->FontName, sc->FontSize);
    else
        return;
    const QString name = FontMenu::displayNameOf(NSFont::postScriptName(font));
    if (name.isEmpty()) return;
    ListRows* rows = Listbox1->rows();
    for (int row = 0; row < rows->count(); ++row) {
        if (rows->cell(row, 0).compare(name, Qt::CaseInsensitive) != 0) continue;
        const QModelIndex index = rows->index(row, 0);
        Listbox1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
        showAsFourthVisibleRow(row);
        Listbox1->setFocus();
        return;
    }
}

void ThemePanel::showAsFourthVisibleRow(int row) {
    const QModelIndex top = Listbox1->rows()->index(std::max(0, row - 3), 0);
    Listbox1->scrollTo(top, QAbstractItemView::PositionAtTop);
    // Near the end of the list scrolling stops at its last row, and the found row would sit lower
    // down (a search leaves short lists): the list scrolls on into the blank below its last row.
    QScrollBar* bar = Listbox1->verticalScrollBar();
    const int wanted = Listbox1->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                           ? top.row()
                           : bar->value() + Listbox1->visualRect(top).top();
    if (bar->value() >= wanted) return;
    bar->setMaximum(wanted);
    bar->setValue(wanted);
}

void ThemePanel::Listbox1_Change() {
    const int row = Listbox1->selectedRow();
    if (row < 0 || !sc) return;
    const QString postScriptName = fontOfRow(row);
    if (postScriptName.isEmpty()) return;
    sc->FontName = postScriptName;
    setFontInfo(NSFont::getNSFont(sc->FontName, sc->FontSize));
    CommonValueChanged();
}

void ThemePanel::ControlFontSearch_Action() {
    SearchFont(ControlFontSearch->text());
}
