// The keyboard as a Linux desktop's user works it, on a virtual X server managed by openbox with
// real keys from xdotool: Tab and Shift+Tab walk the save question's buttons in reading order and
// the focused one shows a ring; the Edit menu opened with Alt or with F10 keeps the items that act
// on the focused text enabled; Tab leaves the checkup item's pattern field without typing a tab
// (Ctrl+Tab types one); Escape and Return in the window-group sheet, where Return on + adds a group;
// Escape and the page keys in the preferences window, where Return presses the focused page button;
// Return on the control with the ring (a managing sheet's gear, a check box in a sheet with a
// default button or in the preferences window, a colour well) acts on it, never on a default behind it; the
// Tab chains of the find, theme, formatting, checkup and code-point panels, the stock window, the
// window-group register sheet, the row editor, the naming and managing sheets and each preferences
// page, walked forward and back, with every control they show on them, and Escape cancelling each
// of those sheets that has a cancel button; Return in the stock and checkup lists opens what a
// double-click opens; Tab reaches the − of a + − pair after its +, and Space and Return press it.
//
// The program's windows run in a copy of this test program on the X platform (a step).
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XStep.h"

#include "app/MenuDefinition.h"
#include "app/ui/AppLinks.h"
#include "app/ui/MainMenuBar.h"
#include "checkup/Checkup.h"
#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/CheckupServices.h"
#include "checkup/ui/CheckupSheet.h"
#include "checkup/ui/CodepointPanel.h"
#include "checkup/ui/ContainerResult.h"
#include "checkup/ui/ContainerSetting.h"
#include "controls/ListRows.h"
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/AdvanceButton.h"
#include "controls/ui/ColorWellNEW.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/ListBoxQB.h"
#include "controls/ui/ManagingSheet.h"
#include "controls/ui/NumberTextField.h"
#include "controls/ui/SettingButton.h"
#include "controls/ui/SheetListBox.h"
#include "controls/ui/SmallCheckBox.h"
#include "controls/ui/SuperTextArea.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "find/ui/StockPanel.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatsheets/ui/FormatManageSheet.h"
#include "formatsheets/ui/FormatNameSheet.h"
#include "formatsheets/ui/FormatSheet.h"
#include "prefswindow/PrefsPages.h"
#include "prefswindow/ui/NewSettingControl.h"
#include "prefswindow/ui/OpenSettingControl.h"
#include "prefswindow/ui/PrefsWindow.h"
#include "prefswindow/ui/SaveSettingControl.h"
#include "prefswindow/ui/ToolbarPrefs.h"
#include "shared/Localization.h"
#include "shared/ui/AlertDialog.h"
#include "shared/ui/Alive.h"
#include "shared/ui/FocusRing.h"
#include "shared/ui/NamingSheet.h"
#include "text/Installed.h"
#include "themepanel/ui/ColorPanel.h"
#include "themepanel/ui/ThemeManageSheet.h"
#include "themepanel/ui/ThemeNameSheet.h"
#include "themepanel/ui/ThemePanel.h"
#include "themepanel/ui/ThemeSheets.h"
#include "themepanel/ui/UpDownArrows.h"
#include "windowgroups/RegisterFrame.h"
#include "windowgroups/ui/RegisterFrameSheet.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <span>

namespace {

const char* const kStepVariable = "TOVAREL_KEYBOARD_USE_STEP";

const QByteArray kText = "the text\n";

Window1* launchedOnFile(const QString& file) {
    if (!tovtest::writeFile(file, kText)) return nullptr;
    xstep::launchOn(file);
    return xstep::shownAndActive(QFileInfo(file).fileName());
}

// Whether the control shows the ring: the edges of its picture (of a list's viewport, where the
// ring is drawn), halfway along, are the ring's colour.
bool showsRing(QWidget* control) {
    auto* area = qobject_cast<QAbstractScrollArea*>(control);
    const QImage picture = (area ? area->viewport() : control)->grab().toImage();
    const QColor ring = FocusRing::colorIn(control->palette());
    const int midX = picture.width() / 2;
    const int midY = picture.height() / 2;
    const QPoint edges[] = {{0, midY}, {picture.width() - 1, midY}, {midX, 0}, {midX, picture.height() - 1}};
    for (QPoint at : edges)
        if (picture.pixelColor(at).rgb() != ring.rgb()) return false;
    return true;
}

// ---- The save question -------------------------------------------------------------------------

// The keys and the button each one moves the focus to, as the buttons read: Don't Save, Cancel,
// Save, from Save (the default) onward.
const struct {
    const char* key;
    const char* focused;
} kQuestionChain[] = {
    {"Tab", "alternate"},    {"Tab", "cancel"},          {"Tab", "action"},
    {"shift+Tab", "cancel"}, {"shift+Tab", "alternate"}, {"shift+Tab", "action"},
};

void saveQuestionTabOrder(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    ASSERT_TRUE(xstep::type(QStringLiteral("x")));
    ASSERT_TRUE(xstep::spinUntil([&] { return document->myTextView->model()->isModified(); }));
    ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+w")));
    QStringList failures;
    ASSERT_TRUE(xstep::actWhenShown(
        []() -> QWidget* {
            auto* alert = qobject_cast<AlertDialog*>(xstep::modalShowing());
            return alert && QApplication::activeWindow() == alert ? alert : nullptr;
        },
        [&](QWidget* question) {
            const auto focusedIs = [&](const char* name) {
                return xstep::spinUntil([&] {
                    return question->focusWidget() &&
                           question->focusWidget()->objectName() == QLatin1String(name);
                });
            };
            if (!focusedIs("action")) failures << QStringLiteral("the focus is not on Save at first");
            for (const auto& step : kQuestionChain) {
                if (!xstep::key(QLatin1String(step.key)) || !focusedIs(step.focused)) {
                    failures << QStringLiteral("%1 did not reach %2 (on %3)")
                                    .arg(QLatin1String(step.key), QLatin1String(step.focused),
                                         question->focusWidget() ? question->focusWidget()->objectName()
                                                                 : QStringLiteral("nothing"));
                    break;
                }
                if (!showsRing(question->focusWidget()))
                    failures << QStringLiteral("%1 shows no ring").arg(QLatin1String(step.focused));
            }
            return xstep::key(QStringLiteral("Escape"));
        }))
        << "no save question, or it stays";
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("; ")).toStdString();
    ASSERT_TRUE(document);
    EXPECT_EQ(tovtest::readFile(folder + QStringLiteral("/doc.txt")), kText) << "Space or Tab saved";
    document->closeWithoutAsking();
}

// ---- Tab chains of the panels ------------------------------------------------------------------

