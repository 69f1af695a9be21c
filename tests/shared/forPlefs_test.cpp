// The preferences store: defaults, the file form of keys and values, malformed and missing values,
// the editor snapshot and the Open Recent list, on real INI files under the temporary HOME.
#include "shared/forPlefs.h"

#include "TestSupport.h"
#include "shared/AliveTheme.h"
#include "shared/OpenRecent.h"
#include "shared/PrefsValues.h"
#include "shared/ResourcesFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

using namespace forPlefs;

// Readable failure messages for texts.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Every stored global outside the editor snapshot, by kind, with its key and default.
struct FrameRow {
    // The key exactly as the preferences code uses it, before QSettings escapes it for the file.
    const char* key;
    // The order matches the stored text, e.g. "530, 500, 655, 400" for the document window is y
    // 530, x 500, width 655 and height 400.
    std::array<qint64*, 4> globals; // y, x, width, height
    std::array<qint64, 4> def;
};
// The document window key begins with a full-width letter, U+FF57, and is written to the file as
// %UFF57. The ASCII spelling "windowSetting" is neither written nor read.
const FrameRow kFrames[] = {
    {"StockPanelSetting",
     {&pStockPanelY, &pStockPanelX, &pStockPanelWidth, &pStockPanelHeight},
     {820, 500, 320, 300}},
    {"ｗindowSetting", {&pWinY, &pWinX, &pWinWidth, &pWinHeight}, {530, 500, 655, 400}},
    {"ThemePanelSetting",
     {&pThemePanelY, &pThemePanelX, &pThemePanelWidth, &pThemePanelHeight},
     {400, 500, 290, 590}},
    {"find:WindowSetting", {&pFindWinY, &pFindWinX, &pFindWinWidth, &pFindWinHeight}, {780, 100, 600, 250}},
    {"CheckupSetting",
     {&pCheckupPanelY, &pCheckupPanelX, &pCheckupPanelWidth, &pCheckupPanelHeight},
     {170, 140, 330, 570}},
    {"CodepointPanelSetting",
     {&pCodepointPanelY, &pCodepointPanelX, &pCodepointPanelWidth, &pCodepointPanelHeight},
     {1390, 500, 300, 220}},
    {"FormatPanelSetting",
     {&pFormatPanelY, &pFormatPanelX, &pFormatPanelWidth, &pFormatPanelHeight},
     {470, 500, 300, 450}},
};

struct IntegerRow {
    const char* key;
    qint64* global;
    qint64 def;
    // Codes with a table need a value from it, or the read would refuse the value set by
    // setEveryOther. For example, OpenEncodingID uses 7, which CodeOutsideItsTableIsIgnored lists
    // as accepted.
    qint64 other = 0; // for a code from a table: another of its codes (0: any number will do)
};
// One row per stored integer. Rows with a fourth value name a code that their table accepts.
const IntegerRow kIntegers[] = {
    {"ThemeManageSheetWidth", &pThemeManageSheetWidth, 270},
    {"ThemeManageSheetHeight", &pThemeManageSheetHeight, 250},
    {"FormatManageSheetWidth", &pFormatManageSheetWidth, 270},
    {"FormatManageSheetHeight", &pFormatManageSheetHeight, 250},
    {"FormatSheetWidth", &pFormatSheetWidth, 0},
    {"FormatSheetHeight", &pFormatSheetHeight, 0},
    {"FormattingPopupID", &pFormattingPopupID, 0},
    {"OpenEncodingID", &pOpenEncodingID, 0, 7},
    {"SaveLineBreaksID", &pSaveLineBreaksID, 0, 2},
    {"SaveEncodingID", &pSaveEncodingID, 0, 2},
    {"Checkup:SplitterPos", &pCheckupSplitterPos, 310},
    {"MarginLR", &pMarginLR, 4},
    {"MarginTB", &pMarginTB, 13},
};

struct BooleanRow {
    const char* key;
    bool* global;
    bool def;
};
// setEveryOther stores the negation of each default, so every row is checked in its non-default
// state.
const BooleanRow kBooleans[] = {
    {"OpenReplaceAllWithLF", &pOpenReplaceAllWithLF, true},
    {"OpenConposite", &pOpenConposite, true},
    {"SaveLineBreaksCP932CRLF", &pSaveLineBreaksCP932CRLF, true},
    {"SaveForciblyAddTXT", &pSaveForciblyAddTXT, true},
    {"SaveAttachEA", &pSaveAttachEA, true},
    {"SaveLineBreaksMacJPCR", &pSaveLineBreaksMacJPCR, true},
    {"DocumentRunSelectOnly", &pDocumentRunSelectOnly, false},
    {"find:UseRegEx", &pFindUseRegEx, false},
    {"find:IgnoreCase", &pFindIgnoreCase, false},
    {"find:WrapAround", &pFindWrapAround, true},
    {"find:OnlySelection", &pFindOnlySelection, false},
    {"checkup:CompositeOnUpdate", &pCheckupCompositeOnUpdate, true},
    {"PrioritizeReadingSpeed", &pNewDocPrioritizeReadingSpeed, false},
    {"LineWrapText", &pNewDocLineWrapText, true},
};

