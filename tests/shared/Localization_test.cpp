// Localized interface texts: English defaults, the Japanese table, fallbacks and the language code.
#include "TestSupport.h"
#include "checkup/Checkup.h"
#include "find/FindPanelLocalized.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/LongWorkLocalized.h"
#include "shared/ResourcesFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

using TextFn = QString (*)(const QString&);

// Pairs the key used in the Japanese table ("<module>.<constant name>") with the accessor that
// returns that constant's text, so a test can call the accessor and look the same constant up in
// the table.
struct Constant {
    const char* key;
    TextFn fn;
};

// Every constant of the modules, built from the same tables as the modules themselves.
const QList<Constant>& allConstants() {
    // Each .def file lists TOVAREL_TEXT(name, english) entries. Redefining the macro before each
    // include turns every entry into a {key, accessor} pair and drops the English text. A constant
    // added to a .def file therefore shows up here without editing the test. The static list is
    // built on the first call only.
    static const QList<Constant> list = {
#define TOVAREL_TEXT(name, english) {"Localized." #name, &Localized::name},
#include "shared/Localized.def"
#undef TOVAREL_TEXT
#define TOVAREL_TEXT(name, english) {"LocalizedMenu." #name, &LocalizedMenu::name},
#include "shared/LocalizedMenu.def"
#undef TOVAREL_TEXT
#define TOVAREL_TEXT(name, english) {"Checkup." #name, &Checkup::name},
#include "checkup/Checkup.def"
#undef TOVAREL_TEXT
#define TOVAREL_TEXT(name, english) {"FindPanelLocalized." #name, &FindPanelLocalized::name},
#include "find/FindPanelLocalized.def"
#undef TOVAREL_TEXT
#define TOVAREL_TEXT(name, english) {"LongWorkLocalized." #name, &LongWorkLocalized::name},
#include "shared/LongWorkLocalized.def"
#undef TOVAREL_TEXT
    };
    return list;
}

// The shipped Japanese table, read here independently of the code under test.
QHash<QString, QString> shippedJapanese(QStringList* duplicates = nullptr) {
    // The path goes through Bundle::resourcePath, so this reads whatever resources folder is set
    // at call time, not always the shipped one.
    const QByteArray bytes = tovtest::readFile(Bundle::resourcePath(QStringLiteral("Localization/ja.txt")));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // The decoder keeps decoding past invalid UTF-8 but remembers it; this check fails the calling
    // test when the shipped file is not valid UTF-8.
    EXPECT_FALSE(decoder.hasError());
    QHash<QString, QString> table;
    // Splits on '\n' only, so a '\r' before it stays at the end of the value. Empty lines and
    // lines starting with '#' are skipped.
    for (const QString& line : text.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype tab = line.indexOf(u'\t');
        // A line without a tab gives -1, and a line starting with a tab gives 0. Either one fails
        // the test, but the line is still parsed and inserted.
        EXPECT_GT(tab, 0) << qPrintable(line);
        const QString key = line.left(tab);
        // Duplicates are only recorded when the caller passes a list. The later line still wins,
        // because insert replaces the earlier value.
        if (duplicates && table.contains(key)) duplicates->append(key);
        // "\n" is a line break and "\\" one backslash, read left to right.
        QString value;
        const QString raw = line.mid(tab + 1);
        // Worked example: backslash followed by "n" becomes one line break, and two backslashes
        // become one. Any other backslash, such as one before "t" or one at the very end, is kept
        // as it is. The ++i skips the escaped character, so backslash, backslash, "n" reads as one
        // backslash followed by a plain "n".
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw.at(i) == u'\\' && i + 1 < raw.size() && (raw.at(i + 1) == u'n' || raw.at(i + 1) == u'\\')) {
                value += raw.at(i + 1) == u'n' ? QChar(u'\n') : QChar(u'\\');
                ++i;
            } else {
                value += raw.at(i);
            }
        }
        table.insert(key, value);
    }
    return table;
}