// Walks a window's Tab chain from its first control with real Tab presses until the focus is
// back there, then the same way back with Shift+Tab: both follow `chain`, nothing else that takes
// the focus is passed, and each control reached shows the ring. Returns what went otherwise, empty
// when nothing did.
QStringList walkTabChain(const QList<QWidget*>& chain) {
    QStringList failures;
    const auto name = [&](const QWidget* widget) {
        const int at = int(chain.indexOf(const_cast<QWidget*>(widget)));
        return at >= 0  ? QStringLiteral("#%1").arg(at)
               : widget ? QLatin1String(widget->metaObject()->className()) + u' ' + widget->objectName()
                        : QStringLiteral("nothing");
    };
    chain.first()->setFocus(Qt::TabFocusReason);
    if (!xstep::spinUntil([&] { return QApplication::focusWidget() == chain.first(); }))
        return {QStringLiteral("the first control takes no focus")};
    for (const bool backward : {false, true}) {
        for (qsizetype step = 1; step <= chain.size(); ++step) {
            QWidget* expected =
                chain.at(backward ? (chain.size() - step) % chain.size() : step % chain.size());
            QWidget* before = QApplication::focusWidget();
            if (!xstep::key(backward ? QStringLiteral("shift+Tab") : QStringLiteral("Tab")) ||
                !xstep::spinUntil([&] { return QApplication::focusWidget() != before; })) {
                failures << QStringLiteral("Tab left the focus on %1").arg(name(before));
                return failures;
            }
            if (QApplication::focusWidget() != expected) {
                failures << QStringLiteral("%1 from %2 reached %3, not %4")
                                .arg(backward ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"),
                                     name(before), name(QApplication::focusWidget()), name(expected));
                expected->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                xstep::spinUntil([&] { return QApplication::focusWidget() == expected; });
            } else if (!backward && FocusRing::marks(expected) && !showsRing(expected)) {
                // Fields and text areas show their caret instead.
                failures << QStringLiteral("%1 shows no ring").arg(name(expected));
            }
        }
    }
    return failures;
}

// Where a control stands in its window.
QRect placeOf(const QWidget* control) {
    return {control->mapTo(control->window(), QPoint(0, 0)), control->size()};
}

// Whether `a` comes before `b` as a page reads: wholly above it, or beside it and to its left.
bool readsBefore(const QRect& a, const QRect& b) {
    if (a.bottom() < b.top()) return true;
    if (b.bottom() < a.top()) return false;
    return a.left() < b.left();
}

