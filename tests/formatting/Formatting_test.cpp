// Formatting sets and rows: the row kinds' captions, the set identifiers and the lookups.
#include "TestSupport.h"
#include "formatting/Formatting.h"
#include "shared/Localization.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Formatting;

namespace {

// Only the name and id are filled in; the set has no rows.
SetPtr set(const QString& name, const QString& id) {
    auto s = std::make_shared<SetClass>();
    s->setname = name;
    s->id = id;
    return s;
}

// Puts the given sets into the shared ALL list for one scope and empties it on destruction, so no
// test sees another's sets. Whatever ALL held before is not restored.
struct AllSets {
    explicit AllSets(QList<SetPtr> sets) { ALL = std::move(sets); }
    ~AllSets() { ALL.clear(); }
};

// Accepts only the whole-string shape that makeSetID produces: four-digit year, two-digit month
// and day, a space, then hh:mm:ss.
bool isID(const QString& id) {
    return QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
        .match(id)
        .hasMatch();
}

// Every key with its two captions, as the row lists and menus show them.
const struct {
    // The kind as stored in a row; rows of a given kind are looked up by this key.
    const char* key;
    const char* english;
    const char* japanese;
} kCaptions[] = {
    {"non-RegEx", "Find & Replace", "検索置換"},
    {"RegEx: PCRE", "RegEx　PCRE", "正規表現　PCRE"},
    {"RegEx: Perl", "RegEx: Perl", "正規表現　Perl"},
    {"CheckupWarningChar", "Checkup Warning Characters", "特定文字を確認する"},
    {"Compose: CombiningCharacterSequence", "Compose a Combining Character Sequence", "結合文字列を合成する"},
    {"BOL: DelWhite", "BOL: Delete Whitespaces", "行頭　空白文字削除"},
    {"BOL: RepWhiteWithFullOne", "BOL: Replace Whitespaces with Full One",
     "行頭　空白文字を全角 1 文字に統一"},
    {"EOL: DelWhite", "EOL: Delete Whitespaces", "行末　空白文字削除"},
    {"Katakana: RepAllWithFull", "Katakana: Replace All with Full", "カタカナ　すべて全角"},
    {"Katakana: RepAllWithProp", "Katakana: Replace All with Proportional", "カタカナ　すべて半角"},
    {"Bracket: RepAllWithFull", "Bracket: Replace All with Full", "括弧　すべて全角"},
    {"Bracket: RepAllWithProp", "Bracket: Replace All with Proportional", "括弧　すべて半角"},
    {"Bracket: DelWhiteFrontAndBack", "Bracket: Delete Whitespaces at Front and Back of the Full Bracket",
     "括弧　全角括弧の前後空白文字削除"},
    {"Alphabet: RepAllWithProp", "Alphabet: Replace All with Proportional", "アルファベット　すべて半角"},
    {"Alphabet: RepAllWithFull", "Alphabet: Replace All with Full", "アルファベット　すべて全角"},
    {"Alphabet: Rep1CharWithFull", "Alphabet: Replace Up to 1 Char with Full",
     "アルファベット　1 文字まで全角"},
    {"Alphabet: Rep2CharWithFull", "Alphabet: Replace Up to 2 Chars with Full",
     "アルファベット　2 文字まで全角"},
    {"Alphabet: Rep3CharWithFull", "Alphabet: Replace Up to 3 Chars with Full",
     "アルファベット　3 文字まで全角"},
    {"Alphabet: Rep4CharWithFull", "Alphabet: Replace Up to 4 Chars with Full",
     "アルファベット　4 文字まで全角"},
    {"Alphabet: Rep5CharWithFull", "Alphabet: Replace Up to 5 Chars with Full",
     "アルファベット　5 文字まで全角"},
    {"Alphabet: Rep6CharWithFull", "Alphabet: Replace Up to 6 Chars with Full",
     "アルファベット　6 文字まで全角"},
    {"Digit: RepAllWithProp", "Digit: Replace All with Proportional", "数字　すべて半角"},
    {"Digit: RepAllWithFull", "Digit: Replace All with Full", "数字　すべて全角"},
    {"Digit: RepOnlyOneWithFull", "Digit: Replace Only 1 Digit with Full", "数字　1 桁のみ全角"},
    {"Digit: RepOnlyTwoWithProp", "Digit: Replace Only 2 Digits with Proportional", "数字　2 桁のみ半角"},
    {"MergeDuplicateRows", "Merge Duplicate Rows", "重複行をまとめる"},
    {"BetweenFullAndProp: DelSpace", "Between Full and Proportional: Delete Spaces",
     "和欧間　欧文スペース削除"},
    {"ResolveCJKRadicalAndKangxiRadical", "Ideograph: Resolve CJK Radical and Kangxi Radical",
     "漢字　CJK 部首補助／康煕部首を解決"},
    {"CJKCompatibilityIdeographToSVSIdeograph", "Ideograph: CJK Compatibility Ideograph → SVS Ideograph",
     "漢字　互換漢字 → SVS 漢字"},
    {"SVSIdeographToCJKCompatibilityIdeograph", "Ideograph: SVS Ideograph → CJK Compatibility Ideograph",
     "漢字　SVS 漢字 → 互換漢字"},
    {"CJKCompatibilityIdeographToAdobeIVS", "Ideograph: CJK Compatibility Ideograph → Adobe IVS",
     "漢字　互換漢字 → Adobe IVS"},
    {"AdobeIVSToCJKCompatibilityIdeograph", "Ideograph: Adobe IVS → CJK Compatibility Ideograph",
     "漢字　Adobe IVS → 互換漢字"},
    {"ResolveVerticalPunctuation", "Punctuation: Resolve Vertical Punctuation", "約物　縦組用約物を解決"},
    {"UserSet", "", ""},
};

} // namespace