// Values unlike every default: negative frame origins, a number past 32 bits, texts that need
// quoting in the file.
std::array<qint64, 4> otherFrame(int i) {
    // Each row gets distinct values from its index, so two frames swapped on write or read would
    // be caught. For example, row 0 gives {-10, 20, 300, 400}.
    return {-(10 + i), 20 + i, 300 + i, 400 + i};
}
qint64 otherInteger(int i) {
    // A listed table code is used as it stands; any other number could be refused as outside the
    // table.
    if (kIntegers[i].other != 0) return kIntegers[i].other;
    // The first row gets 2^40, which only survives if integers are stored and read as 64 bits. The
    // others get 1000 plus their index.
    return i == 0 ? (qint64(1) << 40) : 1000 + i;
}
// Non-ASCII text mixed with a comma, a quote, an @, a backslash and a newline, all of which
// QSettings must quote or escape for the text to read back unchanged.
const QString kOtherFind = QStringLiteral("検索, \"引用\" @at\\back\nline");
const QString kOtherReplace = QStringLiteral("置換 a,b");
// Not a whole number, yet exact in binary (39/4), so the equality check after a round trip through
// text is sound.
constexpr double kOtherFindFontSize = 9.75;

// Every snapshot field differs from a default-constructed theme. The name is not among the
// snapshot globals and so is never compared.
Theme::ThemePtr sampleTheme() {
    auto t = std::make_shared<Theme::ThemeClass>();
    t->ID = QStringLiteral("2024-05-06 07:08:09");
    t->ParentThemeID = QStringLiteral("2023-01-02 03:04:05");
    t->Name = QStringLiteral("not stored");
    t->FontName = QStringLiteral("Noto Sans CJK JP");
    t->FontSize = 15.5;
    t->LineSpacing = 3;
    t->InvisiblesFontID = 2;
    t->TabWidthCount = 8;
    t->TabWidthBase = 1;
    t->TextColor = Color(0x102030);
    t->BackColor = Color(0xF0E0D0);
    t->InsertionPointColor = Color(0x0000FF);
    t->InvisiblesColor = Color(0x808080);
    t->SelectColor = Color(0xFFFF00);
    t->TabLinesColor = Color(0x00FF00);
    t->SelectColorUseSystem = true;
    t->ShowInvisibles = true;
    t->ShowTabLines = true;
    return t;
}

// Compares each editor snapshot global with the matching theme field. Line spacing is compared as
// a double because the global holds a real while the theme holds a whole number.
void expectSnapshotOf(const Theme::ThemeClass& t) {
    EXPECT_EQ(pRecentThemeID, t.ID);
    EXPECT_EQ(pRecentParentThemeID, t.ParentThemeID);
    EXPECT_EQ(pEditTextColor, t.TextColor);
    EXPECT_EQ(pEditBackColor, t.BackColor);
    EXPECT_EQ(pEditFontName, t.FontName);
    EXPECT_EQ(pEditFontSize, t.FontSize);
    EXPECT_EQ(pEditLineSpacing, double(t.LineSpacing));
    EXPECT_EQ(pEditInvisiblesColor, t.InvisiblesColor);
    EXPECT_EQ(pEditShowInvisibles, t.ShowInvisibles);
    EXPECT_EQ(pEditInvisiblesFontID, t.InvisiblesFontID);
    EXPECT_EQ(pEditSelectColor, t.SelectColor);
    EXPECT_EQ(pEditSelectColorUseSystem, t.SelectColorUseSystem);
    EXPECT_EQ(pEditTabWidthBase, t.TabWidthBase);
    EXPECT_EQ(pEditTabWidthCount, t.TabWidthCount);
    EXPECT_EQ(pEditTabLinesColor, t.TabLinesColor);
    EXPECT_EQ(pEditShowTabLines, t.ShowTabLines);
    EXPECT_EQ(pEditInsertionPointColor, t.InsertionPointColor);
}

// Checks every global against its default. The snapshot is compared with a default-constructed
// theme, and the alias must be empty.
void expectEveryDefault() {
    for (const FrameRow& r : kFrames)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(*r.globals[k], r.def[k]) << r.key << " element " << k;
    for (const IntegerRow& r : kIntegers)
        EXPECT_EQ(*r.global, r.def) << r.key;
    for (const BooleanRow& r : kBooleans)
        EXPECT_EQ(*r.global, r.def) << r.key;
    EXPECT_EQ(pFindFontSize, 14.0);
    EXPECT_TRUE(pFindStr.isEmpty());
    EXPECT_TRUE(pFindReplaceStr.isEmpty());
    expectSnapshotOf(Theme::ThemeClass()); // empty texts, 0, black, false
    EXPECT_TRUE(pRecentUseFileAlias.isEmpty());
}

// Covers the frames, integers, booleans and find globals. The snapshot and the alias are left out,
// because the write takes them from the last window's theme and pRecentUseFileAlias, which each
// test sets itself.
void setEveryOther() {
    for (int i = 0; const FrameRow& r : kFrames) {
        const auto f = otherFrame(i++);
        for (int k = 0; k < 4; ++k)
            *r.globals[k] = f[k];
    }
    for (int i = 0; const IntegerRow& r : kIntegers)
        *r.global = otherInteger(i++);
    for (const BooleanRow& r : kBooleans)
        *r.global = !r.def;
    pFindFontSize = kOtherFindFontSize;
    pFindStr = kOtherFind;
    pFindReplaceStr = kOtherReplace;
}