// The pairs of the chain that Tab reaches against the order in which the controls stand on the
// screen, left to right and top to bottom: each control is to come after every one before it.
QStringList outOfReadingOrder(const QList<QWidget*>& chain) {
    QStringList failures;
    const auto name = [](const QWidget* widget) -> QString {
        return QLatin1String(widget->metaObject()->className()) + u' ' + widget->objectName();
    };
    const auto rect = [](const QRect& r) -> QString {
        return QStringLiteral("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (qsizetype later = 1; later < chain.size(); ++later)
        for (qsizetype earlier = 0; earlier < later; ++earlier) {
            const QRect before = placeOf(chain.at(earlier));
            const QRect after = placeOf(chain.at(later));
            if (readsBefore(after, before))
                failures << QStringLiteral("#%1 %2 %3 reads before #%4 %5 %6 but Tab reaches it later")
                                .arg(later)
                                .arg(name(chain.at(later)), rect(after))
                                .arg(earlier)
                                .arg(name(chain.at(earlier)), rect(before));
        }
    return failures;
}

// A panel or a sheet and its controls as they read, left to right and top to bottom, and how it
// goes away afterwards: a sheet by Escape, which cancels it, `close` then tidying what holds it; a
// panel or a window by `close`, else hidden.
struct PanelChain {
    QWidget* window = nullptr;
    QList<QWidget*> controls;
    std::function<void()> close;
    bool isSheet = false;
};

PanelChain findPanelChain(Window1*) {
    FindPanel* find = xstep::shownFindPanel();
    if (!find || !xstep::activate(find)) return {};
    return {find,
            {find->PopupRecentFind, find->findTextArea, find->SettingButton1, find->replaceTextArea,
             find->CheckRegEx, find->CheckIgnoreCase, find->CheckWrapAround, find->CheckInSelection,
             find->PopupArrow1, find->PopupArrow2, find->ButtonNext, find->ButtonPrevious,
             find->ButtonReplace, find->ButtonReplaceFind, find->ButtonReplaceAll},
            {}};
}

PanelChain themePanelChain(Window1*) {
    Installed<PanelServices>::get().showThemePanel();
    ThemePanel* theme = nullptr;
    // Shown, its font list read (a sheet shows while it is).
    if (!xstep::spinUntil([&] {
            theme = ThemePanel::existing();
            return theme && theme->isVisible() && !xstep::modalShowing() &&
                   theme->Listbox1->rows()->count() > 0;
        }) ||
        !xstep::activate(theme))
        return {};
    PanelChain chain{theme,
                     {theme->PopupMenuTheme, theme->SettingButton1, theme->ColorWellText,
                      theme->UpDownArrowsLineSpacing, theme->ColorWellBackground, theme->UpDownArrowsTabWidth,
                      theme->ColorWellCursor, theme->PopupMenuTabBase, theme->ColorWellSelection,
                      theme->CheckBoxSystemColor, theme->ColorWellInvisibles, theme->UpDownArrowsInvisibles,
                      theme->CheckBoxShowInvisibles, theme->ColorWellTabLines, theme->CheckBoxShowTabLines,
                      theme->UpDownArrowsFontSize, theme->Listbox1, theme->ControlFontSearch},
                     {}};
    // The Selection well is off while the system colour is used.
    chain.controls.removeIf([](const QWidget* control) { return !control->isEnabled(); });
    return chain;
}

// The panel that `current` finds once it shows, made the active window; null when it does not come.
template <typename Current> auto activePanel(Current current) -> decltype(current()) {
    decltype(current()) panel = nullptr;
    if (!xstep::spinUntil([&] { return (panel = current()) && panel->isVisible(); }) ||
        !xstep::activate(panel))
        return nullptr;
    return panel;
}

PanelChain formatPanelChain(Window1*) {
    Installed<PanelServices>::get().showFormatPanel();
    FormatPanel* format = activePanel(&FormatPanel::current);
    if (!format) return {};
    PanelChain chain{format,
                     {format->CheckBoxSelection, format->PushButton1, format->SettingButton1,
                      format->PopupFormSet, format->CanvasListAddRemove->addHalf(),
                      format->CanvasListAddRemove->removeHalf(), format->Listbox1},
                     {}};
    chain.controls.removeIf([](const QWidget* control) { return !control->isEnabled(); });
    return chain;
}

// The controls that take the focus now: enabled and shown.
void keepReachable(PanelChain& chain) {
    chain.controls.removeIf(
        [&](const QWidget* control) { return !control->isEnabled() || !control->isVisibleTo(chain.window); });
}

PanelChain stockWindowChain(Window1*) {
    Installed<PanelServices>::get().showStockPanel();
    StockPanel* stock = activePanel(&StockPanel::current);
    if (!stock) return {};
    PanelChain chain{
        stock,
        {stock->Listbox1, stock->CanvasListAddRemove->addHalf(), stock->CanvasListAddRemove->removeHalf()},
        {}};
    keepReachable(chain);
    return chain;
}

PanelChain checkupPanelChain(Window1*) {
    Installed<PanelServices>::get().showCheckupPanel();
    Checkup::CheckupPanel* checkup = activePanel(&Checkup::CheckupPanel::current);
    if (!checkup) return {};
    const Checkup::ContainerSetting* setting = checkup->ContainerSetting1;
    const Checkup::ContainerResult* result = checkup->ContainerResult1;
    PanelChain chain{checkup,
                     {setting->CheckBoxComposite, setting->PushButtonUpdate, setting->SettingButton1,
                      setting->ListBox1, setting->AddRemoveButtons1->addHalf(),
                      setting->AddRemoveButtons1->removeHalf(), result->Listbox1, result->DeleteButton},
                     {}};
    chain.controls.removeIf([](const QWidget* control) { return !control->isEnabled(); });
    return chain;
}

PanelChain codepointPanelChain(Window1*) {
    Installed<PanelServices>::get().showCodepointPanel(std::nullopt);
    CodepointPanel* codepoint =
        activePanel([] { return qobject_cast<CodepointPanel*>(Alive::myCodepointPanel.data()); });
    if (!codepoint) return {};
    // A code point in the field, so that its Input button is on where it may be input.
    codepoint->TextField1->setText(QStringLiteral("U+0041"));
    PanelChain chain{codepoint, {codepoint->GetButton, codepoint->TextField1, codepoint->SaveButton}, {}};
    keepReachable(chain);
    return chain;
}

// A stock row open in the row editor.
PanelChain rowEditorChain(Window1* document) {
    if (!stockWindowChain(document).window) return {};
    StockPanel* stock = StockPanel::current();
    if (stock->Listbox1->rows()->count() == 0) return {};
    stock->Listbox1->setSelectedRow(0);
    stock->Listbox1->setFocus(Qt::TabFocusReason);
    if (!xstep::spinUntil([&] { return stock->Listbox1->hasFocus(); }) ||
        !xstep::key(QStringLiteral("Return")))
        return {};
    FormatSheet* editor = nullptr;
    if (!xstep::spinUntil([&] {
            editor = stock->findChild<FormatSheet*>();
            return editor && editor->isVisible() && QApplication::activeWindow() == editor;
        }))
        return {};
    PanelChain chain{editor,
                     {editor->findTextArea, editor->PushButtonExam, editor->replaceTextArea,
                      editor->CheckRegEx, editor->RadioButtonPCRE, editor->RadioButtonPerl,
                      editor->CheckIgnoreCase, editor->NameTextField, editor->PushButton1,
                      editor->NoteTextField, editor->PushButtonCancel, editor->PushButtonSave},
                     // Its Cancel is no cancel button: Escape presses nothing here.
                     [editor, stock] {
                         editor->PushButtonCancel_Action();
                         stock->hide();
                     }};
    keepReachable(chain);
    return chain;
}

// The checkup item sheet open on the checkup panel, as a double-click on the item's row opens it:
// a shipped item (the first) to look at, or a user's item to edit.
PanelChain checkupItemChain(bool builtIn) {
    if (!checkupPanelChain(nullptr).window) return {};
    Checkup::CheckupPanel* panel = Checkup::CheckupPanel::current();
    int row = 0;
    if (!builtIn) {
        Checkup::ALL.append({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("mine"), QStringLiteral("a")});
        row = int(Checkup::ALL.size() - 1);
    }
    (new Checkup::CheckupSheet(panel, row, builtIn, Installed<CheckupServices>::get()))->openSheet();
    Checkup::CheckupSheet* sheet = nullptr;
    if (!xstep::spinUntil([&] {
            sheet = panel->findChild<Checkup::CheckupSheet*>();
            return sheet && sheet->isVisible() && QApplication::activeWindow() == sheet;
        }))
        return {};
    PanelChain chain{sheet,
                     {sheet->TextFieldName, sheet->PushButtonExam, sheet->TextAreaRegEx, sheet->PushButton2,
                      sheet->SaveButton},
                     [sheet, panel] {
                         sheet->PushButton2->click();
                         panel->hide();
                     }};
    keepReachable(chain);
    return chain;
}

PanelChain shippedCheckupItemChain(Window1*) {
    return checkupItemChain(true);
}

PanelChain userCheckupItemChain(Window1*) {
    return checkupItemChain(false);
}

// The sheet of type S once it is the active window.
template <typename S> S* activeSheet() {
    S* sheet = nullptr;
    return xstep::spinUntil([&] {
        sheet = qobject_cast<S*>(QApplication::activeWindow());
        return sheet && sheet->isVisible();
    })
               ? sheet
               : nullptr;
}

// A naming sheet: its name field, Cancel and Save.
PanelChain namingChain(NamingSheet* sheet, QWidget* panel) {
    if (!sheet) return {};
    PanelChain chain{sheet,
                     {sheet->findChild<QLineEdit*>(), sheet->CancelButton, sheet->SaveButton},
                     [panel] { panel->hide(); },
                     true};
    keepReachable(chain);
    return chain;
}

// A managing sheet: its list, the gear at the bottom left, Cancel and Save.
PanelChain managingChain(ManagingSheet* sheet, QWidget* panel) {
    if (!sheet) return {};
    PanelChain chain{
        sheet,
        {sheet->findChild<SheetListBox*>(), sheet->SettingButton1, sheet->CancelButton, sheet->SaveButton},
        [panel] { panel->hide(); },
        true};
    keepReachable(chain);
    return chain;
}

PanelChain themeSaveAsChain(Window1* document) {
    const PanelChain theme = themePanelChain(document);
    if (!theme.window) return {};
    ThemeSheets::showThemeNameSheet(*ThemePanel::existing(), themeServices(), 0);
    return namingChain(activeSheet<ThemeNameSheet>(), theme.window);
}

PanelChain themeManageChain(Window1* document) {
    const PanelChain theme = themePanelChain(document);
    if (!theme.window) return {};
    ThemeSheets::showThemeManageSheet(*ThemePanel::existing(), themeServices());
    return managingChain(activeSheet<ThemeManageSheet>(), theme.window);
}

PanelChain newSetChain(Window1* document) {
    const PanelChain format = formatPanelChain(document);
    if (!format.window) return {};
    auto* sheet = new FormatNameSheet(FormatPanel::current(), 0, Installed<FormatPanelServices>::get());
    sheet->Event_Open();
    sheet->openSheet();
    return namingChain(activeSheet<FormatNameSheet>(), format.window);
}

PanelChain setManageChain(Window1* document) {
    const PanelChain format = formatPanelChain(document);
    if (!format.window) return {};
    auto* sheet = new FormatManageSheet(FormatPanel::current(), Installed<FormatPanelServices>::get());
    sheet->Event_Open();
    sheet->openSheet();
    return managingChain(activeSheet<FormatManageSheet>(), format.window);
}

RegisterFrameSheet* shownRegisterSheet(Window1* document);

PanelChain registerSheetChain(Window1* document) {
    RegisterFrameSheet* sheet = shownRegisterSheet(document);
    if (!sheet) return {};
    PanelChain chain{sheet,
                     {sheet->CanvasListAddRemove->addHalf(), sheet->CanvasListAddRemove->removeHalf(),
                      sheet->TextField1, sheet->UpdateButton, sheet->ListBox1, sheet->PushButton2,
                      sheet->PushButton1},
                     {},
                     true};
    keepReachable(chain);
    return chain;
}

// The preferences window on one page: the page buttons, then the page's controls as they read.
PanelChain preferencesChain(int page) {
    Installed<PanelServices>::get().showPreferences();
    PrefsWindow* prefs = nullptr;
    if (!xstep::spinUntil([&] {
            prefs = PrefsWindow::current();
            return prefs && prefs->isVisible() && QApplication::activeWindow() == prefs;
        }))
        return {};
    ToolbarPrefs* pages = prefs->Toolbar1;
    QAction* const buttons[] = {pages->ToolItemOpen, pages->ToolItemSave, pages->ToolItemNEW};
    buttons[page]->trigger();
    if (!xstep::spinUntil([&] { return prefs->PagePanel1->currentIndex() == page && !prefs->isResizing(); }))
        return {};
    PanelChain chain{prefs, {}, [prefs] { prefs->close(); }};
    for (QAction* button : buttons)
        chain.controls << pages->widgetForAction(button);
    const OpenSettingControl* open = prefs->OpenSettingControl1;
    const SaveSettingControl* save = prefs->SaveSettingControl1;
    const NewSettingControl* fresh = prefs->NewSettingControl1;
    switch (page) {
    case PrefsPages::kOpenPage:
        chain.controls << open->PopupOpen << open->CheckBoxReplaceLF << open->CheckBoxComposite
                       << open->ListBox1;
        break;
    case PrefsPages::kSavePage:
        chain.controls << save->PopupSave << save->CheckBoxEA << save->PopupMenu1 << save->CheckBoxCRLF
                       << save->CheckBoxCR << save->CheckBoxExtension;
        break;
    default:
        chain.controls << fresh->CheckBoxLineWrapText << fresh->CheckBoxReadingSpeed
                       << fresh->TextFieldMarginLR << fresh->TextFieldMarginTB;
        break;
    }
    return chain;
}

PanelChain preferencesOpenChain(Window1*) {
    return preferencesChain(PrefsPages::kOpenPage);
}

PanelChain preferencesSaveChain(Window1*) {
    return preferencesChain(PrefsPages::kSavePage);
}

PanelChain preferencesNewChain(Window1*) {
    return preferencesChain(PrefsPages::kNewPage);
}

// Whether the user works `widget` as a control: a button, a pop-up, a field, a list, or one of the
// controls that draw themselves. Labels, frames, read-only fields that only show a value and the
// headings and scroll bars of lists are not.
bool isControl(const QWidget* widget) {
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) return !field->isReadOnly();
    if (qobject_cast<const QHeaderView*>(widget)) return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const SettingButton*>(widget) || qobject_cast<const AddRemoveHalf*>(widget) ||
           qobject_cast<const ColorWellNEW*>(widget) || qobject_cast<const UpDownArrows*>(widget);
}

// The controls of the window that its chain leaves out: every control it shows, enabled, is to be
// reached by Tab.
QStringList controlsLeftOut(const PanelChain& panel) {
    QStringList left;
    for (QWidget* widget : panel.window->findChildren<QWidget*>()) {
        if (!isControl(widget) || !widget->isEnabled() || !widget->isVisibleTo(panel.window) ||
            widget->window() != panel.window || panel.controls.contains(widget))
            continue;
        left << QStringLiteral("%1 %2 is left out")
                    .arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
    }
    return left;
}

const struct {
    const char* name;
    PanelChain (*open)(Window1* document);
} kPanelChains[] = {
    {"formatting panel", formatPanelChain},
    {"find panel", findPanelChain},
    {"theme panel", themePanelChain},
    {"stock window", stockWindowChain},
    {"checkup panel", checkupPanelChain},
    {"code-point panel", codepointPanelChain},
    {"window-group register sheet", registerSheetChain},
    {"row editor", rowEditorChain},
    {"shipped checkup item sheet", shippedCheckupItemChain},
    {"user's checkup item sheet", userCheckupItemChain},
    {"theme Save As sheet", themeSaveAsChain},
    {"theme managing sheet", themeManageChain},
    {"New Set sheet", newSetChain},
    {"set managing sheet", setManageChain},
    {"preferences Open page", preferencesOpenChain},
    {"preferences Save page", preferencesSaveChain},
    {"preferences New page", preferencesNewChain},
};

void panelTabChains(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    for (const auto& row : kPanelChains) {
        SCOPED_TRACE(row.name);
        const PanelChain panel = row.open(document);
        ASSERT_TRUE(panel.window) << "did not show";
        const QStringList failures =
            controlsLeftOut(panel) + outOfReadingOrder(panel.controls) + walkTabChain(panel.controls);
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("; ")).toStdString();
        if (panel.isSheet) {
            QPointer<QWidget> sheet = panel.window;
            EXPECT_TRUE(xstep::key(QStringLiteral("Escape")) &&
                        xstep::spinUntil([&] { return !sheet || !sheet->isVisible(); }))
                << "Escape left the sheet open";
        }
        if (panel.close)
            panel.close();
        else if (!panel.isSheet)
            panel.window->hide();
        ASSERT_TRUE(xstep::spinUntil([&] { return !xstep::modalShowing(); })) << "a sheet stays";
    }
    document->closeWithoutAsking();
}

