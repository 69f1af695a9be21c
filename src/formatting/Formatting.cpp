// The formatting sets' records, row kinds and lookups.
#include "formatting/Formatting.h"
#include "shared/DateTimeID.h"
#include "shared/Localization.h"
#include "shared/Localized.h"

namespace Formatting {

// Starts empty and is filled by reading the sets file. Every lookup below skips null entries
// instead of dereferencing them.
QList<SetPtr> ALL;

namespace {

// U+3000 stands in the captions where the Japanese layout puts an ideographic space, also in the
// English caption of "RegEx: PCRE".
constexpr std::array<RowKind, kRowKindCount> kRowKinds = {{
    {"non-RegEx", "Find & Replace", "検索置換"},
    {"RegEx: PCRE", "RegEx\u3000PCRE", "正規表現\u3000PCRE"},
    {"RegEx: Perl", "RegEx: Perl", "正規表現\u3000Perl"},
    {"CheckupWarningChar", "Checkup Warning Characters", "特定文字を確認する"},
    {"Compose: CombiningCharacterSequence", "Compose a Combining Character Sequence", "結合文字列を合成する"},
    {"BOL: DelWhite", "BOL: Delete Whitespaces", "行頭\u3000空白文字削除"},
    {"BOL: RepWhiteWithFullOne", "BOL: Replace Whitespaces with Full One",
     "行頭\u3000空白文字を全角 1 文字に統一"},
    {"EOL: DelWhite", "EOL: Delete Whitespaces", "行末\u3000空白文字削除"},
    {"Katakana: RepAllWithFull", "Katakana: Replace All with Full", "カタカナ\u3000すべて全角"},
    {"Katakana: RepAllWithProp", "Katakana: Replace All with Proportional", "カタカナ\u3000すべて半角"},
    {"Bracket: RepAllWithFull", "Bracket: Replace All with Full", "括弧\u3000すべて全角"},
    {"Bracket: RepAllWithProp", "Bracket: Replace All with Proportional", "括弧\u3000すべて半角"},
    {"Bracket: DelWhiteFrontAndBack", "Bracket: Delete Whitespaces at Front and Back of the Full Bracket",
     "括弧\u3000全角括弧の前後空白文字削除"},
    {"Alphabet: RepAllWithProp", "Alphabet: Replace All with Proportional", "アルファベット\u3000すべて半角"},
    {"Alphabet: RepAllWithFull", "Alphabet: Replace All with Full", "アルファベット\u3000すべて全角"},
    {"Alphabet: Rep1CharWithFull", "Alphabet: Replace Up to 1 Char with Full",
     "アルファベット\u30001 文字まで全角"},
    {"Alphabet: Rep2CharWithFull", "Alphabet: Replace Up to 2 Chars with Full",
     "アルファベット\u30002 文字まで全角"},
    {"Alphabet: Rep3CharWithFull", "Alphabet: Replace Up to 3 Chars with Full",
     "アルファベット\u30003 文字まで全角"},
    {"Alphabet: Rep4CharWithFull", "Alphabet: Replace Up to 4 Chars with Full",
     "アルファベット\u30004 文字まで全角"},
    {"Alphabet: Rep5CharWithFull", "Alphabet: Replace Up to 5 Chars with Full",
     "アルファベット\u30005 文字まで全角"},
    {"Alphabet: Rep6CharWithFull", "Alphabet: Replace Up to 6 Chars with Full",
     "アルファベット\u30006 文字まで全角"},
    {"Digit: RepAllWithProp", "Digit: Replace All with Proportional", "数字\u3000すべて半角"},
    {"Digit: RepAllWithFull", "Digit: Replace All with Full", "数字\u3000すべて全角"},
    {"Digit: RepOnlyOneWithFull", "Digit: Replace Only 1 Digit with Full", "数字\u30001 桁のみ全角"},
    {"Digit: RepOnlyTwoWithProp", "Digit: Replace Only 2 Digits with Proportional", "数字\u30002 桁のみ半角"},
    {"MergeDuplicateRows", "Merge Duplicate Rows", "重複行をまとめる"},
    {"BetweenFullAndProp: DelSpace", "Between Full and Proportional: Delete Spaces",
     "和欧間\u3000欧文スペース削除"},
    {"ResolveCJKRadicalAndKangxiRadical", "Ideograph: Resolve CJK Radical and Kangxi Radical",
     "漢字\u3000CJK 部首補助／康煕部首を解決"},
    {"CJKCompatibilityIdeographToSVSIdeograph", "Ideograph: CJK Compatibility Ideograph → SVS Ideograph",
     "漢字\u3000互換漢字 → SVS 漢字"},
    {"SVSIdeographToCJKCompatibilityIdeograph", "Ideograph: SVS Ideograph → CJK Compatibility Ideograph",
     "漢字\u3000SVS 漢字 → 互換漢字"},
    {"CJKCompatibilityIdeographToAdobeIVS", "Ideograph: CJK Compatibility Ideograph → Adobe IVS",
     "漢字\u3000互換漢字 → Adobe IVS"},
    {"AdobeIVSToCJKCompatibilityIdeograph", "Ideograph: Adobe IVS → CJK Compatibility Ideograph",
     "漢字\u3000Adobe IVS → 互換漢字"},
    {"ResolveVerticalPunctuation", "Punctuation: Resolve Vertical Punctuation", "約物\u3000縦組用約物を解決"},
    {"UserSet", "", ""},
}};

// Set ids match regardless of letter case, so two ids that differ only in case count as the same
// id. makeUniqueSetID then steps past such an id, and getSetClassFromID finds the set with either
// spelling.
bool sameID(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

const std::array<RowKind, kRowKindCount>& rowKinds() {
    return kRowKinds;
}

// Scans the kinds in menu order and compares each key ignoring case; the first match gives its
// caption in the interface language. "userset" therefore gives the empty caption of "UserSet", and
// a text that matches no key falls through to the empty result.
QString getLocalizedNameFromKind(const QString& kind) {
    // The interface language is read once, before the loop, not once per kind.
    const bool japanese = Localization::isJapanese();
    for (const RowKind& entry : kRowKinds)
        if (kind.compare(QLatin1String(entry.key), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(japanese ? entry.japanese : entry.english);
    return {};
}

// Starts from the current date-time text, and makeUniqueSetID steps it forward until no set of ALL
// has it. No index is ignored here.
QString makeSetID() {
    return makeUniqueSetID(DateTimeID::now(), ALL);
}

// DateTimeID::makeUnique gets a predicate that tells whether a candidate is taken. The predicate
// checks every non-null set except the one at ignoreIndex, so a set being re-identified in place
// does not collide with its own id. With the default of -1, i never equals it, so no set is
// skipped.
QString makeUniqueSetID(const QString& id, const QList<SetPtr>& sets, qsizetype ignoreIndex) {
    return DateTimeID::makeUnique(id, [&](const QString& candidate) {
        for (qsizetype i = 0; i < sets.size(); ++i)
            if (i != ignoreIndex && sets[i] && sameID(sets[i]->id, candidate)) return true;
        return false;
    });
}

// Returns the first match in list order, so when two sets share an id (ignoring case), the earlier
// one wins. std::as_const keeps the shared list from detaching during the loop.
SetPtr getSetClassFromID(const QString& id) {
    for (const SetPtr& set : std::as_const(ALL))
        if (set && sameID(set->id, id)) return set;
    return nullptr;
}

// No match, whether the id is unknown or empty, gives the localized deleted-set text instead of a
// name.
QString getSetNameFromID(const QString& id) {
    const SetPtr set = getSetClassFromID(id);
    return set ? set->setname : Localized::kUserSetDeleted();
}

// The index arrives as qint64 and is range-checked against ALL before it is used. A negative
// index, one past the end, or a null entry gives the empty text.
QString getSetClassID(qint64 index) {
    if (index < 0 || index >= ALL.size() || !ALL[index]) return {};
    return ALL[index]->id;
}

} // namespace Formatting