// Recomputes the same values by index as setEveryOther, so the two must keep walking the tables in
// the same order.
void expectEveryOther() {
    for (int i = 0; const FrameRow& r : kFrames) {
        const auto f = otherFrame(i++);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(*r.globals[k], f[k]) << r.key << " element " << k;
    }
    for (int i = 0; const IntegerRow& r : kIntegers)
        EXPECT_EQ(*r.global, otherInteger(i++)) << r.key;
    for (const BooleanRow& r : kBooleans)
        EXPECT_EQ(*r.global, !r.def) << r.key;
    EXPECT_EQ(pFindFontSize, kOtherFindFontSize);
    EXPECT_EQ(pFindStr, kOtherFind);
    EXPECT_EQ(pFindReplaceStr, kOtherReplace);
}

// A key as QSettings escapes it in the INI file.
QString iniKey(const QString& key) {
    // Mirrors how QSettings escapes a key in an INI file. Letters, digits, '_', '-' and '.' stay
    // as they are; other units below 0x100 become % with two upper-case hex digits, and the rest
    // become %U with four. For example, ' ' gives %20, ':' gives %3A and U+FF57 gives %UFF57.
    QString out;
    for (QChar c : key) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
            u == '-' || u == '.')
            out += c;
        else if (u < 0x100)
            out += QLatin1Char('%') + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += QLatin1String("%U") + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
    return out;
}

struct RawEntry {
    QString key;
    // Goes into the file verbatim, so a test can store quoted, listed or malformed text that
    // QSettings itself would never write.
    QString value; // exactly as it stands in the file
};

// Every test works on its own preferences file, named through the executable name, so that no
// test sees another's file or QSettings' in-process copy of it.
class Prefs : public ::testing::Test {
protected:
    // Each store is named after the test plus a counter. Resetting the globals, the Open Recent
    // list and the last window's theme keeps one test's state out of the next.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base_ = QStringLiteral("Prefs-%1").arg(QString::fromUtf8(info->name()));
        useNewStore();
        resetToDefaults();
        OpenRecent::arrOpenRecentFile.clear();
        AliveTheme::LastWindowThemeClass.reset();
    }
    // Puts the executable name back and clears the shared lists, so code run after this fixture
    // sees the usual file name and no leftover entries.
    void TearDown() override {
        Bundle::setExecutableName(QStringLiteral("Tovarel"));
        OpenRecent::arrOpenRecentFile.clear();
        AliveTheme::LastWindowThemeClass.reset();
    }

    // Each call gives a new file name, e.g. "Prefs-MissingKeyKeepsItsDefault-2", and so a new path
    // from preferencesFilePath that QSettings has not cached.
    void useNewStore() { Bundle::setExecutableName(base_ + QLatin1Char('-') + QString::number(++stores_)); }

    // Within one process QSettings hands back the typed values it wrote; a copy under a new name
    // is parsed from its text, as the next launch does.
    void reopenFromDisk() {
        // The bytes are read before the name changes; after useNewStore the path already points at
        // the new, empty file.
        const QByteArray bytes = tovtest::readFile(preferencesFilePath());
        useNewStore();
        ASSERT_TRUE(tovtest::writeFile(preferencesFilePath(), bytes));
    }

    // Starts a fresh store and writes the entries under a [General] section with escaped keys, as
    // QSettings would lay them out.
    void writeRawStore(const QList<RawEntry>& entries) {
        useNewStore();
        QByteArray text = "[General]\n";
        for (const RawEntry& e : entries)
            text += (iniKey(e.key) + QLatin1Char('=') + e.value + QLatin1Char('\n')).toUtf8();
        ASSERT_TRUE(tovtest::writeFile(preferencesFilePath(), text));
    }

    QStringList iniLines() const {
        // Splits on '\n' only; QSettings writes its INI lines that way on this platform.
        return QString::fromUtf8(tovtest::readFile(preferencesFilePath())).split(QLatin1Char('\n'));
    }
    // The stored text of a key; a null text when the key is not in the file.
    QString iniValue(const QString& key) const {
        // The key is escaped and '=' appended, so a key that is a prefix of another, such as
        // "MarginT", cannot match a longer one.
        const QString prefix = iniKey(key) + QLatin1Char('=');
        for (const QString& line : iniLines())
            if (line.startsWith(prefix)) return line.mid(prefix.size());
        // A null text marks a missing key, which callers can tell apart from a key stored with an
        // empty value, such as RecentThemeID written as "".
        return QString();
    }

private:
    QString base_;
    int stores_ = 0;
};

// The path is the config home, then a "quimbrel" folder, then the executable name with ".ini". It
// changes as soon as the name changes.
TEST_F(Prefs, PathFollowsConfigHomeAndExecutableName) {
    Bundle::setExecutableName(QStringLiteral("Tovarel"));
    EXPECT_EQ(preferencesFilePath(), tovtest::configHome() + QStringLiteral("/quimbrel/Tovarel.ini"));
    Bundle::setExecutableName(QStringLiteral("Other"));
    EXPECT_EQ(preferencesFilePath(), tovtest::configHome() + QStringLiteral("/quimbrel/Other.ini"));
}