// ---- The Edit menu opened from the keyboard ----------------------------------------------------

const char* const kFollowingItems[] = {"EditUndo", "EditPaste", "EditSelectAll"};

void editMenuFromKeys(const QString& folder, const QStringList& keys) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    ASSERT_TRUE(xstep::type(QStringLiteral("x")));
    ASSERT_TRUE(xstep::spinUntil([&] { return document->myTextView->model()->isModified(); }));
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    QMenu* edit = MainMenuBar::topMenus().value(1);
    ASSERT_TRUE(edit);
    for (const QString& key : keys)
        ASSERT_TRUE(xstep::key(key));
    ASSERT_TRUE(xstep::spinUntil([&] { return edit->isVisible(); })) << "the Edit menu did not open";
    for (const char* name : kFollowingItems) {
        QAction* item = MainMenuBar::action(QLatin1String(name));
        ASSERT_TRUE(item) << name;
        EXPECT_TRUE(item->isEnabled()) << name << " is disabled";
    }
    // Chosen while the menu shows, Select All acts on the text, not on the menu bar.
    QAction* selectAll = MainMenuBar::action(QStringLiteral("EditSelectAll"));
    ASSERT_TRUE(selectAll);
    selectAll->trigger();
    EXPECT_TRUE(xstep::spinUntil([&] {
        return document->myTextView->selectedRange().length == document->myTextView->model()->text().size();
    })) << "Select All did not reach the text";
    ASSERT_TRUE(xstep::key(QStringLiteral("Escape")));
    document->closeWithoutAsking();
}

