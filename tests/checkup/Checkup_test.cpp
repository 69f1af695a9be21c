// The checkup items and their file as real files under the test's HOME: the shipped defaults in
// place of a missing file, the empty list as zero bytes, the old format's upgrade, reading back
// what is written, an unreadable file; the quick test and the display names.
#include "TestSupport.h"
#include "checkup/Checkup.h"
#include "shared/Localization.h"
#include "shared/ResourcesFolder.h"
#include "shared/UnreadableFile.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace Checkup;

namespace {

const QByteArray kTwoItems =
    "<?xml version=\"1.0\"?>\n<checkup ver=\"1\">\n"
    "  <item name=\"PUA\" regex=\"[\\x{E000}-\\x{F8FF}]\" default=\"1\" use=\"1\"/>\n"
    "  <item name=\"Mine\" regex=\"x&#9;y\" default=\"0\" use=\"0\"/>\n"
    "</checkup>\n";

// A Resources folder of the test's own, with DefaultCheckup.xml when `defaults` is given, and no
// user file.
class CheckupFile : public ::testing::Test {
protected:
    void useDefaults(const QByteArray* defaults) {
        const QString resources = tovtest::freshFolder(QStringLiteral("checkup-resources"));
        if (defaults) {
            ASSERT_TRUE(tovtest::writeFile(resources + QStringLiteral("/DefaultCheckup.xml"), *defaults));
        }
        Bundle::setResourcesFolder(resources);
    }
    void SetUp() override {
        QFile::remove(getCheckupFile());
        useDefaults(nullptr);
    }
    void TearDown() override {
        Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
        ALL.clear();
    }
    tovtest::RecordingAlertSink alerts;
};

CheckupClass item(const char* name, const char* regex, const char* use, const char* isDefault = "0") {
    return {QLatin1String(isDefault), QLatin1String(use), QString::fromUtf8(name), QString::fromUtf8(regex)};
}

} // namespace