TEST_F(Prefs, EmptyStoreKeepsEveryDefault) {
    // A fresh store name means no file yet, so the read below starts from nothing at all.
    ASSERT_FALSE(QFileInfo::exists(preferencesFilePath()));
    UserDefaultsRead();
    // With no version key the version reads as 0 and nothing else is taken.
    EXPECT_EQ(thisPrefsVer, 0);
    expectEveryDefault();
    EXPECT_EQ(pWinWidth, 655);
    EXPECT_EQ(pFindFontSize, 14.0);
    EXPECT_EQ(pMarginTB, 13);
    EXPECT_TRUE(pOpenConposite);
    EXPECT_TRUE(OpenRecent::arrOpenRecentFile.isEmpty());
}

// Values are taken only from stores of version 6 or later. The version itself is recorded even
// when it is too old ("5" gives 5), but a missing or non-numeric one gives 0.
TEST_F(Prefs, OnlyVersionSixOrLaterIsRead) {
    struct Case {
        const char* version; // nullptr: the key is missing
        qint64 expectedVer;
        bool read;
    };
    const Case cases[] = {
        {"5", 5, false}, {nullptr, 0, false}, {"six", 0, false}, {"6", 6, true}, {"7", 7, true}};
    for (const Case& c : cases) {
        resetToDefaults();
        QList<RawEntry> entries = {
            {"MarginTB", "21"}, {"ｗindowSetting", "1, 2, 3, 4"}, {"OpenConposite", "false"}};
        // The version key contains a blank, written as "Prefs%20Ver".
        if (c.version) entries.append(RawEntry{"Prefs Ver", c.version});
        writeRawStore(entries);
        UserDefaultsRead();
        const char* label = c.version ? c.version : "missing";
        EXPECT_EQ(thisPrefsVer, c.expectedVer) << label;
        EXPECT_EQ(pMarginTB, c.read ? 21 : 13) << label;
        EXPECT_EQ(pWinY, c.read ? 1 : 530) << label;
        EXPECT_EQ(pOpenConposite, !c.read) << label;
    }
}

TEST_F(Prefs, PreferencesFileThatIsNoFileKeepsTheDefaultsAndIsSetAside) {
    // Each kind of preferences path that is not a regular data file is tried in its own fresh
    // store.
    for (const tovtest::NoDataFile kind : tovtest::kNoDataFiles) {
        SCOPED_TRACE(tovtest::nameOf(kind));
        useNewStore();
        const QString file = preferencesFilePath();
        ASSERT_TRUE(tovtest::makeNoDataFile(kind, file));
        // In a child process with a time-out: a launch that waits on the FIFO or reads the endless
        // device fails here instead of holding the test program or filling the memory.
        const tovtest::ChildRun run = tovtest::runInChild([]() -> QByteArray {
            resetToDefaults();
            UserDefaultsRead();
            // The report is taken before pMarginTB changes, so "0 13" shows that nothing was read
            // from the odd file.
            QByteArray report = QByteArray::number(thisPrefsVer) + ' ' + QByteArray::number(pMarginTB);
            pMarginTB = 21;
            // Writing at quit must then produce a regular file in place of the moved-aside one.
            UserDefaultsWrite(); // at quit
            return report;
        });
        ASSERT_TRUE(run.finished) << "reading the preferences hung";
        ASSERT_EQ(run.exitCode, 0) << run.report.constData();
        EXPECT_EQ(run.report, QByteArray("0 13")); // every preference at its default

        // The name was moved aside, whatever it is, and the preferences were written.
        const QFileInfo info(file);
        // System and Hidden are included so that FIFOs, devices and broken links show up in the
        // listing of moved-aside names.
        const QStringList aside = info.dir().entryList({info.fileName() + QStringLiteral(".unreadable-*")},
                                                       QDir::AllEntries | QDir::System | QDir::Hidden);
        // Exactly one moved-aside name: the odd file was moved once and not copied or duplicated.
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(tovtest::isNoDataFile(kind, info.path() + QLatin1Char('/') + aside[0]));
        // The new preferences file is regular and not a link, so the next launch reads real data.
        EXPECT_TRUE(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink());
        EXPECT_EQ(iniValue(QStringLiteral("MarginTB")), QStringLiteral("21"));
    }
}

// Reads twice: once from what QSettings keeps in memory after its own write, and once from the
// file's text under a new name, as at the next launch.
TEST_F(Prefs, WriteThenReadRestoresEveryGlobal) {
    setEveryOther();
    const Theme::ThemePtr theme = sampleTheme();
    AliveTheme::LastWindowThemeClass = theme;
    // Seventy bytes, including NUL, 0xFF, a newline and Base64's own symbols. That encodes to 96
    // Base64 characters, more than one 76-character line.
    const AliasString alias("\0\xff\n=+/ bytes of an alias record that run past one Base64 line of 76", 70);
    pRecentUseFileAlias = alias;
    UserDefaultsWrite();

    // Resetting before reading proves the values come from the store and not from memory left over
    // from the write.
    resetToDefaults();
    expectEveryDefault();

    UserDefaultsRead(); // the values QSettings keeps from its own write
    EXPECT_EQ(thisPrefsVer, 6);
    expectEveryOther();
    expectSnapshotOf(*theme);
    EXPECT_EQ(pRecentUseFileAlias, alias);

    resetToDefaults();
    reopenFromDisk();
    UserDefaultsRead(); // the file's text, as at the next launch
    EXPECT_EQ(thisPrefsVer, 6);
    expectEveryOther();
    expectSnapshotOf(*theme);
    EXPECT_EQ(pRecentUseFileAlias, alias);
}