void editMenuByAlt(const QString& folder) {
    editMenuFromKeys(folder, {QStringLiteral("alt"), QStringLiteral("Right"), QStringLiteral("Down")});
}

void editMenuByF10(const QString& folder) {
    editMenuFromKeys(folder, {QStringLiteral("F10"), QStringLiteral("Right")});
}

// ---- Alt and a menu title's letter --------------------------------------------------------------

// Alt and the letter of each menu title open that menu, in the interface language `lang`.
void menusByAltLetter(const QString& folder, const QString& lang) {
    Localization::setInterfaceLanguage(lang);
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    const QList<QMenu*> menus = MainMenuBar::topMenus();
    const std::span<const MenuDefinition::Entry> titles = MenuDefinition::menuBar();
    ASSERT_EQ(menus.size(), qsizetype(titles.size()));
    for (qsizetype i = 0; i < menus.size(); ++i) {
        QMenu* menu = menus.at(i);
        SCOPED_TRACE(menu->title().toStdString());
        const QChar letter = QChar(QLatin1Char(titles[size_t(i)].mnemonic)).toLower();
        ASSERT_TRUE(xstep::key(QStringLiteral("alt+") + letter));
        EXPECT_TRUE(xstep::spinUntil([&] { return menu->isVisible(); })) << "Alt+" << letter.toLatin1()
                                                                       << " opened no menu";
        ASSERT_TRUE(xstep::key(QStringLiteral("Escape")));
        ASSERT_TRUE(xstep::spinUntil([&] { return !menu->isVisible(); }));
        // The bar leaves its keyboard state; the text has the keys again.
        ASSERT_TRUE(xstep::key(QStringLiteral("Escape")));
        xstep::readThrough();
    }
    EXPECT_EQ(xstep::textOf(document), QString::fromUtf8(kText)) << "a letter reached the text";
    document->closeWithoutAsking();
}

void menusByAltLetterInEnglish(const QString& folder) {
    menusByAltLetter(folder, QStringLiteral("en"));
}

void menusByAltLetterInJapanese(const QString& folder) {
    menusByAltLetter(folder, QStringLiteral("ja"));
}

// ---- The checkup item's pattern field ----------------------------------------------------------

void patternFieldTab(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    Installed<PanelServices>::get().showCheckupPanel();
    QPointer<Checkup::CheckupPanel> panel;
    ASSERT_TRUE(
        xstep::spinUntil([&] { return (panel = Checkup::CheckupPanel::current()) && panel->isVisible(); }));
    ASSERT_TRUE(xstep::activate(panel));
    // A user's item, open in its sheet as a double-click on its row opens it.
    Checkup::ALL.append({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("empty"), QString()});
    (new Checkup::CheckupSheet(panel, int(Checkup::ALL.size() - 1), false, Installed<CheckupServices>::get()))->openSheet();
    QPointer<Checkup::CheckupSheet> sheet;
    ASSERT_TRUE(xstep::spinUntil([&] {
        sheet = panel->findChild<Checkup::CheckupSheet*>();
        return sheet && sheet->isVisible() && QApplication::activeWindow() == sheet;
    })) << "the item sheet did not show";
    EXPECT_TRUE(sheet->TextAreaRegEx->drawing().invisibles().show) << "the pattern hides its invisibles";

    sheet->TextFieldName->setFocus(Qt::TabFocusReason);
    sheet->TextFieldName->selectAll();
    ASSERT_TRUE(xstep::type(QStringLiteral("tabs")));
    ASSERT_TRUE(xstep::key(QStringLiteral("Tab")));
    ASSERT_TRUE(xstep::spinUntil([&] { return sheet->PushButtonExam->hasFocus(); }))
        << "Tab left no name field";
    EXPECT_EQ(sheet->TextFieldName->text(), QStringLiteral("tabs")) << "Tab went into the name";
    ASSERT_TRUE(xstep::key(QStringLiteral("Tab")));
    ASSERT_TRUE(xstep::spinUntil([&] { return sheet->TextAreaRegEx->hasFocus(); }));
    ASSERT_TRUE(xstep::type(QStringLiteral("abc")));
    ASSERT_TRUE(xstep::spinUntil([&] { return sheet->TextAreaRegEx->string() == QStringLiteral("abc"); }));
    ASSERT_TRUE(xstep::key(QStringLiteral("Tab")));
    EXPECT_TRUE(xstep::spinUntil([&] { return sheet->PushButton2->hasFocus(); }))
        << "Tab stayed in the pattern";
    EXPECT_EQ(sheet->TextAreaRegEx->string(), QStringLiteral("abc")) << "Tab went into the pattern";

    // Back with Shift+Tab; Ctrl+Tab types the tab a pattern may want.
    ASSERT_TRUE(xstep::key(QStringLiteral("shift+Tab")));
    ASSERT_TRUE(xstep::spinUntil([&] { return sheet->TextAreaRegEx->hasFocus(); }));
    ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+Tab")));
    EXPECT_TRUE(xstep::spinUntil([&] { return sheet->TextAreaRegEx->string().endsWith(u'\t'); }))
        << "Ctrl+Tab typed no tab";
    EXPECT_TRUE(sheet->TextAreaRegEx->hasFocus());
    // How the tab shows in the pattern, for a person to look at.
    sheet->grab().save(tovtest::controlPicturesFolder() + QStringLiteral("/CheckupSheet-pattern-tab.png"));
    sheet->PushButton2->click();
    document->closeWithoutAsking();
}

// ---- Escape and Return in the window-group sheet and the preferences window --------------------

RegisterFrameSheet* shownRegisterSheet(Window1* document) {
    Installed<PanelServices>::get().ShowRegisterFrameSheet(document);
    RegisterFrameSheet* sheet = nullptr;
    return xstep::spinUntil([&] {
        sheet = RegisterFrameSheet::current();
        return sheet && QApplication::activeWindow() == sheet;
    })
               ? sheet
               : nullptr;
}