// Every key of every table file in the sources: "<file's base name>.<constant name>".
QSet<QString> keysOfAllTables() {
    QSet<QString> keys;
    // MultilineOption anchors ^ at each line start, so only entries beginning in column zero are
    // counted. The capture stops at the first comma, which leaves just the constant name.
    static const QRegularExpression entry(QStringLiteral("^TOVAREL_TEXT\\((\\w+),"),
                                          QRegularExpression::MultilineOption);
    // Scans every .def file below the source tree, so tables that allConstants does not include
    // are checked as well.
    QDirIterator it(QStringLiteral(TOVAREL_SOURCE_DIR "/src"), {QStringLiteral("*.def")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // completeBaseName drops only the last suffix: "LocalizedMenu.def" gives "LocalizedMenu",
        // matching the key prefixes built in allConstants.
        const QString module = QFileInfo(path).completeBaseName();
        auto matches = entry.globalMatch(QString::fromUtf8(tovtest::readFile(path)));
        while (matches.hasNext())
            keys.insert(module + u'.' + matches.next().captured(1));
    }
    return keys;
}

// A Resources folder of its own holding the given Japanese table.
void useJapaneseTable(const QByteArray& bytes) {
    // Writes the bytes as Localization/ja.txt in a folder from tovtest::freshFolder and points the
    // bundle there.
    const QString folder = tovtest::freshFolder(QStringLiteral("loc-resources"));
    ASSERT_TRUE(tovtest::writeFile(folder + QStringLiteral("/Localization/ja.txt"), bytes));
    Bundle::setResourcesFolder(folder);
    // The loaded table is kept once read (see TableIsReadOnce), so without this reset the next
    // lookup would still use the previous table.
    Localization::resetForTesting();
}

} // namespace

// Compares UTF-8 bytes, so even a changed quotation mark or ellipsis form fails. The expected
// strings pin each text exactly as it stands.
TEST(Localization, EnglishTextsAreExact) {
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    const struct {
        TextFn fn;
        const char* utf8;
    } cases[] = {
        {&Localized::kText, "Text"},
        {&Localized::kColon, ": "},
        {&Localized::kPrioritizeSpeedDescription,
         "Large documents are handled faster.\nInstead, the behavior of scrolling is unstable."},
        {&Localized::kMenuSortAscending, "\xE2\x96\xB3  Ascending"},
        {&Localized::kMenuSortDescending, "\xE2\x96\xBD  Descending"},
        {&Localized::kForciblyAddExtension, "Forcibly add \xE2\x80\x9C.txt\xE2\x80\x9D in Save Panel"},
        {&Localized::kForciblyAddExtensionForPanel,
         "Forcibly add the extension \xE2\x80\x9C.txt\xE2\x80\x9D"},
        {&Localized::kKeep, "Don\xE2\x80\x99t Replace"},
        {&Localized::kDontSave, "Don\xE2\x80\x99t Save"},
        {&Localized::kCJKCompatibilityIdeographToSVSIdeograph,
         "CJK Compatibility Ideograph \xE2\x86\x92 SVS Ideograph"},
        {&Localized::kAdobeIVSToCJKCompatibilityIdeograph,
         "Adobe IVS \xE2\x86\x92 CJK Compatibility Ideograph"},
        {&Localized::kFindAndReplaceMenu, "Find & Replace ..."},
        {&Localized::kManageMenu, "Manage..."},
        {&Localized::kLoadingFonts, "Loading font list..."},
        {&Localized::kSorttheSelectedRow, "Sort the Selected Rowx"},
        {&Localized::kDefault, "Snow White"},
        {&Localized::kEncodingAuto, "Auto"},
        {&Localized::kNaming, "Auto"},
        {&Localized::Label_Name, "Name:"},
        {&Localized::kLabel_Name, "Name:"},
        {&Localized::Label_CharClass2,
         "RegEx of Whitespaces to Delete at Front and Back of the Full-Width Brackets:"},
        {&Localized::kReplaceOnly2DigitProp, "Replace Only 2 Digits with Proportional"},
        {&Localized::kTovarel_8_Preferences, "Tovarel 8 Preferences"},
        {&Localized::kAdjustPosition, "Adjust Position"},
        {&Localized::kAlertTooLarge, "The document \xE2\x80\x9C%1\xE2\x80\x9D (%2) is too large to open."},
        {&Localized::kAlertTooLargeInfo, "Opening it needs about %1 of memory; %2 is available."},
        {&Localized::kAlertNoPerl,
         "The encoding of the document \xE2\x80\x9C%1\xE2\x80\x9D cannot be guessed: "
         "the program \xE2\x80\x9Cperl\xE2\x80\x9D was not found."},
        {&Localized::kAlertNoPerlInfo, "Install perl, or choose the encoding in the Open panel."},
        {&Localized::kAlertResultTooLarge,
         "\xE2\x80\x9C%1\xE2\x80\x9D could not be completed: its result is too "
         "large for the memory available."},
        {&Localized::kAlertResultTooLargeInfo, "The document was not changed; %1 of memory is available."},
        {&Localized::kAlertRanOutAfterChange,
         "\xE2\x80\x9C%1\xE2\x80\x9D was carried out, but memory ran out just after its change."},
        {&Localized::kAlertRanOutAfterChangeInfo,
         "Its change was made once; a change of the document is taken back by one Undo. %1 of memory is "
         "available."},
        {&Localized::kGuessingEncoding, "Guessing the encoding of \xE2\x80\x9C%1\xE2\x80\x9D\xE2\x80\xA6"},
        {&Localized::kCharClassNotOneBracketExpression,
         "A character class must be one bracket expression: \xE2\x80\x9C[\xE2\x80\x9D, the characters, "
         "\xE2\x80\x9C]\xE2\x80\x9D."},
        {&LocalizedMenu::kLang, "en"},
        {&Checkup::kControlCharactersExcludingLineCreakAndTab,
         "Control Character excluding a line break and tab"},
        {&Checkup::kCJKRadicalAndKangxiRadical, "CJK Radical / Kangxi Radical"},
    };
    for (const auto& c : cases) {
        // An empty argument follows the interface language set above, while "en" asks for English
        // by name; both must agree.
        EXPECT_EQ(c.fn(QString()).toUtf8(), QByteArray(c.utf8));
        EXPECT_EQ(c.fn(QStringLiteral("en")).toUtf8(), QByteArray(c.utf8));
    }
    EXPECT_FALSE(Localization::isJapanese());
}