// Checks the literal text in the file: escaped keys, frames as comma lists, booleans as words, and
// colours as "&h" followed by eight hex digits.
TEST_F(Prefs, FileFormOfKeysAndValues) {
    AliveTheme::LastWindowThemeClass = sampleTheme();
    pRecentUseFileAlias = AliasString(100, 'a');
    UserDefaultsWrite();
    const QStringList lines = iniLines();
    // Blanks, colons and letters outside ASCII in keys are escaped, and read back under the key.
    EXPECT_TRUE(lines.contains(QStringLiteral("Prefs%20Ver=6")));
    // The document frame is written with its defaults, proving a write stores every frame even
    // when none was changed.
    EXPECT_TRUE(lines.contains(QStringLiteral("%UFF57indowSetting=530, 500, 655, 400")));
    EXPECT_TRUE(lines.contains(QStringLiteral("find%3AWindowSetting=780, 100, 600, 250")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Checkup%3ASplitterPos=310")));
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith(QLatin1String("windowSetting=")));
    EXPECT_EQ(iniValue("findFontSize"), "14");
    EXPECT_EQ(iniValue("OpenConposite"), "true");
    EXPECT_EQ(iniValue("DocumentRunSelectOnly"), "false");
    // Colour 0x102030 is written as "&h00102030": eight upper-case hex digits after "&h".
    EXPECT_EQ(iniValue("EditTextColor"), "&h00102030");
    EXPECT_EQ(iniValue("EditSelectedTextBackgraundColor"), "&h00FFFF00");
    // The stored key keeps its leading 'p', unlike the other editor keys.
    EXPECT_EQ(iniValue("pEditSelectColorUseSystem"), "true");
    EXPECT_EQ(iniValue("EditLineSpacing"), "3");
    EXPECT_EQ(iniValue("EditFontSize"), "15.5");
    // One line of standard Base64, quoted by QSettings because of its padding "=".
    EXPECT_EQ(iniValue("RecentUseFile"), '"' + QString::fromLatin1(AliasString(100, 'a').toBase64()) + '"');
    EXPECT_FALSE(iniValue("RecentUseFile").contains(QLatin1Char('\n')));
}

// A frame stored under the ASCII key is ignored and the defaults stay; the same text under the
// full-width key is read.
TEST_F(Prefs, DocumentFrameOnlyUnderFullWidthKey) {
    writeRawStore({{"Prefs Ver", "6"}, {"windowSetting", "1, 2, 3, 4"}});
    UserDefaultsRead();
    EXPECT_EQ(pWinY, 530);
    EXPECT_EQ(pWinX, 500);
    EXPECT_EQ(pWinWidth, 655);
    EXPECT_EQ(pWinHeight, 400);

    writeRawStore({{"Prefs Ver", "6"}, {"ｗindowSetting", "1, 2, 3, 4"}});
    UserDefaultsRead();
    EXPECT_EQ(pWinY, 1);
    EXPECT_EQ(pWinX, 2);
    EXPECT_EQ(pWinWidth, 3);
    EXPECT_EQ(pWinHeight, 4);
}

// Only the stored key changes; every absent key keeps its default, including frames and reals.
TEST_F(Prefs, MissingKeyKeepsItsDefault) {
    writeRawStore({{"Prefs Ver", "6"}, {"MarginTB", "21"}});
    UserDefaultsRead();
    EXPECT_EQ(pMarginTB, 21);
    EXPECT_EQ(pFindFontSize, 14.0);
    EXPECT_EQ(pMarginLR, 4);
    EXPECT_TRUE(pOpenConposite);
    EXPECT_EQ(pStockPanelY, 820);
}

// Each case has one bad value between valid keys. The bad key must keep its prior value, and the
// keys after it must still be read.
TEST_F(Prefs, MalformedValueIsIgnoredForThatKeyAlone) {
    const Color keepColour(0x010203);
    const QString keepText = QStringLiteral("keep");
    const AliasString keepAlias("keep");
    struct Case {
        const char* key;
        const char* value;
        std::function<void()>
            prepare; // a non-default value where a failed conversion could look like the default
        std::function<bool()> kept;
    };
    // Checks all four elements, so a frame applied in part, e.g. the first three of "1, 2, 3",
    // counts as a failure.
    const auto stockDefault = [] {
        return pStockPanelY == 820 && pStockPanelX == 500 && pStockPanelWidth == 320 &&
               pStockPanelHeight == 300;
    };
    const auto none = [] {};
    // Frames need exactly four whole numbers as an unquoted list, and a quoted frame is a single
    // text. Booleans accept only "true" and "false". Integers refuse fractions, hex and lists.
    // Reals refuse "nan" and a decimal comma. Colours need the "&h" form. A comma list is no text,
    // and an alias must be Base64.
    const Case cases[] = {
        {"StockPanelSetting", "1, 2, 3", none, stockDefault},
        {"StockPanelSetting", "1, 2, 3, 4, 5", none, stockDefault},
        {"StockPanelSetting", "1, 2, x, 4", none, stockDefault},
        {"StockPanelSetting", "", none, stockDefault},
        {"StockPanelSetting", "7", none, stockDefault},
        {"StockPanelSetting", "@Invalid()", none, stockDefault},
        {"StockPanelSetting", "\"1, 2, 3, 4\"", none, stockDefault},
        {"ThemePanelSetting", "1, 2, 3, 4, 5", none,
         [] { return pThemePanelY == 400 && pThemePanelHeight == 590; }},
        {"ｗindowSetting", "1.5, 2, 3, 4", none, [] { return pWinY == 530 && pWinWidth == 655; }},
        {"CheckupSetting", "a, b, c, d", none,
         [] { return pCheckupPanelY == 170 && pCheckupPanelHeight == 570; }},
        {"OpenConposite", "yes", none, [] { return pOpenConposite; }},
        {"find:WrapAround", "0", none, [] { return pFindWrapAround; }},
        {"DocumentRunSelectOnly", "1", none, [] { return !pDocumentRunSelectOnly; }},
        {"MarginLR", "4.5", none, [] { return pMarginLR == 4; }},
        {"MarginLR", "abc", none, [] { return pMarginLR == 4; }},
        {"MarginLR", "", none, [] { return pMarginLR == 4; }},
        {"MarginLR", "1, 2", none, [] { return pMarginLR == 4; }},
        {"Checkup:SplitterPos", "0x10", none, [] { return pCheckupSplitterPos == 310; }},
        {"findFontSize", "big", none, [] { return pFindFontSize == 14.0; }},
        {"findFontSize", "nan", none, [] { return pFindFontSize == 14.0; }},
        {"findFontSize", "1,5", none, [] { return pFindFontSize == 14.0; }},
        {"EditTextColor", "red", [&] { pEditTextColor = keepColour; },
         [&] { return pEditTextColor == keepColour; }},
        {"EditBackColor", "&h00GG0000", [&] { pEditBackColor = keepColour; },
         [&] { return pEditBackColor == keepColour; }},
        {"find:FindText", "a, b", [&] { pFindStr = keepText; }, [&] { return pFindStr == keepText; }},
        {"RecentUseFile", "not base64!", [&] { pRecentUseFileAlias = keepAlias; },
         [&] { return pRecentUseFileAlias == keepAlias; }},
    };
    for (const Case& c : cases) {
        resetToDefaults();
        // Runs after resetToDefaults so that its value is the one the read must leave in place.
        c.prepare();
        // Valid keys before and after the malformed one must still be read.
        writeRawStore({{"Prefs Ver", "6"},
                       {c.key, c.value},
                       {"ThemeManageSheetWidth", "301"},
                       {"CodepointPanelSetting", "5, 6, 7, 8"},
                       {"MarginTB", "21"}});
        UserDefaultsRead();
        // The case's key and value are printed on failure, since one loop covers every case.
        EXPECT_TRUE(c.kept()) << c.key << " = " << c.value;
        EXPECT_EQ(pThemeManageSheetWidth, 301) << c.key << " = " << c.value;
        EXPECT_EQ(pCodepointPanelY, 5) << c.key << " = " << c.value;
        EXPECT_EQ(pCodepointPanelHeight, 8) << c.key << " = " << c.value;
        EXPECT_EQ(pMarginTB, 21) << c.key << " = " << c.value;
    }
}

// A number outside the table of codes a key holds is as malformed as a word: every opening would
// fail on an unknown encoding, every save on an unknown line break. The stored value stays. Every
// code the table lists is a choice, also one no pop-up offers (opening and saving decide what it
// does).
TEST_F(Prefs, CodeOutsideItsTableIsIgnored) {
    // For each coded key: values in "out" must leave the kept value, even 4000000000, which is
    // past 32 bits; values in "in" must be read as stored, including -1 and the high codes listed.
    const struct {
        const char* key;
        qint64* global;
        qint64 kept;                  // set before reading, where a failed read could look like a default
        std::vector<const char*> out; // outside the table: ignored
        std::vector<std::pair<const char*, qint64>> in;
    } cases[] = {
        {"OpenEncodingID",
         &pOpenEncodingID,
         6,
         {"77", "-5", "8", "20", "100", "105"},
         {{"0", 0},
          {"4", 4},
          {"7", 7},
          {"-1", -1},
          {"2", 2},
          {"11", 11},
          {"12", 12},
          {"17", 17},
          {"101", 101}}},
        {"SaveEncodingID",
         &pSaveEncodingID,
         6,
         {"77", "-5", "10", "15"},
         {{"0", 0}, {"2", 2}, {"5", 5}, {"-1", -1}, {"11", 11}, {"14", 14}, {"19", 19}, {"104", 104}}},
        {"SaveLineBreaksID", &pSaveLineBreaksID, 2, {"4", "-2", "99"}, {{"0", 0}, {"3", 3}, {"-1", -1}}},
        {"TabWidthBase", &pEditTabWidthBase, 1, {"3", "-1", "4000000000"}, {{"0", 0}, {"2", 2}}},
    };
    for (const auto& c : cases) {
        for (const char* value : c.out) {
            resetToDefaults();
            *c.global = c.kept;
            // MarginTB after the refused code shows the rest of the store is still read.
            writeRawStore({{"Prefs Ver", "6"}, {c.key, value}, {"MarginTB", "21"}});
            UserDefaultsRead();
            EXPECT_EQ(*c.global, c.kept) << c.key << " = " << value;
            EXPECT_EQ(pMarginTB, 21) << c.key << " = " << value;
        }
        for (const auto& [value, read] : c.in) {
            resetToDefaults();
            *c.global = c.kept;
            // Each accepted code replaces the kept value, so kept must differ from every read
            // value it is compared against.
            writeRawStore({{"Prefs Ver", "6"}, {c.key, value}});
            UserDefaultsRead();
            EXPECT_EQ(*c.global, read) << c.key << " = " << value;
        }
    }
}

// The write takes the editor snapshot from the last window's theme, not from the snapshot globals.
TEST_F(Prefs, EditorSnapshotComesFromTheLastWindowTheme) {
    const Theme::ThemePtr theme = sampleTheme();
    AliveTheme::LastWindowThemeClass = theme;
    // A global that differs from the theme, so a write that used the globals would show in the
    // file.
    pEditTextColor = Color(0xABCDEF); // the write never looks at the snapshot globals
    pRecentThemeID = QStringLiteral("ignored");
    UserDefaultsWrite();
    EXPECT_EQ(iniValue("EditLineSpacing"), "3");
    EXPECT_EQ(iniValue("RecentThemeID"), theme->ID);

    // Without a last window's theme only the two IDs are emptied.
    AliveTheme::LastWindowThemeClass.reset();
    // With no last theme, the globals changed here must not be written; the file keeps the
    // snapshot from the previous write.
    pEditTextColor = Color(0x123456);
    pEditFontName = QStringLiteral("Other Font");
    UserDefaultsWrite();
    EXPECT_EQ(iniValue("RecentThemeID"), "");
    EXPECT_EQ(iniValue("RecentParentThemeID"), "");
    // Still the earlier theme's colour, not 0x123456.
    EXPECT_EQ(iniValue("EditTextColor"), "&h00102030");

    resetToDefaults();
    reopenFromDisk();
    UserDefaultsRead();
    // After the second write, the file holds the first theme's snapshot with both IDs empty.
    Theme::ThemeClass expected = *theme;
    expected.ID.clear();
    expected.ParentThemeID.clear();
    expectSnapshotOf(expected);
    EXPECT_EQ(pEditLineSpacing, 3.0);
}

// Files for the Open Recent list, with their canonical paths.
QStringList makeFiles(const QString& folderName, int count) {
    const QString dir = tovtest::freshFolder(folderName);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = dir + QStringLiteral("/文書 %1.txt").arg(i);
        tovtest::writeFile(path, "x");
        paths.append(QFileInfo(path).canonicalFilePath());
    }
    return paths;
}

