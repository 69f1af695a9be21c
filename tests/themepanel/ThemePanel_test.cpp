// The theme panel on the real theme model and text view: opening, the theme it shows, live
// editing through every control, the colour wells and the shared colour panel, the font list and
// its search, the gear menu, the close box and the real close.
#include "FitSupport.h"
#include "LowerLinksStandIn.h"
#include "StandInLinks.h"
#include "TestSupport.h"
#include "document/ui/Shell.h"
#include "text/Installed.h"
#include "themepanel/ui/ThemePanel.h"

#include "../themes/ThemeTestSupport.h"
#include "../themes/ThemeWindowSupport.h"
#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "controls/ListRows.h"
#include "controls/ui/ColorWellNEW.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/SettingButton.h"
#include "document/ui/ThemeApply.h"
#include "editor/ui/TextLayoutCache.h"
#include "shared/AliveTheme.h"
#include "shared/AppSupport.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "shared/ui/WindowEx.h"
#include "themepanel/FontMenu.h"
#include "themepanel/ThemePanelRules.h"
#include "themepanel/ui/ColorPanel.h"
#include "themepanel/ui/ThemeNameSheet.h"
#include "themepanel/ui/ThemePanelHost.h"
#include "themepanel/ui/ThemeReadFontsSheet.h"
#include "themepanel/ui/UpDownArrows.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

using themetest::Document;

// A saved theme with every value set, drawn in an installed font.
Theme::ThemePtr savedTheme(const QString& name, const QString& id) {
    auto t = std::make_shared<Theme::ThemeClass>(themetest::fullTheme(id));
    t->Name = name;
    t->ParentThemeID = id;
    t->FontName = QStringLiteral("DejaVuSansMono");
    t->FontSize = 12;
    t->LineSpacing = 3;
    t->InvisiblesFontID = 2;
    t->TabWidthCount = 4;
    t->TabWidthBase = 1;
    t->SelectColorUseSystem = false;
    t->ShowInvisibles = false;
    return t;
}

class ThemePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
        Theme::ALL = {AliveTheme::DefaultThemeClass, savedTheme(QStringLiteral("Night"), kNight),
                      savedTheme(QStringLiteral("-"), QStringLiteral("2020-01-01 00:00:03")),
                      savedTheme(QStringLiteral("Paper"), kPaper)};
        Theme::ALL[3]->BackColor = Color(0xFFFFF0);
        Theme::ALL[3]->FontName = QStringLiteral("DejaVuSerif");
    }
    void TearDown() override {
        if (ColorPanel::exists()) ColorPanel::Close();
        delete ThemePanel::existing();
        lower.menu = {};
    }

    // Shows the panel as the View menu's command does.
    ThemePanel* show() {
        Installed<PanelServices>::get().showThemePanel();
        QCoreApplication::processEvents();
        return ThemePanel::existing();
    }

    // The gear menu's items by tag, as its click builds them, choosing the one tagged `choose`
    // (-1: dismissed).
    QMap<int, bool> gearMenu(ThemePanel* panel, int choose = -1) {
        QMap<int, bool> items;
        lower.menu = [&](QMenu* menu, const QPoint&) -> QAction* {
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) continue;
                items[a->data().toInt()] = a->isEnabled();
                if (a->data().toInt() == choose) chosen = a;
            }
            return chosen;
        };
        panel->SettingButton1_Action();
        return items;
    }

    QColor markColour(ThemePanel* panel) {
        const QImage picture = panel->grab().toImage();
        return picture.pixelColor(picture.width() / 2, 49);
    }

    static inline const QString kNight = QStringLiteral("2020-01-01 00:00:02");
    static inline const QString kPaper = QStringLiteral("2020-01-01 00:00:04");
    // View > Themes rebuilt with these ticked, in place of the menu's rebuilding.
    struct MenuTicks : tovtest::StandInLinks {
        QList<qint64> ticks;
        void RefrashViewThemeMenu(qint64 index) override { ticks << index; }
    } links;
    QList<qint64>& menuTicks = links.ticks;
    // The gear menu's choice and the quitting state are the test's, installed over the links above.
    tovtest::LowerLinksStandIn lower;
};