// The key, where the ring is (in the name field or on the + − pair), and what it did: the sheet
// closed with the groups written, or stayed with one group more.
const struct {
    const char* key;
    bool onPair;
    bool written;
} kRegisterKeys[] = {
    {"Escape", false, false}, {"Return", false, true},   {"KP_Enter", false, true},
    {"Return", true, false},  {"KP_Enter", true, false},
};

void registerSheetKeys(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    for (const auto& row : kRegisterKeys) {
        SCOPED_TRACE(testing::Message() << row.key << (row.onPair ? " on +" : " in the name field"));
        QFile::remove(RegisterFrame::getFile());
        QPointer<RegisterFrameSheet> sheet = shownRegisterSheet(document);
        ASSERT_TRUE(sheet) << "the sheet did not show";
        sheet->CanvasListAddRemove_Add(); // a group, so that Close has something to write
        QWidget* ring =
            row.onPair ? static_cast<QWidget*>(sheet->CanvasListAddRemove->addHalf()) : sheet->TextField1;
        ring->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(xstep::spinUntil([&] { return ring->hasFocus(); }));
        ASSERT_TRUE(xstep::key(QLatin1String(row.key)));
        if (row.onPair) {
            EXPECT_TRUE(xstep::spinUntil([&] { return sheet && sheet->ListBox1->rows()->count() == 2; }))
                << "no group registered";
            xstep::readThrough();
            ASSERT_TRUE(sheet && sheet->isVisible()) << "the sheet closed";
            sheet->PushButton2->click();
        }
        EXPECT_TRUE(xstep::spinUntil([&] { return !RegisterFrameSheet::current(); })) << "the sheet stays";
        EXPECT_EQ(QFile::exists(RegisterFrame::getFile()), row.written);
    }
    document->closeWithoutAsking();
}

void preferencesEscape(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    Installed<PanelServices>::get().showPreferences();
    ASSERT_TRUE(xstep::spinUntil([] {
        return Alive::myPrefsWindow && Alive::myPrefsWindow->isVisible() &&
               QApplication::activeWindow() == Alive::myPrefsWindow;
    })) << "the preferences window did not show";
    ASSERT_TRUE(xstep::key(QStringLiteral("Escape")));
    EXPECT_TRUE(xstep::spinUntil([] { return !Alive::myPrefsWindow || !Alive::myPrefsWindow->isVisible(); }))
        << "Escape left the preferences window open";
    document->closeWithoutAsking();
}

// The keys that change the preferences page and the page each one shows, with the focus on a page
// button first or not: the arrows step from the focused page button; Return, Enter and Space press
// it.
const struct {
    const char* key;
    int page;
    int focusedButton; // the page whose button has the focus first; -1: none is focused
} kPageKeys[] = {
    {"ctrl+Tab", 1, -1},       {"ctrl+Next", 2, -1}, {"ctrl+Tab", 0, -1}, {"ctrl+Prior", 2, -1},
    {"ctrl+shift+Tab", 1, -1}, {"Right", 2, 1},      {"Left", 1, 2},      {"Up", 0, 1},
    {"Return", 2, 2},          {"KP_Enter", 1, 1},   {"space", 0, 0},     {"Return", 1, 1},
};

void preferencesPages(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    Installed<PanelServices>::get().showPreferences();
    QPointer<PrefsWindow> prefs;
    ASSERT_TRUE(xstep::spinUntil([&] {
        prefs = qobject_cast<PrefsWindow*>(Alive::myPrefsWindow.data());
        return prefs && prefs->isVisible() && QApplication::activeWindow() == prefs;
    })) << "the preferences window did not show";
    ASSERT_EQ(prefs->PagePanel1->currentIndex(), 0);
    for (const auto& row : kPageKeys) {
        SCOPED_TRACE(testing::Message() << row.key << " on page button " << row.focusedButton);
        if (row.focusedButton >= 0) {
            QAction* const items[] = {prefs->Toolbar1->ToolItemOpen, prefs->Toolbar1->ToolItemSave,
                                      prefs->Toolbar1->ToolItemNEW};
            QWidget* button = prefs->Toolbar1->widgetForAction(items[row.focusedButton]);
            ASSERT_TRUE(button);
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(xstep::spinUntil([&] { return button->hasFocus(); }))
                << "a page button takes no focus";
        }
        ASSERT_TRUE(xstep::key(QLatin1String(row.key)));
        EXPECT_TRUE(xstep::spinUntil([&] { return prefs->PagePanel1->currentIndex() == row.page; }))
            << "the page is " << prefs->PagePanel1->currentIndex();
    }
    prefs->close();
    document->closeWithoutAsking();
}

// ---- Return on the control with the ring, never on a default behind it -------------------------

QWidget* gearOf(QWidget* window) {
    return static_cast<ManagingSheet*>(window)->SettingButton1;
}

QWidget* useRegExOf(QWidget* window) {
    return static_cast<FormatSheet*>(window)->CheckRegEx;
}

QWidget* lineWrapOf(QWidget* window) {
    return static_cast<PrefsWindow*>(window)->NewSettingControl1->CheckBoxLineWrapText;
}

QWidget* textWellOf(QWidget* window) {
    return static_cast<ThemePanel*>(window)->ColorWellText;
}

QWidget* savePageButtonOf(QWidget* window) {
    const ToolbarPrefs* pages = static_cast<PrefsWindow*>(window)->Toolbar1;
    return pages->widgetForAction(pages->ToolItemSave);
}

// What Return did: a menu opened (it is closed again by Escape), a box was checked or unchecked, a
// page was shown, the colour panel opened for the well.
enum class Effect { MenuOpens, Toggles, SavePageShows, ColourPanelOpens };

const struct {
    const char* name;
    PanelChain (*open)(Window1* document);
    QWidget* (*control)(QWidget* window);
    Effect effect;
} kReturnOnControls[] = {
    {"gear of the theme managing sheet", themeManageChain, gearOf, Effect::MenuOpens},
    {"gear of the set managing sheet", setManageChain, gearOf, Effect::MenuOpens},
    {"Use RegEx of the row editor, whose Save is the default", rowEditorChain, useRegExOf, Effect::Toggles},
    {"page button Save of the preferences window", preferencesOpenChain, savePageButtonOf,
     Effect::SavePageShows},
    {"Line Wrap of the preferences window", preferencesNewChain, lineWrapOf, Effect::Toggles},
    {"colour well Text of the theme panel", themePanelChain, textWellOf, Effect::ColourPanelOpens},
};

