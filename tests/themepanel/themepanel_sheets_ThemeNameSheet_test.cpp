// The theme-naming sheet: its proposals, the check on every change, the refused period, the
// cleaning, and what Save changes in mode 0 (a new saved theme) and mode 1 (a new name).
#include "themepanel/ui/ThemeNameSheet.h"

#include "../themes/ThemeWindowSupport.h"
#include "app/ui/MainMenuBar.h"
#include "shared/AliveTheme.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/ui/Alive.h"
#include "themepanel/ThemeNames.h"
#include "themepanel/ui/ThemeMenu.h"
#include "themepanel/ui/ThemeSheets.h"
#include "themepanel_sheets_FakeHost.h"
#include "themes/ThemeFile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

using sheettest::FakeHost;
using sheettest::names;
using sheettest::setThemes;

// showThemeNameSheet leaves the sheet it opened in Alive::myThemeNameSheet. The qobject_cast gives
// null when that holds no ThemeNameSheet, which callers assert against.
ThemeNameSheet* openSheet(FakeHost& host, int mode) {
    ThemeSheets::showThemeNameSheet(host, themeServices(), mode);
    return qobject_cast<ThemeNameSheet*>(Alive::myThemeNameSheet.data());
}

// The state the user sees: the field, whether Save is enabled, the message line.
struct Shown {
    QString field;
    bool save;
    QString message;
    // The defaulted equality lets one EXPECT_EQ compare all three fields, and the operator<< below
    // prints a mismatch in full.
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << '"' << s.field.toStdString() << "\" save=" << s.save << " \"" << s.message.toStdString()
               << '"';
}
Shown shown(ThemeNameSheet* sheet) {
    return {sheet->TextFieldThemeName->text(), sheet->SaveButton->isEnabled(), sheet->Label1->text()};
}

// The English message shown when the field matches an existing theme's name, ignoring letter case.
const QString kUsed = QStringLiteral("This name is used.");

// The themes as Theme.xml holds them.
QStringList savedNames() {
    // ReadThemeXMLFile replaces Theme::ALL, so the in-memory list is kept aside and put back. The
    // caller's state is unchanged, and only the file's names are returned.
    const QList<Theme::ThemePtr> inMemory = Theme::ALL;
    Theme::ReadThemeXMLFile(tovtest::installedAlerts());
    const QStringList result = names(Theme::ALL);
    Theme::ALL = inMemory;
    return result;
}

QString tickedThemeItem() {
    for (QAction* a : MainMenuBar::menu(QStringLiteral("ViewTheme"))->actions())
        if (a->isChecked() && a->text() != QLatin1String("Setting...")) return a->text();
    return {};
}

} // namespace