TEST_F(ThemePanelTest, OpensRegisteredWithEveryThemeAndTheCurrentDocumentsTheme) {
    Document doc;
    Theme::SetTheme(App::w, themeServices(), Theme::ALL[1], true, false, false);
    ThemePanel* panel = show();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Alive::myThemePanel, panel);
    EXPECT_EQ(panel->windowTitle(), Localized::kThemeSetting());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(Theme::themePanelIsVisible(themeServices()));

    // One pop-up row per saved theme, the separator keeping its row.
    ASSERT_EQ(panel->PopupMenuTheme->count(), 4);
    EXPECT_EQ(panel->PopupMenuTheme->itemText(1), QStringLiteral("Night"));
    EXPECT_EQ(panel->PopupMenuTheme->itemText(3), QStringLiteral("Paper"));
    EXPECT_FALSE(panel->PopupMenuTheme->model()->flags(panel->PopupMenuTheme->model()->index(2, 0)) &
                 Qt::ItemIsEnabled);

    // A fresh working copy of the window's theme, every control showing it.
    const Theme::ThemePtr windowTheme = doc.view->sc;
    ASSERT_TRUE(panel->sc);
    EXPECT_NE(panel->sc, windowTheme);
    EXPECT_EQ(themetest::values(*panel->sc), themetest::values(*windowTheme));
    EXPECT_EQ(panel->sc->ParentThemeID, kNight);
    EXPECT_EQ(panel->popupSelectedIndex(), 1);
    EXPECT_EQ(panel->popupText(), QStringLiteral("Night"));
    EXPECT_TRUE(panel->isSame());
    EXPECT_EQ(panel->ColorWellText->FillColor(), forNSColor::ColorToNSColor(windowTheme->TextColor));
    EXPECT_EQ(panel->ColorWellBackground->FillColor(), forNSColor::ColorToNSColor(windowTheme->BackColor));
    EXPECT_EQ(panel->ColorWellTabLines->Margin(), 5);
    EXPECT_EQ(panel->PopupMenuTabBase->currentIndex(), 1);
    EXPECT_FALSE(panel->CheckBoxShowInvisibles->isChecked());
    EXPECT_TRUE(panel->CheckBoxShowTabLines->isChecked());
    EXPECT_FALSE(panel->CheckBoxSystemColor->isChecked());
    EXPECT_TRUE(panel->ColorWellSelection->Enabled());
    EXPECT_EQ(panel->LabelLineSpacing->text(), Localized::kLineSpacing() + QStringLiteral(": 3"));
    EXPECT_EQ(panel->LabelTabWidth->text(), Localized::kTabWidth() + QStringLiteral(": 4"));
    EXPECT_EQ(panel->TextFieldFont->text(), QStringLiteral("DejaVu Sans Mono - 12 pt"));
    const int row = panel->Listbox1->selectedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(panel->fontOfRow(row), QStringLiteral("DejaVuSansMono"));
    EXPECT_EQ(markColour(panel), QColor(0xC0, 0xC0, 0xC0));

    // The command shows it again; the close box hides it.
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(Theme::themePanelIsVisible(themeServices()));
    EXPECT_EQ(Alive::myThemePanel, panel);
    Installed<PanelServices>::get().showThemePanel();
    EXPECT_EQ(ThemePanel::existing(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(Theme::themePanelIsVisible(themeServices()));
}

TEST_F(ThemePanelTest, FillingThePanelWritesNothingAndAMissingFontKeepsItsName) {
    // A theme naming a font that is not installed, the system selection colour switched on and a
    // stored colour other than the system's, and no document window: the panel shows the stand-in
    // font and the system colour but keeps every value of the theme, so no mark shows. The panel
    // first shows a theme with other values, so that every control changes.
    Theme::ALL[1]->FontName = QStringLiteral("HiraKakuProN-W3");
    Theme::ALL[1]->SelectColorUseSystem = true;
    Theme::ALL[1]->SelectColor = Color(0x010203);
    Theme::ALL[1]->ShowInvisibles = true;
    Theme::ALL[1]->TabWidthBase = 0;
    AliveTheme::LastWindowThemeClass = Theme::makeNewThemeClassChild(*Theme::ALL[3]);
    ThemePanel* panel = show();
    ASSERT_FALSE(panel->CheckBoxSystemColor->isChecked());
    ASSERT_FALSE(panel->CheckBoxShowInvisibles->isChecked());
    ASSERT_EQ(panel->PopupMenuTabBase->currentIndex(), 1);
    Theme::SetTheme(App::w, themeServices(), Theme::makeNewThemeClassChild(*Theme::ALL[1]), false, true,
                    false);
    ASSERT_TRUE(panel->sc);
    EXPECT_EQ(themetest::values(*panel->sc), themetest::values(*Theme::ALL[1]));
    EXPECT_TRUE(panel->isSame());
    EXPECT_EQ(markColour(panel), QColor(0xC0, 0xC0, 0xC0));
    const int row = panel->Listbox1->selectedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(panel->Listbox1->rows()->cell(row, 0), QStringLiteral("Noto Sans CJK JP"));
    EXPECT_EQ(panel->TextFieldFont->text(), QStringLiteral("Noto Sans CJK JP - 12 pt"));
    EXPECT_TRUE(panel->CheckBoxSystemColor->isChecked());
    EXPECT_FALSE(panel->ColorWellSelection->Enabled());
    EXPECT_EQ(panel->Label3->palette().color(QPalette::WindowText), QColor(0x6C, 0x6C, 0x6C));

    // Shown with a document window, the same holds for the window's copy.
    Document doc;
    Theme::SetTheme(App::w, themeServices(), Theme::ALL[1], true, true, false);
    EXPECT_EQ(doc.view->sc->FontName, QStringLiteral("HiraKakuProN-W3"));
    EXPECT_EQ(panel->sc->FontName, QStringLiteral("HiraKakuProN-W3"));
    EXPECT_TRUE(panel->isSame());
    EXPECT_GE(panel->Listbox1->selectedRow(), 0);
}

TEST_F(ThemePanelTest, EveryControlEditsTheDocumentLive) {
    Document doc;
    Theme::SetTheme(App::w, themeServices(), Theme::ALL[1], true, false, false);
    ThemePanel* panel = show();
    QuimbrelTextView& view = *doc.view;
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool()> applied;
        QString label; // the label or field that shows the new value, if any
        std::function<QString()> shown;
    };
    const auto click = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, 8)); };
    const auto up = [](UpDownArrows* a) { a->clickAt(1); };
    const auto down = [](UpDownArrows* a) { a->clickAt(a->height() - 1); };
    const Case cases[] = {
        {"show invisibles",
         [&] { click(panel->CheckBoxShowInvisibles); },
         [&] { return view.appearance().myShowInvisibles && panel->sc->ShowInvisibles; },
         {},
         {}},
        {"show tab lines",
         [&] { click(panel->CheckBoxShowTabLines); },
         [&] { return !view.appearance().myShowTabLines && !panel->sc->ShowTabLines; },
         {},
         {}},
        {"tab unit",
         [&] {
             panel->PopupMenuTabBase->setCurrentIndex(2);
             Q_EMIT panel->PopupMenuTabBase->activated(2);
         },
         [&] { return view.appearance().myTabWidthBase == 2 && panel->sc->TabWidthBase == 2; },
         {},
         {}},
        {"line spacing up", [&] { up(panel->UpDownArrowsLineSpacing); },
         [&] { return view.appearance().myLineSpacing == 4 && panel->sc->LineSpacing == 4; },
         Localized::kLineSpacing() + QStringLiteral(": 4"), [&] { return panel->LabelLineSpacing->text(); }},
        {"tab width down", [&] { down(panel->UpDownArrowsTabWidth); },
         [&] { return view.appearance().myTabWidthCount == 3 && panel->sc->TabWidthCount == 3; },
         Localized::kTabWidth() + QStringLiteral(": 3"), [&] { return panel->LabelTabWidth->text(); }},
        {"font size up", [&] { up(panel->UpDownArrowsFontSize); },
         [&] { return view.appearance().myFontSize == 13 && panel->sc->FontSize == 13; },
         QStringLiteral("DejaVu Sans Mono - 13 pt"), [&] { return panel->TextFieldFont->text(); }},
        {"invisibles font down raises it",
         [&] { down(panel->UpDownArrowsInvisibles); },
         [&] { return view.appearance().myInvisiblesFontID == 3 && panel->sc->InvisiblesFontID == 3; },
         {},
         {}},
        {"system colour",
         [&] { click(panel->CheckBoxSystemColor); },
         [&] {
             const Color system = forNSColor::NSColorToColor(
                 QApplication::palette().color(QPalette::Active, QPalette::Highlight));
             return view.appearance().myUseSystemColor && panel->sc->SelectColorUseSystem &&
                    panel->sc->SelectColor == system && !panel->ColorWellSelection->Enabled() &&
                    panel->Label3->palette().color(QPalette::WindowText) == QColor(0x6C, 0x6C, 0x6C);
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the saved theme.
        panel->popupSetSelectedIndex(1);
        ASSERT_TRUE(panel->isSame());
        c.act();
        EXPECT_TRUE(c.applied());
        if (!c.label.isEmpty()) {
            EXPECT_EQ(c.shown(), c.label);
        }
        EXPECT_FALSE(panel->isSame());
        EXPECT_EQ(markColour(panel), QColor(0xEE, 0x22, 0x0C));
        // The window's working copy took the edit; the saved theme did not.
        EXPECT_TRUE(ThemePanelRules::isSameTheme(*doc.view->sc, *panel->sc));
        EXPECT_EQ(Theme::ALL[1]->ShowInvisibles, false);
    }

    // At a bound a stepper changes nothing and applies nothing.
    panel->popupSetSelectedIndex(1);
    panel->sc->TabWidthCount = 1;
    const Theme::ThemePtr windowCopy = doc.view->sc;
    down(panel->UpDownArrowsTabWidth);
    EXPECT_EQ(panel->sc->TabWidthCount, 1);
    EXPECT_EQ(doc.view->sc, windowCopy);
}

TEST_F(ThemePanelTest, FontListSelectsSearchesAndSetsTheFont) {
    Document doc;
    Theme::SetTheme(App::w, themeServices(), Theme::ALL[1], true, false, false);
    ThemePanel* panel = show();
    ListRows* rows = panel->Listbox1->rows();
    ASSERT_EQ(rows->count(), FontMenu::fonts().size());
    // The found row is the fourth visible one.
    const int found = panel->Listbox1->selectedRow();
    ASSERT_GT(found, 3);
    EXPECT_EQ(panel->Listbox1->indexAt(QPoint(5, 2)).row(), found - 3);

    // Clicking a row takes its PostScript name, keeps the size and applies it.
    int serif = -1;
    for (int r = 0; r < rows->count(); ++r)
        if (panel->fontOfRow(r) == QLatin1String("DejaVuSerif-Bold")) serif = r;
    ASSERT_GE(serif, 0);
    panel->Listbox1->setSelectedRow(serif);
    EXPECT_EQ(panel->sc->FontName, QStringLiteral("DejaVuSerif-Bold"));
    EXPECT_EQ(panel->sc->FontSize, 12);
    EXPECT_EQ(doc.view->appearance().myFontName, QStringLiteral("DejaVuSerif-Bold"));
    EXPECT_EQ(panel->TextFieldFont->text(), QStringLiteral("DejaVu Serif Bold - 12 pt"));
    EXPECT_FALSE(panel->isSame());

    // The search runs on Return, not while typing; letter case does not matter; a name found
    // only in the PostScript name is listed under the display name.
    const auto listed = [&] {
        QStringList names;
        for (int r = 0; r < rows->count(); ++r)
            names << rows->cell(r, 0);
        return names;
    };
    const QStringList all = listed();
    QTest::keyClicks(panel->ControlFontSearch, QStringLiteral("cjkJP"));
    EXPECT_EQ(listed(), all);
    QTest::keyClick(panel->ControlFontSearch, Qt::Key_Return);
    const QStringList cjk = listed();
    EXPECT_TRUE(cjk.contains(QStringLiteral("Noto Sans CJK JP")));
    EXPECT_FALSE(cjk.contains(QStringLiteral("Noto Sans CJK KR")));
    panel->SearchFont(QStringLiteral("CJKJP"));
    EXPECT_EQ(listed(), cjk);
    // The current font is not among them: nothing is selected, the field and the theme stay.
    EXPECT_EQ(panel->Listbox1->selectedRow(), -1);
    EXPECT_EQ(panel->sc->FontName, QStringLiteral("DejaVuSerif-Bold"));
    EXPECT_EQ(panel->TextFieldFont->text(), QStringLiteral("DejaVu Serif Bold - 12 pt"));
    // Clearing the field lists every font again, the current one selected.
    panel->ControlFontSearch->clear();
    EXPECT_EQ(listed(), all);
    EXPECT_EQ(panel->fontOfRow(panel->Listbox1->selectedRow()), QStringLiteral("DejaVuSerif-Bold"));

    // A click in the font field selects nothing and leaves the caret at the start.
    QTest::mouseDClick(panel->TextFieldFont, Qt::LeftButton);
    panel->TextFieldFont->setSelection(2, 3);
    EXPECT_FALSE(panel->TextFieldFont->hasSelectedText());
    EXPECT_EQ(panel->TextFieldFont->cursorPosition(), 0);
}

// After a search the current font's row is the fourth visible one, as after the list's filling,
// even near the end of a short list of matches: the list then scrolls on past its last row.
TEST_F(ThemePanelTest, ASearchShowsTheCurrentFontAsTheFourthVisibleRow) {
    const QString current = QStringLiteral("NotoSansMonoCJKtc-Regular"); // the last "mono" face
    Theme::ALL[1]->FontName = current;
    Document doc;
    Theme::SetTheme(App::w, themeServices(), Theme::ALL[1], true, false, false);
    ThemePanel* panel = show();
    panel->resize(panel->width(), panel->minimumHeight() + 110); // about ten rows: "mono" scrolls
    QCoreApplication::processEvents();
    ListBoxGeneral* list = panel->Listbox1;
    const auto firstVisible = [list] { return list->indexAt(QPoint(5, 2)).row(); };
    for (const char* search : {"mono", "MONO", "", "tc-"}) {
        SCOPED_TRACE(search);
        QTest::keyClicks(panel->ControlFontSearch, QString::fromLatin1(search));
        QTest::keyClick(panel->ControlFontSearch, Qt::Key_Return);
        QCoreApplication::processEvents();
        const int found = list->selectedRow();
        ASSERT_GE(found, 0);
        EXPECT_EQ(panel->fontOfRow(found), current);
        EXPECT_EQ(firstVisible(), std::max(0, found - 3));
        panel->ControlFontSearch->clear();
    }
}

TEST_F(ThemePanelTest, LoadingSheetShowsWhileTheCacheFillsOnlyOnce) {
    FontMenu::resetForTesting();
    struct SheetWatch : FontMenu::FillObserver {
        int fills = 0;
        bool sheetShown = false;
        void fillStarting() override {
            ++fills;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* sheet = qobject_cast<ThemeReadFontsSheet*>(w); sheet && sheet->isVisible())
                    for (QLabel* label : sheet->findChildren<QLabel*>())
                        sheetShown |= label->text() == Localized::kLoadingFonts();
        }
    } watch;
    const int& fills = watch.fills;
    const bool& sheetShown = watch.sheetShown;
    ThemePanel::showPanel(themeServices(), &watch);
    QCoreApplication::processEvents();
    ThemePanel* panel = ThemePanel::existing();
    EXPECT_EQ(fills, 1);
    EXPECT_TRUE(sheetShown);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<ThemeReadFontsSheet*>(w)) {
            EXPECT_FALSE(sheet->isVisible());
        }
    EXPECT_GT(panel->Listbox1->rows()->count(), 0);
    panel->makeFontList();
    EXPECT_EQ(fills, 1);
}