// The table must list the same keys in the same order as rowKinds(), and each key must yield its
// caption in both interface languages.
TEST(FormattingRowKinds, EveryKeyWithBothCaptions) {
    // Equal sizes together with the key-by-key check below mean that no kind is missing or extra.
    ASSERT_EQ(std::size(kCaptions), rowKinds().size());
    for (std::size_t i = 0; i < rowKinds().size(); ++i)
        EXPECT_STREQ(rowKinds()[i].key, kCaptions[i].key);
    for (const char* lang : {"en", "ja"}) {
        Localization::setInterfaceLanguage(QString::fromLatin1(lang));
        // The second letter tells "ja" from "en".
        const bool japanese = lang[1] == 'a';
        ASSERT_EQ(Localization::isJapanese(), japanese);
        for (const auto& c : kCaptions) {
            const QString expected = QString::fromUtf8(japanese ? c.japanese : c.english);
            const QString key = QString::fromUtf8(c.key);
            // Keys match whatever their letter case.
            for (const QString& asked : {key, key.toLower(), key.toUpper()})
                EXPECT_EQ(getLocalizedNameFromKind(asked), expected) << lang << ' ' << qPrintable(asked);
        }
        // Near misses give an empty caption: the lookup does no trimming, a blank does not stand
        // in for a colon, and a caption does not work as a key.
        for (const char* other : {"", "RegEx PCRE", "non-RegEx ", "Find & Replace"})
            EXPECT_TRUE(getLocalizedNameFromKind(QString::fromUtf8(other)).isEmpty()) << other;
    }
    // An empty language is set again, so that later tests do not inherit Japanese.
    Localization::setInterfaceLanguage(QString());
    // The ideographic space of "RegEx　PCRE" is U+3000, not a blank or a colon.
    EXPECT_EQ(QString::fromUtf8(rowKinds()[1].english).at(5), QChar(0x3000));
}

