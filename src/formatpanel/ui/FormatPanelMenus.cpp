// The formatting panel's two menus built in code: the kind menu of a double-clicked row and the
// gear menu of commands on sets and rows.
#include "controls/ListRows.h"
#include "controls/RowListColumns.h"
#include "controls/ui/AltHeldItems.h"
#include "controls/ui/ListBoxQB.h"
#include "controls/ui/SettingButton.h"
#include "document/ui/Shell.h"
#include "formatpanel/FormatPanelRows.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatting/FormattingFile.h"
#include "formatting/OldUserSet.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/ui/WindowSystemServices.h"

#include <QMenu>
#include <QScrollBar>

namespace {

namespace C = RowListColumns;

// What the naming sheet does.
constexpr int kNameSaveAs = 0;
constexpr int kNameRename = 1;
constexpr int kNameNew = 2;

// Menu texts are shown as they are: an "&" is no mnemonic.
QString shown(const QString& text) {
    // Doubles each ampersand so QMenu shows it literally: "Find & Replace" becomes "Find &&
    // Replace", which the menu draws as "Find & Replace".
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The tag goes into the action's data, which the callers read back from the chosen action to
// decide what to do: an int names a command or a kind, a QStringList names a set, and an empty
// QVariant marks an item that does nothing.
QAction* addItem(QMenu* menu, const QString& text, const QVariant& tag, bool enabled = true) {
    QAction* action = menu->addAction(shown(text));
    action->setData(tag);
    action->setEnabled(enabled);
    return action;
}

// Kind items carry their int tag, which FormatPanelRows::kindOfTag turns back into a kind string
// once the item is chosen.
QAction* addKind(QMenu* menu, const QString& text, int tag) {
    return addItem(menu, text, tag);
}

// Uses the same localized name that the double-click handler writes into a row's caption, so the
// item reads like the row it produces.
QString captionOf(int tag) {
    return Formatting::getLocalizedNameFromKind(QString::fromLatin1(FormatPanelRows::kindOfTag(tag)));
}

} // namespace

// CFS is a QPointer, so it reads null once the editor has been destroyed.
void FormatPanel::openRowEditor() {
    CFS = services_.showRowEditor(this);
}

// Tag 1 opens the row editor instead of setting a kind; every other int tag is a kind tag. The
// menu is parented to `parent`, and Listbox1_DoubleClick deletes it with deleteLater after the
// choice.
QMenu* FormatPanel::buildKindMenu(QWidget* parent) {
    namespace L = Localized;
    auto* menu = new QMenu(parent);
    addItem(menu, L::kFindAndReplaceMenu(), 1);
    menu->addSeparator();
    addKind(menu, captionOf(23), 23);
    QMenu* sub = menu->addMenu(shown(L::kBeginningOfLine()));
    addKind(sub, L::kDeleteWhitespaces(), 3);
    addKind(sub, L::kReplaceWhitespacesToFullOne(), 4);
    sub = menu->addMenu(shown(L::kEndOfLine()));
    addKind(sub, L::kDeleteWhitespaces(), 5);
    sub = menu->addMenu(shown(L::kKatakana()));
    addKind(sub, L::kReplaceAllToFull(), 6);
    sub = menu->addMenu(shown(L::kBracket()));
    addKind(sub, L::kReplaceAllToFull(), 8);
    addKind(sub, L::kReplaceAllToProportional(), 9);
    sub->addSeparator();
    addKind(sub, L::kDeleteWhitespacesFrontAndBackTheFullBracket(), 10);
    sub = menu->addMenu(shown(L::kPunctuation()));
    addKind(sub, L::kResolveVerticalPunctuation(), 31);
    sub = menu->addMenu(shown(L::kAlphabet()));
    addKind(sub, L::kReplaceAllToProportional(), 11);
    addKind(sub, L::kReplaceAllToFull(), 12);
    sub->addSeparator();
    QMenu* upTo = sub->addMenu(shown(L::kReplaceUpXWithFull()));
    const QString chars[] = {L::k1Char(),  L::k2Chars(), L::k3Chars(),
                             L::k4Chars(), L::k5Chars(), L::k6Chars()};
    // Tags run from 13 to 18: i = 0 gives 13 for one character, and i = 5 gives 18 for six.
    for (int i = 0; i < 6; ++i)
        addKind(upTo, chars[i], 13 + i);
    sub = menu->addMenu(shown(L::kDigit()));
    addKind(sub, L::kReplaceAllToProportional(), 19);
    addKind(sub, L::kReplaceAllToFull(), 20);
    sub->addSeparator();
    addKind(sub, L::kReplaceOnly1DigitFull(), 21);
    addKind(sub, L::kReplaceOnly2DigitProp(), 22);
    sub = menu->addMenu(shown(L::kBetweenFullAndProp()));
    addKind(sub, L::kDeleteSpaces(), 24);
    sub = menu->addMenu(shown(L::kIdeograph()));
    addKind(sub, L::kResolveCJKRadicalAndKangxiRadical(), 26);
    // The variation-sequence conversions are offered only while Alt is held.
    const QList<QAction*> withAlt = {sub->addSeparator(),
                                     addKind(sub, L::kCJKCompatibilityIdeographToSVSIdeograph(), 27),
                                     addKind(sub, L::kSVSIdeographToCJKCompatibilityIdeograph(), 28),
                                     sub->addSeparator(),
                                     addKind(sub, L::kCJKCompatibilityIdeographToAdobeIVS(), 29),
                                     addKind(sub, L::kAdobeIVSToCJKCompatibilityIdeograph(), 30)};
    addKind(menu, captionOf(25), 25);
    addKind(menu, captionOf(2), 2);
    menu->addSeparator();

    // The other sets, except the current one and those that run sets themselves.
    QMenu* userSets = menu->addMenu(shown(L::kUserSet()));
    // With fewer than two stored sets, the submenu is disabled rather than filled.
    if (Formatting::ALL.size() < 2)
        userSets->setEnabled(false);
    else
        addUserSets(userSets);
    // The Alt-only items are handed to AltHeldItems together with a test that reads the current
    // keyboard modifiers.
    AltHeldItems::install(menu, withAlt, [] { return bool(Shell::keyboardModifiers() & Qt::AltModifier); });
    return menu;
}

void FormatPanel::addUserSets(QMenu* userSets) {
    // The selected set's id. When it is empty, no set is treated as current.
    const QString currentId = Formatting::getSetClassID(PopupFormSet->currentIndex());
    for (qsizetype i = 0; i < Formatting::ALL.size(); ++i) {
        const Formatting::SetPtr& set = Formatting::ALL.at(i);
        // Null entries are skipped, but i still counts them, so IsHaveUserset receives the stored
        // index.
        if (!set) continue;
        const bool current = !currentId.isEmpty() && set->id.compare(currentId, Qt::CaseInsensitive) == 0;
        // The current set and sets that run other sets are listed greyed, with a prefix and no
        // tag. This test comes before the separator test, so a "-" set that matches it shows as a
        // greyed item, not as a separator.
        if (current || IsHaveUserset(i))
            addItem(userSets, QStringLiteral("\uFF65") + set->setname, QVariant(), false);
        else if (set->setname == QLatin1String("-"))
            userSets->addSeparator();
        else
            addItem(userSets, set->setname, QStringList{set->setname, set->id});
    }
}

void FormatPanel::Listbox1_DoubleClick(int clickedRow) {
    ListRows* list = Listbox1->rows();
    // The order of these checks matters: with 3 rows, a double-click reported at row 3 clears the
    // selection, while row -1 returns before anything changes.
    if (clickedRow >= list->count()) {
        Listbox1->setSelectedRow(-1);
        return;
    }
    if (clickedRow < 0) return;
    Listbox1->setSelectedRow(clickedRow);
    // Ctrl skips the kind menu.
    if (Shell::keyboardModifiers() & Qt::ControlModifier) {
        // The row editor on the row at once; it recomputes the mark itself when it saves.
        openRowEditor();
        return;
    }
    QMenu* menu = buildKindMenu(this);
    // Under the row in its scrolled place, on the list's left edge.
    const QRect rowRect = Listbox1->visualRect(list->index(clickedRow, 0));
    const QPoint at(Listbox1->mapToGlobal(QPoint(0, 0)).x(),
                    Listbox1->viewport()->mapToGlobal(rowRect.bottomLeft()).y() + 1 + 5);
    QAction* chosen = windowSystem().popUpMenu(menu, at);
    // The tag is read before deleteLater; the deferred deletion keeps `chosen` valid until control
    // returns to the event loop.
    const QVariant tag = chosen ? chosen->data() : QVariant();
    menu->deleteLater();
    if (!chosen) return;
    // A set item turns the row into a UserSet row, with arrows before the set's name and the set's
    // id in Note.
    if (tag.typeId() == QMetaType::QStringList) {
        const QStringList pair = tag.toStringList();
        list->setCell(clickedRow, C::Kind, QStringLiteral("UserSet"));
        list->setCell(clickedRow, C::Caption, FormatPanelRows::userSetArrows() + pair.value(0));
        list->setCell(clickedRow, C::Note, pair.value(1));
    } else if (tag.toInt() == 1) {
        openRowEditor();
    } else if (const char* kind = FormatPanelRows::kindOfTag(tag.toInt())) {
        list->setCell(clickedRow, C::Kind, QString::fromLatin1(kind));
        list->setCell(clickedRow, C::Caption,
                      Formatting::getLocalizedNameFromKind(QString::fromLatin1(kind)));
    }
    // After any choice, the list's font takes back the family of myFont, keeping its other
    // attributes.
    QFont font = Listbox1->font();
    font.setFamily(Listbox1->myFont().family());
    Listbox1->setFont(font);
    // Runs on every path past the choice, including after the row editor is opened from the menu.
    setDifferentMark();
}

void FormatPanel::SettingButton1_Action() {
    namespace L = Localized;
    const int sets = PopupFormSet->count();
    const bool selected = PopupFormSet->currentIndex() >= 0;
    QMenu menu(this);
    addItem(&menu, LocalizedMenu::kNew() + QStringLiteral("..."), kNew);
    menu.addSeparator();
    // Save applies only while the list differs from the stored set. Rename and Manage need at
    // least one set and no unsaved edits.
    addItem(&menu, LocalizedMenu::kSave(), kSave, !isSame);
    // Save As duplicates the current set: without one there is nothing to duplicate.
    addItem(&menu, LocalizedMenu::kSaveAsMenu(), kSaveAs, isSame && selected);
    addItem(&menu, L::kChangeSetNameMenu(), kChangeName, sets > 0 && isSame);
    menu.addSeparator();
    addItem(&menu, L::kDiscardChanges(), kDiscard, !isSame);
    menu.addSeparator();
    addItem(&menu, L::kManageMenu(), kManage, sets > 0 && isSame);
    menu.addSeparator();
    // The shortcut is shown only; the list takes the key itself.
    QAction* duplicate = addItem(&menu, L::kDuplicateSelectedRow(), kDuplicate, Listbox1->selectedRow() >= 0);
    duplicate->setText(duplicate->text() + QStringLiteral("\tCtrl+Shift+D"));
    addItem(&menu, L::kCheckAll(), kCheckAll);
    addItem(&menu, L::kUncheckAll(), kUncheckAll);
    menu.addSeparator();
    addItem(&menu, L::kCharacterClassMenu(), kCharacterClass);
    menu.addSeparator();
    // Import is offered only while old sets exist.
    addItem(&menu, L::kImportOldTovarelUserSets(), kImportOld, forOldUserSet::isHaveOldUserSet());

    QAction* chosen = SettingButton1->popUpMenu(&menu);
    if (!chosen) return;
    // A sheet returns at once; the mark is recomputed when it has closed, as the list may have
    // changed meanwhile (a row added from the find panel).
    const QPointer<FormatPanel> self(this);
    // The QPointer keeps the callback from touching a panel that was destroyed while the sheet was
    // open.
    const auto afterSheet = [self] {
        if (self) self->setDifferentMark();
    };
    ListRows* list = Listbox1->rows();
    // The enabling may be stale when the choice arrives: each command checks its own condition.
    switch (chosen->data().toInt()) {
    case kNew:
        // Answer 1 (Cancel) stops here. Answer 0 saves the list and ends without the naming sheet.
        // Answer 2 (Discard Changes) goes on to the sheet without refilling the list.
        if (!isSame) {
            const int answer = ShowAlertWillChange();
            if (answer == 1) return;
            if (answer == 0) {
                saveListAsSet();
                return;
            }
        }
        services_.showNameSheet(this, kNameNew, afterSheet);
        return;
    case kSave:
        // This case falls through to the closing setDifferentMark, which then finds the list equal
        // to the stored set.
        if (!isSame && PopupFormSet->currentIndex() >= 0) {
            ReplaceSetClass();
            Formatting::SaveFormattingXML(services_.alertSink());
        }
        break;
    case kSaveAs:
        if (isSame && PopupFormSet->currentIndex() >= 0) {
            services_.showNameSheet(this, kNameSaveAs, afterSheet);
            return;
        }
        break;
    case kChangeName:
        if (isSame && PopupFormSet->count() > 0) {
            services_.showNameSheet(this, kNameRename, afterSheet);
            return;
        }
        break;
    case kDiscard:
        setListFromPopup();
        break;
    case kManage:
        if (isSame && PopupFormSet->count() > 0) {
            services_.showManageSheet(this, afterSheet);
            return;
        }
        break;
    case kDuplicate:
        duplicateRow();
        break;
    case kCheckAll:
    // Rows already in the wanted state are skipped. The Use cell's text is kept in step with the
    // check box.
    case kUncheckAll: {
        const bool check = chosen->data().toInt() == kCheckAll;
        for (int row = 0; row < list->count(); ++row) {
            if (list->checkBox(row) == check) continue;
            list->setCheckBox(row, check);
            list->setCell(row, C::Use, C::useText(check));
        }
        break;
    }
    case kCharacterClass:
        services_.showCharClassSheet(this);
        break;
    case kImportOld:
        // Checks again for old sets, since the menu's enabling may be stale.
        if (forOldUserSet::isHaveOldUserSet()) forOldUserSet::ImportOldUserSet(services_.alertSink(), this);
        break;
    default:
        break;
    }
    // Only the commands that finish inside this handler reach here; the sheet commands returned
    // early and rely on afterSheet.
    setDifferentMark();
}