TEST_F(ThemePanelTest, ChoosingASavedThemeAppliesItEverywhere) {
    Document doc;
    Theme::SetTheme(App::w, themeServices(), Theme::ALL[1], true, false, false);
    ThemePanel* panel = show();
    panel->UpDownArrowsLineSpacing->clickAt(1);
    ASSERT_FALSE(panel->isSame());
    menuTicks.clear();
    panel->PopupMenuTheme->setCurrentIndex(3);
    Q_EMIT panel->PopupMenuTheme->activated(3);
    EXPECT_EQ(doc.view->appearance().myBackgraundColor, Color(0xFFFFF0));
    EXPECT_EQ(doc.view->sc->ParentThemeID, kPaper);
    EXPECT_EQ(panel->sc->ParentThemeID, kPaper);
    EXPECT_EQ(panel->ColorWellBackground->FillColor(), QColor(0xFF, 0xFF, 0xF0));
    EXPECT_EQ(panel->TextFieldFont->text(), QStringLiteral("DejaVu Serif - 12 pt"));
    EXPECT_TRUE(panel->isSame());
    EXPECT_EQ(menuTicks, QList<qint64>{3});

    // While the panel is being filled, a change of the pop-up does nothing.
    panel->setOpening(true);
    panel->PopupMenuTheme->setCurrentIndex(1);
    Q_EMIT panel->PopupMenuTheme->activated(1);
    panel->setOpening(false);
    EXPECT_EQ(doc.view->sc->ParentThemeID, kPaper);
}