TEST(FormattingSets, LookupsTakeTheFirstMatch) {
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    {
        // With no sets, the ID lookup gives nullptr, the name lookup falls back to the localized
        // deleted-set text, and any index gives an empty ID.
        const AllSets none({});
        EXPECT_EQ(getSetClassFromID(QStringLiteral("2025-02-01 07:05:09")), nullptr);
        EXPECT_EQ(getSetNameFromID(QStringLiteral("2025-02-01 07:05:09")),
                  QStringLiteral("User set deleted"));
        EXPECT_TRUE(getSetClassID(0).isEmpty());
        EXPECT_TRUE(getSetClassID(-1).isEmpty());
    }
    // The first two IDs differ only in letter case, so the case-insensitive lookups below find
    // "First" for both: the earlier set in the list wins.
    const AllSets sets({set(QStringLiteral("First"), QStringLiteral("2025-02-01 07:05:09 abc")),
                        set(QStringLiteral("Second"), QStringLiteral("2025-02-01 07:05:09 ABC")),
                        set(QStringLiteral("Third"), QStringLiteral("x"))});
    // The comparison is with the pointer stored in ALL, so the lookup returns that same shared
    // set.
    EXPECT_EQ(getSetClassFromID(QStringLiteral("2025-02-01 07:05:09 Abc")), ALL[0]);
    EXPECT_EQ(getSetNameFromID(QStringLiteral("2025-02-01 07:05:09 ABC")), QStringLiteral("First"));
    EXPECT_EQ(getSetNameFromID(QStringLiteral("X")), QStringLiteral("Third"));
    // Exact but for letter case: no trimming.
    EXPECT_EQ(getSetClassFromID(QStringLiteral(" x")), nullptr);
    EXPECT_EQ(getSetNameFromID(QStringLiteral("y")), QStringLiteral("User set deleted"));
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    // The fallback name follows the current interface language.
    EXPECT_EQ(getSetNameFromID(QStringLiteral("y")), QStringLiteral("削除されたユーザーセット"));
    Localization::setInterfaceLanguage(QString());
    const struct {
        qint64 index;
        const char* id;
    } positions[] = {{-1, ""}, {0, "2025-02-01 07:05:09 abc"}, {2, "x"}, {3, ""}, {qint64(1) << 40, ""}};
    for (const auto& p : positions)
        EXPECT_EQ(getSetClassID(p.index), QString::fromLatin1(p.id)) << p.index;
}

// A default RowClass has all seven fields empty, and a default SetClass has no rows.
TEST(FormattingSets, NewRecordsAreEmpty) {
    const RowClass row;
    for (const QString* field :
         {&row.replace, &row.note, &row.kind, &row.find, &row.use, &row.caseless, &row.name})
        EXPECT_TRUE(field->isEmpty());
    EXPECT_TRUE(SetClass().arrRow.isEmpty());
}

TEST(FormattingSets, NewIDsAreUniqueInTheList) {
    const AllSets sets({});
    // Sets made one after another within one second still get identifiers of their own.
    for (int i = 0; i < 5; ++i) {
        const QString id = makeSetID();
        ASSERT_TRUE(isID(id)) << qPrintable(id);
        for (const SetPtr& s : std::as_const(ALL))
            EXPECT_NE(s->id, id);
        ALL.append(set(QStringLiteral("Set"), id));
    }

    const QList<SetPtr> list = {
        set({}, QStringLiteral("2025-02-01 07:05:09")), set({}, QStringLiteral("2025-02-01 07:05:10")),
        set({}, QStringLiteral("2025-02-01 23:59:59")), set({}, QStringLiteral("Import 12"))};
    const struct {
        const char* id;
        qsizetype ignore;
        // The clock varies from run to run, so only the shape of such an ID is checked.
        const char* expected; // nullptr: a new one from the clock
    } cases[] = {
        {"2025-02-01 07:05:08", -1, "2025-02-01 07:05:08"},
        {"2025-02-01 07:05:09", -1, "2025-02-01 07:05:11"},
        {"2025-02-01 07:05:09", 0, "2025-02-01 07:05:09"}, // the set it replaces does not count
        {"2025-02-01 23:59:59", -1, "2025-02-02 00:00:00"},
        {"IMPORT 12", -1, nullptr},
    };
    // A free ID is kept. A taken ID moves forward a second at a time past other taken ones
    // (07:05:09 to 07:05:11). The set at index ignore does not count as taken. The last second of
    // a day rolls over to the next day. "IMPORT 12", which clashes with "Import 12" except for
    // letter case and is not in timestamp form, gets a fresh ID from the clock.
    for (const auto& c : cases) {
        const QString id = makeUniqueSetID(QString::fromLatin1(c.id), list, c.ignore);
        if (c.expected) {
            EXPECT_EQ(id, QString::fromLatin1(c.expected)) << c.id;
        } else {
            EXPECT_TRUE(isID(id)) << qPrintable(id);
        }
    }
}