void returnOnTheFocusedControl(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    for (const auto& row : kReturnOnControls) {
        SCOPED_TRACE(row.name);
        const PanelChain panel = row.open(document);
        ASSERT_TRUE(panel.window) << "did not show";
        QPointer<QWidget> window = panel.window;
        QWidget* control = row.control(panel.window);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(xstep::spinUntil([&] { return control->hasFocus(); }));
        const auto* box = qobject_cast<QAbstractButton*>(control);
        const bool checked = box && box->isChecked();
        ASSERT_TRUE(xstep::key(QStringLiteral("Return")));
        switch (row.effect) {
        case Effect::MenuOpens:
            // The menu runs its own event loop: it is closed from inside it.
            EXPECT_TRUE(
                xstep::actWhenShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                                    [](QWidget*) { return xstep::key(QStringLiteral("Escape")); }))
                << "Return opened no menu";
            break;
        case Effect::Toggles:
            EXPECT_TRUE(xstep::spinUntil([&] { return box->isChecked() != checked; }))
                << "the box stays as it was";
            break;
        case Effect::ColourPanelOpens:
            EXPECT_TRUE(xstep::spinUntil([] { return ColorPanel::isVisible(); })) << "no colour panel";
            EXPECT_TRUE(static_cast<ColorWellNEW*>(control)->Value()) << "the well is not pressed";
            ColorPanel::Close();
            static_cast<ColorWellNEW*>(control)->SetValue(false);
            break;
        case Effect::SavePageShows:
            EXPECT_TRUE(xstep::spinUntil([&] {
                return static_cast<PrefsWindow*>(panel.window)->PagePanel1->currentIndex() == 1;
            })) << "the page did not change";
            break;
        }
        xstep::readThrough();
        EXPECT_TRUE(window && window->isVisible()) << "Return closed the window";
        if (window && panel.isSheet) {
            EXPECT_TRUE(xstep::key(QStringLiteral("Escape")) &&
                        xstep::spinUntil([&] { return !window || !window->isVisible(); }))
                << "Escape left the sheet open";
        }
        if (panel.close)
            panel.close();
        else if (window && !panel.isSheet)
            window->hide();
        ASSERT_TRUE(xstep::spinUntil([&] { return !xstep::modalShowing(); })) << "a sheet stays";
    }
    document->closeWithoutAsking();
}

// ---- Return in a list opens its row, as a double-click does ------------------------------------

// A list that opens its rows, on its first row, and the window a double-click on the row opens.
struct OpeningList {
    ListBoxGeneral* list = nullptr;
    std::function<QWidget*()> opened;
    std::function<void(QWidget*)> close;
};

OpeningList stockList() {
    Installed<PanelServices>::get().showStockPanel();
    StockPanel* stock = activePanel(&StockPanel::current);
    if (!stock) return {};
    return {stock->Listbox1, [stock]() -> QWidget* { return stock->findChild<FormatSheet*>(); },
            [stock](QWidget* editor) {
                static_cast<FormatSheet*>(editor)->PushButtonCancel_Action();
                stock->hide();
            }};
}

OpeningList checkupList() {
    Installed<PanelServices>::get().showCheckupPanel();
    Checkup::CheckupPanel* checkup = activePanel(&Checkup::CheckupPanel::current);
    if (!checkup) return {};
    return {checkup->ContainerSetting1->ListBox1,
            [checkup]() -> QWidget* { return checkup->findChild<Checkup::CheckupSheet*>(); },
            [checkup](QWidget* sheet) {
                static_cast<Checkup::CheckupSheet*>(sheet)->PushButton2->click();
                checkup->hide();
            }};
}

const struct {
    const char* name;
    OpeningList (*open)();
} kOpeningLists[] = {
    {"stock list", stockList},
    {"checkup list", checkupList},
};

void returnInLists(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    for (const auto& row : kOpeningLists) {
        SCOPED_TRACE(row.name);
        const OpeningList opening = row.open();
        ASSERT_TRUE(opening.list) << "did not show";
        ASSERT_GT(opening.list->rows()->count(), 0) << "no rows";
        opening.list->setSelectedRow(0);
        opening.list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(xstep::spinUntil([&] { return opening.list->hasFocus(); }));
        ASSERT_TRUE(xstep::key(QStringLiteral("Return")));
        QWidget* window = nullptr;
        EXPECT_TRUE(xstep::spinUntil([&] {
            window = opening.opened();
            return window && window->isVisible();
        })) << "Return opened nothing";
        if (window) opening.close(window);
        ASSERT_TRUE(xstep::spinUntil([&] { return !xstep::modalShowing(); })) << "a sheet stays";
    }
    document->closeWithoutAsking();
}

// ---- Space and Return on the − of a + − pair --------------------------------------------------

// A list with its + − pair under it, and how its window goes away.
struct PairUnderList {
    ListBoxGeneral* list = nullptr;
    AddRemoveButtons* pair = nullptr;
    QWidget* window = nullptr;
};

PairUnderList stockPair() {
    Installed<PanelServices>::get().showStockPanel();
    StockPanel* stock = activePanel(&StockPanel::current);
    if (!stock) return {};
    return {stock->Listbox1, stock->CanvasListAddRemove, stock};
}

PairUnderList formatPair() {
    Installed<PanelServices>::get().showFormatPanel();
    FormatPanel* format = activePanel(&FormatPanel::current);
    if (!format) return {};
    return {format->Listbox1, format->CanvasListAddRemove, format};
}

const struct {
    const char* name;
    PairUnderList (*open)();
    const char* key;
} kRemoveKeys[] = {
    {"stock window, Space", stockPair, "space"},
    {"stock window, Return", stockPair, "Return"},
    {"formatting panel, Space", formatPair, "space"},
    {"formatting panel, Enter", formatPair, "KP_Enter"},
};

// Tab on + reaches −, whose ring the row's key presses as it presses a focused button: the
// selected row goes, once.
void removeHalfKeys(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    for (const auto& row : kRemoveKeys) {
        SCOPED_TRACE(row.name);
        const PairUnderList at = row.open();
        ASSERT_TRUE(at.pair) << "did not show";
        const int rows = at.list->rows()->count();
        ASSERT_GT(rows, 0) << "no rows";
        at.list->setSelectedRow(0);
        ASSERT_TRUE(at.pair->RemoveEnabled());
        at.pair->addHalf()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(xstep::spinUntil([&] { return at.pair->addHalf()->hasFocus(); }));
        ASSERT_TRUE(xstep::key(QStringLiteral("Tab")));
        ASSERT_TRUE(xstep::spinUntil([&] { return at.pair->removeHalf()->hasFocus(); }))
            << "Tab on + did not reach −";
        int removes = 0;
        const QMetaObject::Connection counting =
            QObject::connect(at.pair, &AddRemoveButtons::Remove, [&] { ++removes; });
        ASSERT_TRUE(xstep::key(QLatin1String(row.key)));
        EXPECT_TRUE(xstep::spinUntil([&] { return at.list->rows()->count() == rows - 1; }))
            << "the row stays";
        xstep::readThrough();
        EXPECT_EQ(removes, 1);
        QObject::disconnect(counting);
        at.window->hide();
    }
    document->closeWithoutAsking();
}