TEST_F(ThemePanelTest, ColourWellsShareTheColourPanel) {
    Document doc;
    Theme::SetTheme(App::w, themeServices(), Theme::ALL[1], true, false, false);
    ThemePanel* panel = show();
    const auto click = [](ColorWellNEW* well) {
        QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(10, 10));
    };

    click(panel->ColorWellText);
    ASSERT_TRUE(ColorPanel::isVisible());
    EXPECT_EQ(ColorPanel::target(), int(Theme::TargetText));
    EXPECT_EQ(ColorPanel::dialog()->currentColor(), forNSColor::ColorToNSColor(Theme::ALL[1]->TextColor));
    // Pressing another well releases the first and retargets the panel.
    click(panel->ColorWellBackground);
    EXPECT_FALSE(panel->ColorWellText->Value());
    EXPECT_TRUE(panel->ColorWellBackground->Value());
    EXPECT_EQ(ColorPanel::target(), int(Theme::TargetBackground));
    EXPECT_EQ(ColorPanel::dialog()->currentColor(), forNSColor::ColorToNSColor(Theme::ALL[1]->BackColor));

    // A colour picked reaches the working copy, the document and the well.
    ColorPanel::dialog()->setCurrentColor(QColor(0x20, 0x40, 0x60));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->sc->BackColor, Color(0x204060));
    EXPECT_EQ(doc.view->appearance().myBackgraundColor, Color(0x204060));
    EXPECT_EQ(panel->ColorWellBackground->FillColor(), QColor(0x20, 0x40, 0x60));
    EXPECT_FALSE(panel->isSame());

    // A change elsewhere keeps the colour panel on the pressed well.
    panel->UpDownArrowsLineSpacing->clickAt(1);
    EXPECT_EQ(ColorPanel::target(), int(Theme::TargetBackground));

    // Pressing the pressed well again releases it and closes the colour panel.
    click(panel->ColorWellBackground);
    EXPECT_FALSE(ColorPanel::isVisible());
    EXPECT_EQ(ColorPanel::target(), int(Theme::TargetNone));

    // The close box closes the colour panel and releases every well.
    click(panel->ColorWellCursor);
    ASSERT_TRUE(ColorPanel::isVisible());
    panel->close();
    EXPECT_FALSE(ColorPanel::isVisible());
    EXPECT_FALSE(panel->IsAnyColorWellPressed());

    // Closing the colour panel itself releases the wells too.
    panel->setIsVisible(true);
    click(panel->ColorWellInvisibles);
    ColorPanel::dialog()->close();
    EXPECT_FALSE(panel->IsAnyColorWellPressed());
}