TEST(Localization, EveryConstantHasItsKeyAndAJapaneseText) {
    int localized = 0;
    for (const Constant& c : allConstants())
        if (QByteArray(c.key).startsWith("Localized.")) ++localized;
    // Pins the number of entries in Localized.def. Adding or removing an entry there means
    // changing this count.
    EXPECT_EQ(localized, 166);

    const QHash<QString, QString> japanese = shippedJapanese();
    // The accessors are compared against the test's own parser, not against the loader under test.
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    for (const Constant& c : allConstants()) {
        const QString key = QString::fromLatin1(c.key);
        // ASSERT stops at the first missing key, so the two checks below never run against an
        // absent value.
        ASSERT_TRUE(japanese.contains(key)) << c.key;
        EXPECT_FALSE(japanese.value(key).isEmpty()) << c.key;
        EXPECT_EQ(c.fn(QString()), japanese.value(key)) << c.key;
    }
}

TEST(Localization, ShippedTableHoldsOnlyKnownKeysOnce) {
    QStringList duplicates;
    const QHash<QString, QString> japanese = shippedJapanese(&duplicates);
    // The joined list names every key that appears more than once in the shipped table.
    EXPECT_TRUE(duplicates.isEmpty()) << qPrintable(duplicates.join(u' '));
    const QSet<QString> known = keysOfAllTables();
    // These two spot checks show that the source scan found the .def files and built prefixed
    // keys. A wrong TOVAREL_SOURCE_DIR then fails clearly instead of leaving the second loop with
    // nothing to check.
    EXPECT_TRUE(known.contains(QStringLiteral("Localized.kText")));
    EXPECT_TRUE(known.contains(QStringLiteral("LocalizedMenu.kLang")));
    // Both directions are checked: the shipped table has no key outside the .def files, and every
    // .def key appears in it.
    for (auto it = japanese.cbegin(); it != japanese.cend(); ++it)
        EXPECT_TRUE(known.contains(it.key())) << qPrintable(it.key());
    for (const QString& key : known)
        EXPECT_TRUE(japanese.contains(key)) << qPrintable(key);
}