TEST_F(CheckupFile, DefaultsAreTakenAndStoredWhileTheUserHasNoFile) {
    EXPECT_FALSE(ReadCheckupXML(tovtest::installedAlerts())); // neither file: nothing, and nothing written
    EXPECT_TRUE(ALL.isEmpty());
    EXPECT_FALSE(QFile::exists(getCheckupFile()));

    useDefaults(&kTwoItems);
    EXPECT_FALSE(ReadCheckupXML(tovtest::installedAlerts()));
    const QList<CheckupClass> expected = {item("PUA", "[\\x{E000}-\\x{F8FF}]", "1", "1"),
                                          item("Mine", "x\ty", "0")};
    EXPECT_EQ(ALL, expected);
    // The user's file now holds them, as built: attributes in their order, TAB as a reference.
    const QByteArray saved = tovtest::readFile(getCheckupFile());
    EXPECT_TRUE(saved.contains("<checkup ver=\"1\"><item name=\"PUA\" regex=\"[\\x{E000}-\\x{F8FF}]\" "
                               "default=\"1\" use=\"1\"/><item name=\"Mine\" regex=\"x&#9;y\" default=\"0\" "
                               "use=\"0\"/></checkup>"))
        << saved.constData();
    ALL.clear();
    EXPECT_FALSE(ReadCheckupXML(tovtest::installedAlerts())); // now the user's own file, not old
    EXPECT_EQ(ALL, expected);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(CheckupFile, TheEmptyListIsAFileOfZeroBytesAndStaysEmpty) {
    useDefaults(&kTwoItems);
    ALL = {item("a", "a", "1")};
    ASSERT_TRUE(SaveCheckupXML(tovtest::installedAlerts()));
    ALL.clear();
    ASSERT_TRUE(SaveCheckupXML(tovtest::installedAlerts()));
    EXPECT_TRUE(QFileInfo(getCheckupFile()).isFile());
    EXPECT_EQ(QFileInfo(getCheckupFile()).size(), 0);
    ALL = {item("stale", "", "")};
    EXPECT_FALSE(ReadCheckupXML(tovtest::installedAlerts()));
    EXPECT_TRUE(ALL.isEmpty()) << "the defaults are not consulted";
    EXPECT_EQ(QFileInfo(getCheckupFile()).size(), 0);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// "ver" is read as the number it starts with, cut toward zero; below 1 is the old format, whose
// compatibility-ideograph item (letter case aside) gets the current pattern and nothing else.
TEST_F(CheckupFile, OldFormatIsUpgradedOnceAndOnlyItsIdeographItem) {
    const struct {
        const char* ver; // null: no attribute
        bool old;
    } cases[] = {
        {nullptr, true}, {"0", true},    {"0.9", true}, {"abc", true}, {"-3", true},    {"", true},
        {"1", false},    {"1.9", false}, {"2", false},  {" 1", false}, {"1abc", false},
    };
    for (const auto& c : cases) {
        const QByteArray ver = c.ver ? QByteArray(" ver=\"") + c.ver + "\"" : QByteArray();
        ASSERT_TRUE(tovtest::writeFile(getCheckupFile(),
                                       "<checkup" + ver +
                                           "><item name=\"cjkCompatibilityIdeograph\" regex=\"old\" "
                                           "default=\"1\" use=\"1\"/><item name=\"PUA\" regex=\"kept\" "
                                           "default=\"1\" use=\"0\"/></checkup>"));
        EXPECT_EQ(ReadCheckupXML(tovtest::installedAlerts()), c.old) << (c.ver ? c.ver : "(none)");
        ASSERT_EQ(ALL.size(), 2);
        EXPECT_EQ(ALL[0].RegEx, c.old ? compatibilityIdeographPattern() : QStringLiteral("old"))
            << (c.ver ? c.ver : "(none)");
        EXPECT_EQ(ALL[0].Name, QStringLiteral("cjkCompatibilityIdeograph"));
        EXPECT_EQ(ALL[1].RegEx, QStringLiteral("kept"));
    }
    EXPECT_EQ(compatibilityIdeographPattern().size(), 120);

    // The launch saves after an upgrade: the file is then of the current format.
    ASSERT_TRUE(tovtest::writeFile(getCheckupFile(),
                                   "<checkup><item name=\"CJKCompatibilityIdeograph\"/></checkup>"));
    ASSERT_TRUE(ReadCheckupXML(tovtest::installedAlerts()));
    ASSERT_TRUE(SaveCheckupXML(tovtest::installedAlerts()));
    EXPECT_FALSE(ReadCheckupXML(tovtest::installedAlerts()));
    EXPECT_EQ(ALL[0].RegEx, compatibilityIdeographPattern());

    // An old file without items: false, and the file is left as it is.
    const QByteArray bare = "<checkup ver=\"0\">\n</checkup>";
    ASSERT_TRUE(tovtest::writeFile(getCheckupFile(), bare));
    EXPECT_FALSE(ReadCheckupXML(tovtest::installedAlerts()));
    EXPECT_TRUE(ALL.isEmpty());
    EXPECT_EQ(tovtest::readFile(getCheckupFile()), bare);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(CheckupFile, AttributesAreReadByNameAndElementNamesNotTested) {
    ASSERT_TRUE(tovtest::writeFile(getCheckupFile(), "<a ver=\"1\"><!-- c -->\n <b use=\"1\" regex=\"r\" "
                                                     "name=\"n\" default=\"0\"/>\n <c>text</c></a>"));
    EXPECT_FALSE(ReadCheckupXML(tovtest::installedAlerts()));
    EXPECT_EQ(ALL, (QList<CheckupClass>{item("n", "r", "1"), {}})) << "a missing attribute is empty";
}

TEST_F(CheckupFile, SavedItemsReadBackExactly) {
    ALL = {item("Name <&> \"q\" '", "a\tb\nc\rd|\\x{41}", "1"),
           item("", "", ""),
           {QStringLiteral(" 1 "), QStringLiteral("yes"), QStringLiteral("x\x01"), QStringLiteral("\u2028")}};
    ASSERT_TRUE(SaveCheckupXML(tovtest::installedAlerts()));
    const QList<CheckupClass> written = ALL;
    EXPECT_EQ(ALL, written) << "writing changes nothing in memory";
    ALL.clear();
    EXPECT_FALSE(ReadCheckupXML(tovtest::installedAlerts()));
    ASSERT_EQ(ALL.size(), 3);
    EXPECT_EQ(ALL[0], written[0]);
    EXPECT_EQ(ALL[1], written[1]);
    // What XML cannot hold is stored as U+FFFD; everything else exactly.
    EXPECT_EQ(ALL[2].Name, QStringLiteral("x\uFFFD"));
    EXPECT_EQ(ALL[2].Default, QStringLiteral(" 1 "));
    EXPECT_EQ(ALL[2].Use, QStringLiteral("yes"));
    EXPECT_EQ(ALL[2].RegEx, QStringLiteral("\u2028"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(CheckupFile, UnreadableFileIsReportedAndSetAsideBeforeTheNextSave) {
    const QString path = getCheckupFile();
    ASSERT_TRUE(tovtest::writeFile(path, "<checkup ver=\"1\"><item name=\"a\"></checkup>"));
    useDefaults(&kTwoItems);
    EXPECT_FALSE(ReadCheckupXML(tovtest::installedAlerts()));
    EXPECT_TRUE(ALL.isEmpty()) << "neither the broken file's items nor the defaults";
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: ")));
    EXPECT_TRUE(Other::isNotedUnreadable(path));

    ALL = {item("a", "a", "1")};
    ASSERT_TRUE(SaveCheckupXML(tovtest::installedAlerts()));
    const QStringList aside =
        QDir(QFileInfo(path).path()).entryList({QStringLiteral("Checkup.xml.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(tovtest::readFile(QFileInfo(path).path() + u'/' + aside[0]).startsWith("<checkup ver"));
    EXPECT_TRUE(QFile::remove(QFileInfo(path).path() + u'/' + aside[0]));
}

// The quick test: enabled items only, case-sensitive, the first hit ends it; a pattern that does
// not compile is reported and passed over, an empty one never matches.
TEST(Checkup, QuickTestTakesEnabledItemsInOrderCaseSensitively) {
    const struct {
        QList<CheckupClass> items;
        const char* text;
        bool hit;
        int alerts;
    } cases[] = {
        {{}, "anything", false, 0},
        {{item("a", "a", "1")}, "", false, 0},
        {{item("off", "b", "0"), item("odd use", "b", "yes"), item("no use", "b", "")}, "abc", false, 0},
        {{item("lower", "q", "1")}, "Q", false, 0},
        {{item("empty", "", "1")}, "abc", false, 0},
        {{item("hit", "b", "1"), item("broken", "(", "1")}, "abc", true, 0},
        {{item("broken", "(", "1"), item("hit", "c", "1")}, "abc", true, 1},
        {{item("broken", "[", "1"), item("miss", "z", "1")}, "abc", false, 1},
        {{item("line", "^b$", "1")}, "a\r\nb\rc", true, 0},
    };
    for (const auto& c : cases) {
        tovtest::RecordingAlertSink alerts;
        ALL = c.items;
        EXPECT_EQ(CheckupCommon(tovtest::installedAlerts(), QString::fromUtf8(c.text)), c.hit) << c.text;
        ASSERT_EQ(alerts.alerts.size(), c.alerts) << c.text;
        if (c.alerts) {
            EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("RegEx Error: \n")))
                << qPrintable(alerts.alerts[0].message);
        }
    }
    ALL.clear();
}

// The byte-order mark a UTF-8 file's text keeps first is no hit of any item, whatever its pattern;
// a U+FEFF anywhere else is, and look-behind still sees the mark.
TEST(Checkup, QuickTestPassesOverTheByteOrderMarkFirstInTheText) {
    const QString mark(QChar(0xFEFF));
    const struct {
        const char* regex;
        QString text;
        bool hit;
    } cases[] = {
        {"[\\x{200B}\\x{FEFF}]", mark + QStringLiteral("abc"), false},
        {"\\x{FEFF}", mark, false},
        {"[\\x{200B}\\x{FEFF}]", mark + QStringLiteral("a") + mark, true},
        {"[\\x{200B}\\x{FEFF}]", QStringLiteral("a") + mark, true},
        {"\\x{FEFF}", mark + mark, true},
        {"(?<=\\x{FEFF})a", mark + QStringLiteral("a"), true},
    };
    tovtest::RecordingAlertSink alerts;
    for (const auto& c : cases) {
        ALL = {item("ZeroWidth", c.regex, "1")};
        EXPECT_EQ(CheckupCommon(tovtest::installedAlerts(), c.text), c.hit)
            << c.regex << " " << c.text.size();
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
    ALL.clear();
}

// A pattern that fails at opening says which item it is.
TEST(Checkup, QuickTestNamesTheItemWhosePatternFails) {
    tovtest::RecordingAlertSink alerts;
    ALL = {item("Runaway", "(a+)+$", "1"), item("Broken", "(", "1"), item("EmojiModifiers", "z", "1")};
    EXPECT_FALSE(CheckupCommon(tovtest::installedAlerts(), QString(28, QLatin1Char('a')) + QLatin1Char('b')));
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("The search took too long."));
    EXPECT_EQ(alerts.alerts[0].explanation, QStringLiteral("Checkup item: “Runaway”"));
    EXPECT_TRUE(alerts.alerts[1].message.startsWith(QStringLiteral("RegEx Error: \n")));
    EXPECT_EQ(alerts.alerts[1].explanation, QStringLiteral("Checkup item: “Broken”"));
    ALL.clear();
}

// A text that runs several items out of time at opening brings one alert naming them all, in the
// list's order, saying in the interface's language that the search took too long; a pattern that
// does not compile still has its own.
TEST(Checkup, QuickTestGathersTheItemsThatRanOutOfTimeIntoOneAlert) {
    PcreBudget::setAllowance({std::chrono::milliseconds(0), 1}); // every look after the first is late
    const QString text(64, QLatin1Char('a'));
    const struct {
        const char* lang;
        const char* named;
        const char* tooLong;
    } cases[] = {
        {"en", "Checkup items: “Slow”, “Zero Width Character”, “Later”", "The search took too long."},
        {"ja", "チェック項目: “Slow”、“ゼロ幅文字”、“Later”", "検索に時間がかかりすぎました。"},
    };
    for (const auto& c : cases) {
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        ALL = {item("Slow", "x", "1"), item("Broken", "(", "1"),
               item("ZeroWidthCharacters", "\\x{200B}", "1", "1"), item("Off", "y", "0"),
               item("Later", "z", "1")};
        tovtest::RecordingAlertSink alerts;
        EXPECT_FALSE(CheckupCommon(tovtest::installedAlerts(), text)) << c.lang;
        ASSERT_EQ(alerts.alerts.size(), 2) << c.lang;
        EXPECT_EQ(alerts.alerts[0].message, QString::fromUtf8(c.tooLong));
        EXPECT_EQ(alerts.alerts[0].explanation, QString::fromUtf8(c.named));
        EXPECT_TRUE(alerts.alerts[1].message.startsWith(c.lang == std::string("ja")
                                                            ? QStringLiteral("正規表現エラー：\n")
                                                            : QStringLiteral("RegEx Error: \n")))
            << alerts.alerts[1].message.toStdString();
        EXPECT_NE(alerts.alerts[1].message, alerts.alerts[0].message);
        EXPECT_EQ(alerts.alerts[1].explanation, c.lang == std::string("ja")
                                                    ? QStringLiteral("チェック項目: “Broken”")
                                                    : QStringLiteral("Checkup item: “Broken”"));
    }
    Localization::setInterfaceLanguage(QString());
    PcreBudget::setAllowance(PcreAllowance{});
    ALL.clear();
}

// The items share one time budget: once a slow item has spent it, the items after it are not
// searched (an item that would match at its first look is named with the others), so a long text
// takes the budget once, not once per item.
TEST(Checkup, QuickTestItemsShareOneTimeBudget) {
    PcreBudget::setAllowance({std::chrono::milliseconds(0), 1}); // only the very first look is in time
    ALL = {item("Slow", "x", "1"), item("Quick", "a", "1")};
    tovtest::RecordingAlertSink alerts;
    EXPECT_FALSE(CheckupCommon(tovtest::installedAlerts(), QString(64, QLatin1Char('a'))));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("The search took too long."));
    EXPECT_EQ(alerts.alerts[0].explanation, QStringLiteral("Checkup items: “Slow”, “Quick”"));
    PcreBudget::setAllowance(PcreAllowance{});
    ALL.clear();
}

// The shared budget grows with the text, once for each item searched: with no base time at all,
// the shipped items each read megabytes of ASCII to the end, and the last one finds its character
// there, without an alert.
TEST(Checkup, QuickTestOfALongTextScansEveryItemPastTheBaseTime) {
    QFile::remove(getCheckupFile());
    Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
    ASSERT_FALSE(ReadCheckupXML(tovtest::installedAlerts()));
    ASSERT_EQ(ALL.size(), 8);
    ASSERT_EQ(ALL.last().Name, QStringLiteral("ZeroWidthCharacters"));
    PcreBudget::setAllowance({std::chrono::milliseconds(0), 1024, std::chrono::minutes(10)});
    tovtest::RecordingAlertSink alerts;
    const QString text =
        QStringLiteral("abcdefghijklmnopqrstuvwxyz 0123456789\n").repeated(110'000) + QChar(0x200B);
    EXPECT_TRUE(CheckupCommon(tovtest::installedAlerts(), text));
    PcreBudget::setAllowance(PcreAllowance{});
    ALL.clear();
    for (const auto& alert : alerts.alerts)
        ADD_FAILURE() << qPrintable(alert.message) << " " << qPrintable(alert.explanation);
}

// A cancel of the work the test runs in stops the items at their next look and ends the test
// without its alert; the work ends as cancelled.
TEST(Checkup, QuickTestStopsAtACancelWithoutItsAlert) {
    ALL = {item("Slow", "x", "1"), item("Later", "z", "1")};
    tovtest::RecordingAlertSink alerts;
    LongWork::Unshown host;
    const bool ended = LongWork::run(host, QStringLiteral("Checking"), true, [] {
        LongWork::current()->cancel();
        CheckupCommon(tovtest::installedAlerts(), QString(64, QLatin1Char('a')));
    });
    EXPECT_FALSE(ended);
    EXPECT_TRUE(alerts.alerts.isEmpty());
    ALL.clear();
}

TEST(Checkup, DisplayNamesOfTheBuiltInKeys) {
    const struct {
        const char* lang;
        const char* name;
        const char* shown;
    } cases[] = {
        {"en", "PUA", "Private Use Area (PUA)"},
        {"en", "pua", "Private Use Area (PUA)"},
        {"en", "ControlCharacters", "Control Character excluding a line break and tab"},
        {"en", "ZEROWIDTHCHARACTERS", "Zero Width Character"},
        {"en", "My own", "My own"},
        {"en", "PUA ", "PUA "},
        {"en", "", ""},
        {"ja", "EmojiModifiers", "絵文字修飾子"},
        {"ja", "CJKRadicalAndKangxiRadical", "CJK 部首補助／康熙部首"},
        {"ja", "絵文字", "絵文字"},
    };
    for (const auto& c : cases) {
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        EXPECT_EQ(LocalName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown)) << c.name;
    }
    Localization::setInterfaceLanguage(QString());
}