TEST_F(ThemePanelTest, AColourChangeOnALargeDocumentLaysNothingOutAgain) {
    QString text;
    const QString line = QStringLiteral("The quick brown fox\tjumps over the lazy dog 0123456789\n");
    text.reserve(line.size() * 200000);
    for (int i = 0; i < 200000; ++i)
        text += line;
    Document doc(text);
    // Measuring unseen lines in idle time lays out whatever the panel does; only what the colour
    // change itself lays out is counted.
    doc.view->setAllowsNonContiguousLayout(true);
    Theme::SetTheme(App::w, themeServices(), Theme::ALL[1], true, false, false);
    ThemePanel* panel = show();
    doc.view->viewport()->repaint();
    QCoreApplication::processEvents();
    const qint64 before = TextLayoutCache::layoutsBuilt();

    QTest::mouseClick(panel->ColorWellText, Qt::LeftButton, {}, QPoint(10, 10));
    for (int step = 0; step < 5; ++step) {
        ColorPanel::dialog()->setCurrentColor(QColor(0x10 * step, 0x20, 0x30));
        QCoreApplication::processEvents();
        doc.view->viewport()->repaint();
    }
    EXPECT_EQ(doc.view->appearance().myTextColor, Color(0x402030));
    EXPECT_EQ(TextLayoutCache::layoutsBuilt(), before);
}