TEST(Localization, JapaneseInterface) {
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    EXPECT_EQ(Localized::kText(), QStringLiteral("テキスト"));
    EXPECT_EQ(LocalizedMenu::kLang(), QStringLiteral("ja"));
    EXPECT_TRUE(Localization::isJapanese());
    // Same English text, separate keys, separate translations.
    EXPECT_EQ(Localized::kNaming(QStringLiteral("en")), Localized::kEncodingAuto(QStringLiteral("en")));
    EXPECT_NE(Localized::kNaming(), Localized::kEncodingAuto());
    // The English text has one line break. The Japanese must keep exactly one, which also shows
    // that the table's "\n" escape is decoded.
    EXPECT_EQ(Localized::kPrioritizeSpeedDescription().count(u'\n'), 1);
    // The alerts of opening keep their places for the file's name and sizes.
    EXPECT_EQ(Localized::kAlertTooLarge(), QStringLiteral("書類 “%1”（%2）は大きすぎるため開けません。"));
    EXPECT_EQ(Localized::kAlertTooLargeInfo(),
              QStringLiteral("開くにはおよそ %1 のメモリが必要ですが、使えるのは %2 です。"));
    EXPECT_EQ(
        Localized::kAlertNoPerl(),
        QStringLiteral("書類 “%1” のエンコーディングを推測できません。プログラム “perl” が見つかりません。"));
    EXPECT_EQ(Localized::kGuessingEncoding(), QStringLiteral("“%1” のエンコーディングを推測しています…"));
    EXPECT_EQ(Localized::kCharClassNotOneBracketExpression(),
              QStringLiteral("文字クラスは 1 つのブラケット表現（“[”、文字、“]”）にしてください。"));
    // A key without a Japanese text gives its English default.
    EXPECT_EQ(Localization::lookup(QStringLiteral("Localized.kNoSuchText"), QStringLiteral("Fallback")),
              QStringLiteral("Fallback"));
}

// The argument overrides the interface language only when it names en or ja, ignoring letter case.
// Trace: interface en with "JA" gives Japanese, while interface ja with "de" or "" keeps Japanese.
TEST(Localization, LanguageArgument) {
    const struct {
        const char* interface;
        const char* argument;
        const char* expected;
    } cases[] = {
        {"en", "", "Cursor"},   {"en", "ja", "カーソル"}, {"en", "JA", "カーソル"}, {"en", "fr", "Cursor"},
        {"ja", "", "カーソル"}, {"ja", "en", "Cursor"},   {"ja", "En", "Cursor"},   {"ja", "de", "カーソル"},
    };
    for (const auto& c : cases) {
        Localization::setInterfaceLanguage(QString::fromLatin1(c.interface));
        EXPECT_EQ(Localized::kCursor(QString::fromLatin1(c.argument)), QString::fromUtf8(c.expected))
            << c.interface << " / " << c.argument;
    }
}