// Resolves each Open Recent alias in list order; an alias that resolves to nothing gives an empty
// path.
QStringList recentPaths() {
    QStringList paths;
    for (const AliasString& a : OpenRecent::arrOpenRecentFile)
        paths.append(forAliasConvert::toFolderitem(a));
    return paths;
}

TEST_F(Prefs, OpenRecentListsOfEverySizeRoundTrip) {
    // Sizes 0, 1 and 3. Three files are always made, and the first size entries of them form the
    // list.
    for (int size : {0, 1, 3}) {
        const QStringList files = makeFiles(QStringLiteral("recent-%1").arg(size), 3);
        useNewStore();
        // A list stored earlier, then the list of this size: an emptied list must stay empty.
        OpenRecent::arrOpenRecentFile = {forAliasConvert::toAliasString(files[0])};
        UserDefaultsWrite();
        OpenRecent::arrOpenRecentFile.clear();
        for (int i = 0; i < size; ++i)
            OpenRecent::arrOpenRecentFile.append(forAliasConvert::toAliasString(files[i]));
        UserDefaultsWrite();
        // The key is present even for an empty list.
        EXPECT_FALSE(iniValue("openRecent").isNull()) << size;

        // The read must replace the list, not add to it, so this entry must not survive.
        OpenRecent::arrOpenRecentFile = {AliasString("stale entry")}; // the read starts from an empty list
        reopenFromDisk();
        UserDefaultsRead();
        EXPECT_EQ(recentPaths(), files.mid(0, size)) << size;
    }
}