// ---- The first keys in a sheet or panel that the keys opened -----------------------------------

// The window-group sheet, active, once Ctrl+Alt+R opened it.
QWidget* registerSheetShown() {
    RegisterFrameSheet* sheet = nullptr;
    return xstep::spinUntil([&] {
        sheet = RegisterFrameSheet::current();
        return sheet && QApplication::activeWindow() == sheet;
    })
               ? sheet
               : nullptr;
}

// The find panel, active, once Ctrl+F opened it.
QWidget* findPanelShown() {
    FindPanel* find = nullptr;
    if (!xstep::spinUntil([&] { return (find = FindPanel::existing()) && find->isVisible(); }))
        return nullptr;
    return xstep::activate(find) ? find : nullptr;
}

// The code-point panel, active, once Ctrl+U opened it, with the focus brought to its input field
// with Tab, as a user reaches it.
QWidget* codepointFieldReached() {
    CodepointPanel* panel = nullptr;
    if (!xstep::spinUntil([&] {
            return (panel = qobject_cast<CodepointPanel*>(Alive::myCodepointPanel.data())) &&
                   panel->isVisible();
        }) ||
        !xstep::activate(panel))
        return nullptr;
    for (int tabs = 0; tabs < 4 && !panel->TextField1->hasFocus(); ++tabs) {
        QWidget* before = QApplication::focusWidget();
        if (!xstep::key(QStringLiteral("Tab"))) return nullptr;
        xstep::spinUntil([&] { return QApplication::focusWidget() != before; });
    }
    return panel->TextField1->hasFocus() ? panel : nullptr;
}

// What is wrong after the keys, empty when nothing is; and how the window is put away.
QString registerSheetOutcome(QWidget* window, Window1*) {
    auto* sheet = static_cast<RegisterFrameSheet*>(window);
    // The name "Untitled" is selected at first: the typing replaces it.
    if (!xstep::spinUntil([&] { return sheet->TextField1->text() == QStringLiteral("ab cd"); }))
        return QStringLiteral("the name field holds \"%1\", the focus is on %2")
            .arg(sheet->TextField1->text(),
                 sheet->focusWidget() ? sheet->focusWidget()->objectName() : QStringLiteral("nothing"));
    xstep::readThrough();
    if (const int rows = sheet->ListBox1->rows()->count(); rows != 0)
        return QStringLiteral("the Space registered %1 group(s)").arg(rows);
    return {};
}

void cancelRegisterSheet(QWidget* window) {
    static_cast<RegisterFrameSheet*>(window)->PushButton2->click();
}

QString findPanelOutcome(QWidget* window, Window1*) {
    return xstep::spinUntil([&] { return !window->isVisible(); }) ? QString()
                                                                  : QStringLiteral("the find panel stays");
}

QString codepointOutcome(QWidget*, Window1* document) {
    return xstep::spinUntil([&] { return xstep::textOf(document).contains(QStringLiteral("\u3042")); })
               ? QString()
               : QStringLiteral("the document holds \"%1\"").arg(xstep::textOf(document));
}

void hideWindow(QWidget* window) {
    window->hide();
}

const struct {
    const char* name;
    const char* opening; // the shortcut, from the document window
    QWidget* (*shown)();
    const char* typed; // typed first, if anything
    const char* key;   // then pressed, if anything
    QString (*outcome)(QWidget* window, Window1* document);
    void (*putAway)(QWidget* window);
} kFirstKeys[] = {
    {"register sheet: typing goes into the name", "ctrl+alt+r", registerSheetShown, "ab cd", nullptr,
     registerSheetOutcome, cancelRegisterSheet},
    {"find panel: Escape closes it", "ctrl+f", findPanelShown, nullptr, "Escape", findPanelOutcome,
     hideWindow},
    {"code-point field: Return presses Input", "ctrl+u", codepointFieldReached, "3042", "Return",
     codepointOutcome, hideWindow},
};

void firstFieldEscapeAndReturn(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    QStringList failures;
    for (const auto& row : kFirstKeys) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(xstep::activate(document));
        ASSERT_TRUE(xstep::key(QLatin1String(row.opening)));
        QPointer<QWidget> window = row.shown();
        ASSERT_TRUE(window) << row.opening << " showed no window to type in";
        if (row.typed) {
            ASSERT_TRUE(xstep::type(QLatin1String(row.typed)));
        }
        if (row.key) {
            ASSERT_TRUE(xstep::key(QLatin1String(row.key)));
        }
        const QString failure = row.outcome(window, document);
        if (!failure.isEmpty()) failures << QLatin1String(row.name) + QStringLiteral(": ") + failure;
        if (window && window->isVisible()) row.putAway(window);
        ASSERT_TRUE(xstep::spinUntil([&] { return !xstep::modalShowing(); })) << "a sheet stays";
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("; ")).toStdString();
    document->closeWithoutAsking();
}

struct Step {
    const char* name;
    void (*run)(const QString& folder);
};

const Step kSteps[] = {
    {"SaveQuestionTabOrder", saveQuestionTabOrder},
    {"EditMenuByAlt", editMenuByAlt},
    {"EditMenuByF10", editMenuByF10},
    {"MenusByAltLetterInEnglish", menusByAltLetterInEnglish},
    {"MenusByAltLetterInJapanese", menusByAltLetterInJapanese},
    {"PatternFieldTab", patternFieldTab},
    {"RegisterSheetKeys", registerSheetKeys},
    {"PreferencesEscape", preferencesEscape},
    {"PanelTabChains", panelTabChains},
    {"PreferencesPages", preferencesPages},
    {"ReturnInLists", returnInLists},
    {"RemoveHalfKeys", removeHalfKeys},
    {"ReturnOnTheFocusedControl", returnOnTheFocusedControl},
    {"FirstFieldEscapeAndReturn", firstFieldEscapeAndReturn},
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

} // namespace

class KeyboardUseOnX : public ::testing::TestWithParam<Step> {};

TEST_P(KeyboardUseOnX, OnADesktop) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("KeyboardUseOnXStep.Run"), kStepVariable,
                                                      QLatin1String(GetParam().name));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, KeyboardUseOnX, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             return std::string(info.param.name);
                         });

// The step, in a copy of this program on the X platform.
TEST(KeyboardUseOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by KeyboardUseOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString name = qEnvironmentVariable(kStepVariable);
    for (const Step& step : kSteps)
        if (name == QLatin1String(step.name))
            return step.run(tovtest::freshFolder(QStringLiteral("keyboard-use")));
    FAIL() << "no step " << name.toStdString();
}