TEST_F(ThemePanelTest, WithoutADocumentWindowTheEditedCopyIsTheLastWindowsTheme) {
    ASSERT_TRUE(App::w.isNull());
    ThemePanel* panel = show();
    // With neither a window nor a last window's theme, the default theme shows.
    EXPECT_EQ(panel->popupSelectedIndex(), 0);
    EXPECT_EQ(themetest::values(*panel->sc), themetest::values(*AliveTheme::DefaultThemeClass));
    panel->UpDownArrowsFontSize->clickAt(1);
    EXPECT_EQ(AliveTheme::LastWindowThemeClass, panel->sc);
    EXPECT_EQ(panel->sc->FontSize, 13);
    QTest::mouseClick(panel->CheckBoxShowInvisibles, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_EQ(AliveTheme::LastWindowThemeClass, panel->sc);
    EXPECT_FALSE(panel->sc->ShowInvisibles);
}

TEST_F(ThemePanelTest, GearMenuEnablesFromTheMarkAndSavesOverTheSelectedTheme) {
    Document doc;
    ThemePanel* panel = show();
    enum { SaveAs = 0, Save = 1, Manage = 2, ChangeName = 4 };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QMap<int, bool> expected;
    };
    const Case cases[] = {
        {"default theme, unchanged",
         [&] { panel->popupSetSelectedIndex(0); },
         {{SaveAs, true}, {Save, false}, {Manage, true}, {ChangeName, false}}},
        {"default theme, changed",
         [&] {
             panel->popupSetSelectedIndex(0);
             panel->UpDownArrowsTabWidth->clickAt(1);
         },
         {{SaveAs, true}, {Save, false}, {Manage, true}, {ChangeName, false}}},
        {"another theme, unchanged",
         [&] { panel->popupSetSelectedIndex(1); },
         {{SaveAs, true}, {Save, false}, {Manage, true}, {ChangeName, true}}},
        {"another theme, changed",
         [&] {
             panel->popupSetSelectedIndex(1);
             panel->UpDownArrowsTabWidth->clickAt(1);
         },
         {{SaveAs, true}, {Save, true}, {Manage, true}, {ChangeName, false}}},
        {"no saved themes",
         [&] {
             Theme::ALL.clear();
             panel->popupRemoveAllRows();
         },
         {{SaveAs, true}, {Save, false}, {Manage, false}, {ChangeName, false}}},
    };
    const QList<Theme::ThemePtr> themes = Theme::ALL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Theme::ALL = themes;
        panel->popupRemoveAllRows();
        for (const auto& t : themes)
            panel->popupAddRow(t->Name);
        c.setUp();
        EXPECT_EQ(gearMenu(panel), c.expected);
    }

    // Save: the entry keeps its name and place under a new ID, the copy derives from it, the mark
    // clears and Theme.xml holds it.
    Theme::ALL = themes;
    panel->popupRemoveAllRows();
    for (const auto& t : themes)
        panel->popupAddRow(t->Name);
    panel->popupSetSelectedIndex(1);
    panel->UpDownArrowsTabWidth->clickAt(1);
    gearMenu(panel, Save);
    ASSERT_EQ(Theme::ALL.size(), 4);
    EXPECT_EQ(Theme::ALL[1]->Name, QStringLiteral("Night"));
    EXPECT_NE(Theme::ALL[1]->ID, kNight);
    EXPECT_EQ(Theme::ALL[1]->ParentThemeID, Theme::ALL[1]->ID);
    EXPECT_EQ(Theme::ALL[1]->TabWidthCount, 5);
    EXPECT_EQ(panel->sc->ParentThemeID, Theme::ALL[1]->ID);
    EXPECT_EQ(doc.view->sc->ParentThemeID, Theme::ALL[1]->ID);
    EXPECT_TRUE(panel->isSame());
    EXPECT_EQ(gearMenu(panel)[Save], false);
    QFile file(Theme::getThemesFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(Theme::ALL[1]->ID.toUtf8()));

    // Dismissing the menu, and the naming sheet's modes.
    const QList<Theme::ThemePtr> saved = Theme::ALL;
    gearMenu(panel, -1);
    EXPECT_EQ(Theme::ALL, saved);
    const auto nameSheetMode = [] {
        const auto* sheet = qobject_cast<ThemeNameSheet*>(Alive::myThemeNameSheet.data());
        return sheet ? sheet->mode() : -1;
    };
    gearMenu(panel, ChangeName);
    EXPECT_EQ(nameSheetMode(), 1);
    gearMenu(panel, SaveAs);
    EXPECT_EQ(nameSheetMode(), 0);
}