// A file gone before the write is dropped at the write: three entries are written, separated by
// two commas. A file gone after the write is dropped at the read.
TEST_F(Prefs, OpenRecentDropsFilesThatAreGone) {
    const QStringList files = makeFiles(QStringLiteral("recent-gone"), 4);
    for (const QString& f : files)
        OpenRecent::arrOpenRecentFile.append(forAliasConvert::toAliasString(f));
    ASSERT_TRUE(QFile::remove(files[1]));
    UserDefaultsWrite();
    EXPECT_EQ(iniValue("openRecent").count(QLatin1Char(',')), 2); // three entries written

    ASSERT_TRUE(QFile::remove(files[2]));
    reopenFromDisk();
    UserDefaultsRead();
    EXPECT_EQ(recentPaths(), (QStringList{files[0], files[3]}));
}

// Among the four stored entries only the good one resolves. The others, whether refused as Base64
// or decoded to bytes that are no record, leave nothing in the list.
TEST_F(Prefs, OpenRecentDropsEntriesThatAreNotBase64) {
    const QStringList files = makeFiles(QStringLiteral("recent-bad"), 1);
    const QString good = QString::fromLatin1(forAliasConvert::toAliasString(files[0]).toBase64());
    writeRawStore({{"Prefs Ver", "6"}, {"openRecent", "QUJD!!, " + good + ", 12345, \"\""}});
    UserDefaultsRead();
    EXPECT_EQ(recentPaths(), QStringList{files[0]});
}

