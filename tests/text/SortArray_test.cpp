// Finder order: numbers by value, letter case ignored with an exact tie-break, file references by name.
#include "text/SortArray.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Builds a list from null-terminated UTF-16 literals, so the tables can spell non-ASCII texts with
// escapes.
QStringList L(std::initializer_list<const char16_t*> texts) {
    QStringList list;
    for (const char16_t* t : texts)
        list << QString::fromUtf16(t);
    return list;
}

// Texts that are equal or nearly so under the collator.
// clang-format off
const QStringList& trickyTexts() {
    // The list is built once and returned by reference. It holds precomposed and decomposed
    // accents, numbers with leading zeros, full-width digits and letters, hiragana, katakana and
    // half-width katakana, a zero-width space, punctuation, spaces and a supplementary ideograph.
    static const QStringList texts =
        L({u"", u"a", u"A", u"\u00E1", u"\u00C1", u"a\u0301", u"a1", u"a01", u"a001", u"A1", u"a2",
           u"a10", u"file 2", u"file2", u"File10", u"\uFF46\uFF49\uFF4C\uFF45\uFF12", u"1", u"01", u"10",
           u"\uFF11\uFF10", u"\u304B", u"\u30AB", u"\uFF76", u"\u304C", u"\u304B\u3099", u"\u65E5\u672C",
           u"\u200B", u"-", u"_", u" ", u"a b", u"ab", u"AB", u"\U0002000B", u"z"});
    return texts;
}
// clang-format on

} // namespace