// The shipped default theme is stored under its English name; in either interface language it is
// neither saved over nor renamed, however the panel's copy has been changed.
TEST_F(ThemePanelTest, TheShippedDefaultThemeIsKeptInEitherLanguage) {
    enum { SaveAs = 0, Save = 1, Manage = 2, ChangeName = 4 };
    QFile::remove(Theme::getThemesFile());
    Theme::ReadThemeXMLFile(tovtest::installedAlerts());
    ASSERT_FALSE(Theme::ALL.isEmpty());
    ASSERT_EQ(Theme::ALL[0]->Name, QStringLiteral("Snow White"));
    ASSERT_EQ(Theme::ALL[0]->ID, QLatin1String(ThemePanelRules::kShippedDefaultThemeID));
    const QList<Theme::ThemePtr> shipped = Theme::ALL;
    for (const char* lang : {"en", "ja"}) {
        SCOPED_TRACE(lang);
        Localization::setInterfaceLanguage(QString::fromLatin1(lang));
        Theme::ALL = shipped;
        Document doc;
        Theme::SetTheme(App::w, themeServices(), Theme::ALL[0], true, false, false);
        ThemePanel* panel = show();
        panel->popupSetSelectedIndex(0);
        ASSERT_EQ(panel->popupText(), QStringLiteral("Snow White"));
        panel->UpDownArrowsTabWidth->clickAt(1);
        ASSERT_FALSE(panel->isSame());
        const QMap<int, bool> expected{{SaveAs, true}, {Save, false}, {Manage, true}, {ChangeName, false}};
        EXPECT_EQ(gearMenu(panel), expected);
        // Even a stale choice of Save leaves the shipped theme as it was.
        gearMenu(panel, Save);
        EXPECT_EQ(Theme::ALL[0], shipped[0]);
        EXPECT_EQ(Theme::ALL[0]->TabWidthCount, 2);
        delete panel;
    }
    Localization::setInterfaceLanguage(QStringLiteral("en"));
}