// After the rename, the write keeps the stored bytes, and the read replaces each entry with a
// fresh alias of the path it now resolves to.
TEST_F(Prefs, OpenRecentKeepsStoredBytesAndReadsFreshAliasAfterRename) {
    const QStringList files = makeFiles(QStringLiteral("recent-rename"), 1);
    const AliasString stored = forAliasConvert::toAliasString(files[0]);
    OpenRecent::arrOpenRecentFile = {stored};
    const QString renamed = QFileInfo(files[0]).absolutePath() + QStringLiteral("/renamed.txt");
    ASSERT_TRUE(QFile::rename(files[0], renamed));

    UserDefaultsWrite(); // the entry still resolves: its bytes are written as they are
    QString written = iniValue("openRecent");
    if (written.startsWith(QLatin1Char('"')))
        written = written.mid(1, written.size() - 2); // quoted when padded
    EXPECT_EQ(written, QString::fromLatin1(stored.toBase64()));

    reopenFromDisk();
    UserDefaultsRead();
    ASSERT_EQ(OpenRecent::arrOpenRecentFile.size(), 1);
    // The read entry equals a fresh alias of the new name and no longer matches the stored bytes.
    EXPECT_EQ(OpenRecent::arrOpenRecentFile[0], forAliasConvert::toAliasString(renamed));
    EXPECT_NE(OpenRecent::arrOpenRecentFile[0], stored);
}

// An empty alias is written as an empty value, and reading it must replace any earlier alias with
// an empty one.
TEST_F(Prefs, EmptyRecentUseFileReadsEmpty) {
    pRecentUseFileAlias.clear();
    UserDefaultsWrite();
    EXPECT_EQ(iniValue("RecentUseFile"), "");
    pRecentUseFileAlias = AliasString("old");
    reopenFromDisk();
    UserDefaultsRead();
    EXPECT_TRUE(pRecentUseFileAlias.isEmpty());
}

// A NUL inside a stored text ends the number parsers early ("2\0x" read as 2): such a value is as
// malformed as any other text that is not a number.
TEST(PrefsValues, TextWithNulIsNoNumber) {
    // A text holding a NUL after the digit, which a parser that stops at NUL would read as 2.
    const QString withNul = QStringLiteral("2") + QChar(0) + QStringLiteral("x");
    EXPECT_FALSE(PrefsValues::toInteger(QVariant(withNul)).has_value());
    EXPECT_FALSE(PrefsValues::toReal(QVariant(withNul)).has_value());
    // Frame elements may be texts or numbers, but any element that is no number makes the whole
    // frame refused.
    EXPECT_FALSE(PrefsValues::toFrame(QVariant(QVariantList{withNul, 2, 3, 4})).has_value());
    // A plain numeric text is accepted, so the refusals above come from the NUL alone.
    EXPECT_EQ(PrefsValues::toInteger(QVariant(QStringLiteral("2"))), 2);
    EXPECT_EQ(PrefsValues::toFrame(QVariant(QVariantList{QStringLiteral("1"), 2, 3, 4})),
              (std::array<qint64, 4>{1, 2, 3, 4}));
}

// The preferences file is UTF-8, which cannot hold a lone surrogate: it is written as U+FFFD, so
// the rest of the text survives the next launch.
TEST_F(Prefs, LoneSurrogateInTextIsWrittenAsReplacementCharacter) {
    // A lone high surrogate in the middle and a lone low one at the end; each must come back as
    // U+FFFD while the letters around them stay.
    pFindStr = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00);
    // A valid pair written with fromUcs4, which is safe here because only a leading U+FEFF is
    // dropped. It must survive unchanged.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    pFindReplaceStr = QStringLiteral("ok ") + pair;
    UserDefaultsWrite();
    resetToDefaults();
    reopenFromDisk();
    UserDefaultsRead();
    EXPECT_EQ(pFindStr, QStringLiteral("a\uFFFDb\uFFFD"));
    EXPECT_EQ(pFindReplaceStr, QStringLiteral("ok ") + pair);
}

} // namespace