// Every comparison must return exactly -1, 0 or 1. AscendingString must equal FinderCompare and
// DescendingString its negation. Digits compare by value, so "Item 2" precedes "Item 10" and
// full-width 2 precedes full-width 10. The empty text precedes everything.
TEST(SortArray, FinderCompareGivesMinusOneZeroOrOne) {
    struct Case {
        const char16_t *a, *b;
        int result;
    };
    // clang-format off
    const Case cases[] = {
        {u"abc", u"abc", 0},        {u"a", u"b", -1},           {u"b", u"a", 1},
        {u"Item 2", u"Item 10", -1}, {u"file10", u"file2", 1},  {u"a", u"B", -1},
        {u"A", u"a", -1},           {u"a", u"A", 1}, // equal to the collator: exact content decides
        {u"", u"a", -1},            {u"", u"", 0},              {u"\uFF12", u"\uFF11\uFF10", -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        EXPECT_EQ(SortArray::FinderCompare(a, b), c.result) << a.toStdString() << " / " << b.toStdString();
        EXPECT_EQ(SortArray::AscendingString(a, b), c.result);
        EXPECT_EQ(SortArray::DescendingString(a, b), -c.result);
    }
}

TEST(SortArray, OrderIsStrictAndTotalOnTrickyTexts) {
    // One collator from finderCollator is reused for every comparison, through the overload that
    // takes it.
    const QCollator collator = SortArray::finderCollator();
    const QStringList& t = trickyTexts();
    for (const QString& a : t) {
        EXPECT_EQ(SortArray::FinderCompare(collator, a, a), 0);
        for (const QString& b : t) {
            // With 35 texts, every ordered pair is checked for antisymmetry, and the inner loop
            // walks 42875 triples for transitivity.
            const int ab = SortArray::FinderCompare(collator, a, b);
            EXPECT_EQ(ab, -SortArray::FinderCompare(collator, b, a));
            // Zero must mean identical strings. Texts such as á precomposed and a followed by
            // U+0301 must still compare as unequal.
            EXPECT_EQ(ab == 0, a == b);
            for (const QString& c : t) {
                if (ab < 0 && SortArray::FinderCompare(collator, b, c) < 0) {
                    EXPECT_LT(SortArray::FinderCompare(collator, a, c), 0)
                        << a.toStdString() << b.toStdString();
                }
            }
        }
    }
}

// The descending result must be the exact reverse of the ascending one, which holds only because
// no two different strings tie. Uppercase comes first between otherwise equal texts, so "File1"
// precedes "file1".
TEST(SortArray, SortsTextsInFinderOrder) {
    struct Case {
        QStringList in, ascending;
    };
    // clang-format off
    const Case cases[] = {
        {{}, {}},
        {L({u"only"}), L({u"only"})},
        {L({u"Item 10", u"Item 2", u"Item 1"}), L({u"Item 1", u"Item 2", u"Item 10"})},
        {L({u"file10", u"file2", u"File1", u"file1"}), L({u"File1", u"file1", u"file2", u"file10"})},
        {L({u"b", u"", u"a", u"B", u"A"}), L({u"", u"A", u"a", u"B", u"b"})},
        // kana before kanji; numbers in Japanese names, full-width digits too
        {L({u"\u6F22\u5B57", u"\u3072\u3089\u304C\u306A", u"\u30AB\u30BF\u30AB\u30CA",
            u"\u3042\u3044\u3046"}),
         L({u"\u3042\u3044\u3046", u"\u30AB\u30BF\u30AB\u30CA", u"\u3072\u3089\u304C\u306A",
            u"\u6F22\u5B57"})},
        {L({u"\u30D5\u30A1\u30A4\u30EB10", u"\u30D5\u30A1\u30A4\u30EB\uFF12", u"\u30D5\u30A1\u30A4\u30EB1"}),
         L({u"\u30D5\u30A1\u30A4\u30EB1", u"\u30D5\u30A1\u30A4\u30EB\uFF12", u"\u30D5\u30A1\u30A4\u30EB10"})},
    };
    // clang-format on
    for (const Case& c : cases) {
        QStringList up = c.in, down = c.in;
        SortArray::Ascending(up);
        SortArray::Descending(down);
        EXPECT_EQ(up, c.ascending);
        // The expected descending list is built from the ascending one's reverse iterators.
        QStringList reversed(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(down, reversed);
    }
}

TEST(SortArray, DescendingIsTheReverseOfAscending) {
    // Descending starts from the reversed list, so both sorts must give one order from different
    // input orders. The empty text ends first ascending and last descending.
    QStringList up = trickyTexts(), down = trickyTexts();
    std::reverse(down.begin(), down.end());
    SortArray::Ascending(up);
    SortArray::Descending(down);
    EXPECT_EQ(up.first(), QString());
    EXPECT_EQ(down.last(), QString());
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(up, down);
}

TEST(SortArray, KeepsNumericOrderInAJapaneseLocale) {
    // QLocale::setDefault changes the default for the rest of the process. Under a Japanese
    // locale, digits in kanji names still compare by value, and Latin letters precede the kanji.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QStringList list = L({u"\u753B\u50CF10", u"\u753B\u50CF2", u"\u753B\u50CF1", u"b", u"A"});
    SortArray::Ascending(list);
    EXPECT_EQ(list, L({u"A", u"b", u"\u753B\u50CF1", u"\u753B\u50CF2", u"\u753B\u50CF10"}));
}

// File references compare by name, not by folder, and empty references go last in both directions,
// so descending is not the plain reverse of ascending. The two files named "Item 2.txt" tie by
// name: ascending puts /a before /x, descending /x before /a.
TEST(SortArray, SortsFileReferencesByNameWithEmptyOnesLast) {
    const QStringList files = L(
        {u"/z/Item 10.txt", u"", u"/a/Item 2.txt", u"", u"/m/item 1.txt", u"/b/Folder 3/", u"/x/Item 2.txt"});
    QStringList up = files, down = files;
    SortArray::AscendingFolderItems(up);
    SortArray::DescendingFolderItems(down);
    EXPECT_EQ(up, L({u"/b/Folder 3/", u"/m/item 1.txt", u"/a/Item 2.txt", u"/x/Item 2.txt", u"/z/Item 10.txt",
                     u"", u""}));
    EXPECT_EQ(down, L({u"/z/Item 10.txt", u"/x/Item 2.txt", u"/a/Item 2.txt", u"/m/item 1.txt",
                       u"/b/Folder 3/", u"", u""}));

    const QString file = QStringLiteral("/a/b.txt");
    // An empty reference compares after any file, whichever direction is asked: 1 when it is
    // first, -1 when it is second, 0 between two empty ones.
    EXPECT_EQ(SortArray::AscendingFolderItemName(QString(), file), 1);
    EXPECT_EQ(SortArray::AscendingFolderItemName(file, QString()), -1);
    EXPECT_EQ(SortArray::AscendingFolderItemName(QString(), QString()), 0);
    EXPECT_EQ(SortArray::DescendingFolderItemName(QString(), file), 1);
    EXPECT_EQ(SortArray::AscendingFolderItemName(QStringLiteral("/z/a.txt"), file),
              -1); // by name, not folder
    EXPECT_EQ(SortArray::DescendingFolderItemName(QStringLiteral("/z/a.txt"), file), 1);
}