// Only the language part before '-' or '_' counts, and the first entry naming en or ja wins.
// Trace: fr-FR is skipped, then ja-JP gives "ja". "jav" is not "ja", so that list falls through to
// the default "en", as do an empty list and "C".
TEST(Localization, InterfaceLanguageFromTheUsersLanguages) {
    const struct {
        QStringList ui;
        const char* expected;
    } cases[] = {
        {{}, "en"},
        {{QStringLiteral("ja")}, "ja"},
        {{QStringLiteral("ja-JP")}, "ja"},
        {{QStringLiteral("ja_JP")}, "ja"},
        {{QStringLiteral("fr-FR"), QStringLiteral("ja-JP"), QStringLiteral("en-US")}, "ja"},
        {{QStringLiteral("de"), QStringLiteral("en-GB"), QStringLiteral("ja")}, "en"},
        {{QStringLiteral("jav"), QStringLiteral("fr")}, "en"},
        {{QStringLiteral("C")}, "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Localization::languageFromUiLanguages(c.ui), QString::fromLatin1(c.expected))
            << qPrintable(c.ui.join(u','));
    // Forcing and going back to the automatic choice.
    const QString automatic = Localization::interfaceLanguage();
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    EXPECT_EQ(Localization::interfaceLanguage(), QStringLiteral("ja"));
    Localization::setInterfaceLanguage(QString());
    EXPECT_EQ(Localization::interfaceLanguage(), automatic);
}

TEST(Localization, TableFileSyntax) {
    // The first line still counts as a comment despite the bytes before '#', since kText stays
    // English below. Only the first tab splits key from value. Lines with no tab or no key are
    // ignored. The last line needs no final newline.
    useJapaneseTable("\xEF\xBB\xBF# comment\tLocalized.kText\tnot a text\n"
                     "\n"
                     "Localized.kCursor\tline one\\nline two\\ttabbed\\\\ back\\q\\\r\n"
                     "Localized.kShow\ttab\there\n"
                     "no tab on this line\n"
                     "\tno key\n"
                     "Localized.kOpen\t\n"
                     "LocalizedMenu.kLang\tJA");
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    // Unlike the test's own parser, the loader also turns backslash "t" into a tab and drops the
    // '\r' before the line end. The unknown escape "\q" and the lone trailing backslash are kept
    // as they are.
    EXPECT_EQ(Localized::kCursor(), QStringLiteral("line one\nline two\ttabbed\\ back\\q\\"));
    EXPECT_EQ(Localized::kShow(), QStringLiteral("tab\there"));
    EXPECT_EQ(Localized::kText(), QStringLiteral("Text")); // only in a comment
    EXPECT_EQ(Localized::kOpen(), QString());              // an empty text is a text
    // kClose has no line in the table, so it falls back to its English default.
    EXPECT_EQ(Localized::kClose(), QStringLiteral("Close"));
    EXPECT_TRUE(Localization::isJapanese()); // "JA" counts, letter case aside
}

// One invalid UTF-8 sequence makes the whole table unusable: even kCursor's valid line falls back
// to English. isJapanese turns false although the interface is set to ja.
TEST(Localization, MissingOrBrokenTableMeansEnglish) {
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    useJapaneseTable("Localized.kText\t\xFF\xFE broken\nLocalized.kCursor\tカーソル\n");
    EXPECT_EQ(Localized::kText(), QStringLiteral("Text"));
    EXPECT_EQ(Localized::kCursor(), QStringLiteral("Cursor"));
    EXPECT_FALSE(Localization::isJapanese());

    // A folder with no ja.txt at all also gives English, including "en" for kLang.
    Bundle::setResourcesFolder(tovtest::freshFolder(QStringLiteral("loc-empty")));
    Localization::resetForTesting();
    EXPECT_EQ(Localized::kCursor(), QStringLiteral("Cursor"));
    EXPECT_EQ(LocalizedMenu::kLang(), QStringLiteral("en"));
}

TEST(Localization, TableIsReadOnce) {
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    useJapaneseTable("Localized.kText\tfirst\n");
    EXPECT_EQ(Localized::kText(), QStringLiteral("first"));
    // Rewriting the file after the first lookup changes nothing until
    // Localization::resetForTesting is called.
    ASSERT_TRUE(tovtest::writeFile(Bundle::resourcePath(QStringLiteral("Localization/ja.txt")),
                                   "Localized.kText\tsecond\n"));
    EXPECT_EQ(Localized::kText(), QStringLiteral("first"));
}

// Qt's own texts (here a file dialog's column heading and a standard button) come in Japanese with
// the Japanese interface, and go back to English with the English one.
TEST(Localization, QtsOwnTextsFollowTheInterfaceLanguage) {
    // Both lambdas ask Qt's translation system directly, so they show which catalogue is installed
    // at that moment.
    const auto name = [] { return QCoreApplication::translate("QFileSystemModel", "Name"); };
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    // The test stops here when the system package with Qt's Japanese catalogues is missing,
    // because every later check depends on it.
    ASSERT_TRUE(Localization::applyPlatformTranslations()) << "qt6-translations-l10n is not installed";
    EXPECT_EQ(name(), QStringLiteral("名前"));
    EXPECT_EQ(cancel(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(Localization::applyPlatformTranslations()); // installed once
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    // With English, the call reports false and the Qt texts below return to English, so the
    // catalogue is removed, not just left unused.
    EXPECT_FALSE(Localization::applyPlatformTranslations());
    EXPECT_EQ(name(), QStringLiteral("Name"));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

// Qt's Japanese catalogue has no word for a folder in the file dialogs' type column: the dialog's
// own word stands there, and the English word comes back with the English interface.
TEST(Localization, FileDialogsTypeColumnNamesAFolderInJapanese) {
    const QString folder = QDir::tempPath();
    // A fresh QFileIconProvider is built on each call, so the type text reflects the translations
    // installed at that moment.
    const auto type = [&] { return QFileIconProvider().type(QFileInfo(folder)); };
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    ASSERT_TRUE(Localization::applyPlatformTranslations()) << "qt6-translations-l10n is not installed";
    EXPECT_EQ(type(), QCoreApplication::translate("QFileDialog", "Folder"));
    EXPECT_EQ(type(), QStringLiteral("フォルダ"));
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    EXPECT_FALSE(Localization::applyPlatformTranslations());
    EXPECT_EQ(type(), QStringLiteral("Folder"));
}