TEST(ThemeNameSheet, ProposesANameTheCheckAccepts) {
    // In mode 0 the proposal is the name plus " Copy", then " Copy1", " Copy2" and so on until no
    // theme matches, ignoring case. Mode 1 proposes the current name, and another theme with the
    // same name ignoring case disables Save. With no selection, or with mode 2, the field stays
    // empty and Save stays disabled.
    struct Case {
        const char* what;
        QStringList themes;
        int selected;
        int mode;
        Shown wanted;
    } cases[] = {
        {"copy", {"Night", "Day"}, 0, 0, {"Night Copy", true, ""}},
        {"copy taken", {"Night", "Night Copy"}, 0, 0, {"Night Copy1", true, ""}},
        {"two taken", {"Night", "Night Copy", "Night Copy1"}, 0, 0, {"Night Copy2", true, ""}},
        {"case ignored", {"Night", "night copy"}, 0, 0, {"Night Copy1", true, ""}},
        {"rename", {"Night", "Day"}, 0, 1, {"Night", true, ""}},
        {"rename, name twice", {"Night", "-", "NIGHT"}, 0, 1, {"Night", false, kUsed}},
        {"no themes", {}, -1, 0, {"", false, ""}},
        {"no themes, rename", {}, -1, 1, {"", false, ""}},
        {"other mode", {"Night"}, 0, 2, {"", false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setThemes(c.themes);
        FakeHost host(c.selected);
        ThemeNameSheet* sheet = openSheet(host, c.mode);
        ASSERT_NE(sheet, nullptr);
        // The sheet is parented to the host's window and shown at once.
        EXPECT_EQ(sheet->parentWidget(), &host.window);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(shown(sheet), c.wanted);
        // Cancel clears Alive::myThemeNameSheet, leaves the theme list as it was and writes no
        // themes file.
        sheet->CancelButton->click();
        EXPECT_EQ(Alive::myThemeNameSheet, nullptr);
        EXPECT_EQ(names(Theme::ALL), c.themes);
        EXPECT_FALSE(QFile::exists(Theme::getThemesFile()));
    }
}

TEST(ThemeNameSheet, ChecksEveryChangeAndRefusesATypedPeriod) {
    // The "-" entry is a separator; the steps below show it is treated as a name that cannot be
    // used.
    setThemes({"Night", "-"});
    FakeHost host(0);
    ThemeNameSheet* sheet = openSheet(host, 0);
    QLineEdit* field = sheet->TextFieldThemeName;
    struct Step {
        QString text;
        Shown wanted;
    } steps[] = {
        {"-", {"-", false, ""}},
        {"nIGHT", {"nIGHT", false, kUsed}},
        {"Nightfall", {"Nightfall", true, ""}},
        {"", {"", false, ""}},
        {"night copy", {"night copy", true, ""}},
        {"-- ", {"-- ", true, ""}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text.toStdString());
        // setText alone triggers the check, so every change updates Save and the message without a
        // click.
        field->setText(s.text);
        EXPECT_EQ(shown(sheet), s.wanted);
    }
    // The steps above used setText, which keeps periods. Typing through keys is where periods are
    // refused.
    field->clear();
    field->setFocus();
    // Each period is dropped as it is typed, so ".a.b." leaves "ab".
    QTest::keyClicks(field, QStringLiteral(".a.b."));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    sheet->CancelButton->click();
}

// On Save, one leading period is removed (".night" gives "night", "..night" gives ".night"). Tabs,
// line breaks and U+2028 are also removed. In the fourth case, A followed by U+030A is composed
// into U+00C5 while U+212B stays. The cleaned name is then checked again: ".Day" becomes the used
// "Day", "\t-" becomes the separator and "\n" becomes empty.
TEST(ThemeNameSheet, CleansTheNameAndChecksWhatIsLeft) {
    struct Case {
        QString typed;
        QString saved; // empty: nothing saved, the sheet stays open
        QString message;
    } cases[] = {
        {".night", "night", ""},
        {"..night", ".night", ""},
        {"Ni\tght\n\u2028", "Night", ""},
        {"\u212B\u0041\u030A", "\u212B\u00C5", ""},
        {".Day", "", kUsed},
        {"\t-", "", ""},
        {"\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        setThemes({"Day"});
        FakeHost host(0);
        ThemeNameSheet* sheet = openSheet(host, 0);
        sheet->TextFieldThemeName->setText(c.typed);
        // Save is enabled for every typed text, so any refusal comes from the check on the cleaned
        // name at Save.
        ASSERT_TRUE(sheet->SaveButton->isEnabled());
        sheet->SaveButton->click();
        if (c.saved.isEmpty()) {
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_FALSE(sheet->SaveButton->isEnabled());
            EXPECT_EQ(sheet->Label1->text(), c.message);
            EXPECT_EQ(names(Theme::ALL), QStringList{"Day"});
            sheet->CancelButton->click();
        } else {
            EXPECT_EQ(Alive::myThemeNameSheet, nullptr);
            EXPECT_EQ(names(Theme::ALL), (QStringList{"Day", c.saved}));
        }
    }
}

TEST(ThemeNameSheet, SaveAsStoresTheWorkingCopyAsTheLastTheme) {
    // Runs once with an open document window and once with App::w set to null, which covers both
    // places the new theme can go.
    for (bool withWindow : {true, false}) {
        SCOPED_TRACE(withWindow ? "with a window" : "without a window");
        AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
        std::unique_ptr<themetest::Document> doc;
        if (withWindow) doc = std::make_unique<themetest::Document>();
        App::w = doc ? doc->window.get() : nullptr;
        setThemes({"Night", "-", "Day"});
        FakeHost host(2);
        // An edit to the host's working copy that is not yet saved must appear in the new theme.
        // This shows that Save stores the working copy, not the selected saved theme.
        host.copy->BackColor = Color(0x0F1E2D); // an edit not yet saved
        ThemeNameSheet* sheet = openSheet(host, 0);
        EXPECT_EQ(sheet->TextFieldThemeName->text(), QStringLiteral("Day Copy"));
        sheet->SaveButton->click();

        // The new theme is appended after every other theme rather than placed next to the theme
        // it came from.
        ASSERT_EQ(names(Theme::ALL), (QStringList{"Night", "-", "Day", "Day Copy"}));
        const Theme::ThemePtr made = Theme::ALL.last();
        EXPECT_EQ(made->BackColor, Color(0x0F1E2D));
        // A theme made this way is its own parent.
        EXPECT_EQ(made->ParentThemeID, made->ID);
        // The file read back matches memory, so Save wrote the list.
        EXPECT_EQ(savedNames(), names(Theme::ALL));
        EXPECT_EQ(host.rows, names(Theme::ALL));
        // The host's list is refreshed, its selection moves to the new row 3, and that row is
        // applied exactly once.
        EXPECT_EQ(host.selected, 3);
        EXPECT_EQ(host.applied, QList<int>{3});
        EXPECT_EQ(host.copy->ParentThemeID, made->ID);
        EXPECT_EQ(tickedThemeItem(), QStringLiteral("Day Copy"));
        if (withWindow) {
            EXPECT_EQ(doc->view->sc->ParentThemeID, made->ID);
            EXPECT_EQ(doc->view->appearance().myBackgraundColor, Color(0x0F1E2D));
        } else {
            // Without a window, the working copy is kept as the last window theme.
            EXPECT_EQ(AliveTheme::LastWindowThemeClass, host.copy);
        }
        // Deleted so the next pass, and the next test, starts without a themes file.
        QFile::remove(Theme::getThemesFile());
    }
}

TEST(ThemeNameSheet, ChangeNameKeepsTheIDAndPlace) {
    AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
    setThemes({"Night", "-", "Day"});
    const QString id = Theme::ALL[2]->ID;
    FakeHost host(2);

    // The same name, retyped: nothing changes, nothing is written.
    ThemeNameSheet* sheet = openSheet(host, 1);
    // Retyping the exact current name closes the sheet without writing the file or applying
    // anything.
    sheet->TextFieldThemeName->setText(QStringLiteral("Day"));
    sheet->SaveButton->click();
    EXPECT_EQ(Alive::myThemeNameSheet, nullptr);
    EXPECT_FALSE(QFile::exists(Theme::getThemesFile()));
    EXPECT_TRUE(host.applied.isEmpty());

    // A change of letter case alone renames.
    sheet = openSheet(host, 1);
    // A change of letter case alone counts as a new name. The theme keeps its ID and its index 2,
    // and the file is written.
    sheet->TextFieldThemeName->setText(QStringLiteral("DAY"));
    sheet->SaveButton->click();
    EXPECT_EQ(names(Theme::ALL), (QStringList{"Night", "-", "DAY"}));
    EXPECT_EQ(Theme::ALL[2]->ID, id);
    EXPECT_EQ(savedNames(), names(Theme::ALL));
    // Reading the file back keeps the same ID, so the ID is stored rather than made again on load.
    Theme::ReadThemeXMLFile(tovtest::installedAlerts());
    EXPECT_EQ(Theme::ALL[2]->ID, id);
    EXPECT_EQ(host.rows, (QStringList{"Night", "-", "DAY"}));
    EXPECT_EQ(host.selected, 2);
    EXPECT_EQ(host.applied, QList<int>{2});
}

TEST(ThemeNames, UniqueImportNamesAndExportFileNames) {
    const QString id = QStringLiteral("2025-02-03 04:05:06");
    // The name matches "Night" ignoring case, so " " plus the id is appended.
    EXPECT_EQ(ThemeNames::uniqueImportedName("night", {"Day", "Night"}, id), "night " + id);
    // When the suffixed name is also taken, the id is appended again.
    EXPECT_EQ(ThemeNames::uniqueImportedName("Night", {"Night", "Night " + id}, id),
              "Night " + id + " " + id);
    // Rows already passed are not compared again.
    EXPECT_EQ(ThemeNames::uniqueImportedName("Night", {"Night " + id, "Night"}, id), "Night " + id);
    // The separator name comes back unchanged.
    EXPECT_EQ(ThemeNames::uniqueImportedName("-", {"Day"}, id), "-");
    // The slash and the control characters (a tab and U+0085) each become "_", and ".theme" is
    // appended.
    EXPECT_EQ(ThemeNames::exportFileName("a/b\tc\u0085d"), "a_b_c_d.theme");
    EXPECT_EQ(ThemeNames::exportFileName("-"), "-.theme");
}

TEST(ThemeNameSheet, ProposalInJapanese) {
    setThemes({"Night"});
    // With the interface language switched, both the proposal suffix and the button text change.
    // The message is compared with Localized, not with the English text.
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    FakeHost host(0);
    ThemeNameSheet* sheet = openSheet(host, 0);
    EXPECT_EQ(sheet->TextFieldThemeName->text(), QStringLiteral("Night コピー"));
    EXPECT_EQ(sheet->SaveButton->text(), QStringLiteral("保存"));
    sheet->TextFieldThemeName->setText(QStringLiteral("night"));
    EXPECT_EQ(sheet->Label1->text(), Localized::kThis_name_is_used());
    EXPECT_NE(sheet->Label1->text(), kUsed);
    sheet->CancelButton->click();
}