TEST_F(ThemePanelTest, JapaneseLayoutAndStoredFrame) {
    struct Case {
        const char* lang;
        int shift;
    };
    for (const Case& c : {Case{"en", 0}, Case{"ja", 4}}) {
        SCOPED_TRACE(c.lang);
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        forPlefs::pThemePanelWidth = 200;
        forPlefs::pThemePanelHeight = 300;
        ThemePanel* panel = show();
        EXPECT_EQ(panel->CheckBoxShowInvisibles->x(), 150 + c.shift);
        EXPECT_EQ(panel->CheckBoxShowTabLines->x(), 129 + c.shift);
        EXPECT_EQ(panel->CheckBoxSystemColor->x(), 129 + c.shift);
        EXPECT_EQ(panel->UpDownArrowsInvisibles->x(), 131 + c.shift);
        EXPECT_EQ(panel->ColorWellText->x(), 12);
        // A stored frame below the minimum is raised, in the preferences too.
        EXPECT_EQ(forPlefs::pThemePanelWidth, 275);
        EXPECT_EQ(forPlefs::pThemePanelHeight, 400);
        EXPECT_GE(panel->width(), 275);
        EXPECT_GE(panel->height(), 400);
        // The font list and search field follow the window's size.
        EXPECT_EQ(panel->ControlFontSearch->geometry().bottom(), panel->height() - 500 + 464 + 19);
        EXPECT_EQ(panel->Listbox1->width(), panel->width() + 2);

        // The real close, at quit, stores the frame also of a hidden panel and unregisters it.
        panel->close();
        ASSERT_FALSE(panel->isVisible());
        lower.quitting = [] { return true; };
        const WindowPlacement::StoredFrame frame = WindowEx::storedFrameOf(panel);
        forPlefs::pThemePanelWidth = 1;
        panel->close();
        lower.quitting = {};
        EXPECT_EQ(forPlefs::pThemePanelWidth, frame.width);
        EXPECT_EQ(forPlefs::pThemePanelX, frame.x);
        EXPECT_TRUE(Alive::myThemePanel.isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ThemePanel::existing(), nullptr);
    }
}

} // namespace

// The font list draws its rows in the small system font, 11 points, 15 points high.
TEST_F(ThemePanelTest, TheFontListsRowsAreFifteenPointsHigh) {
    Document doc;
    ThemePanel* panel = show();
    ASSERT_NE(panel, nullptr);
    ASSERT_GT(panel->Listbox1->rows()->count(), 0);
    EXPECT_EQ(panel->Listbox1->font().pixelSize(), 11);
    EXPECT_EQ(tovtest::rowHeight(panel->Listbox1), 15);
}
