// The row editor's window-free rules: what a row opens as, the cells Save writes, the name
// cleaning, the automatic name, the text areas' height and the stored size.
#include "formatsheets/FormatSheetRules.h"
#include "shared/Localization.h"

#include <gtest/gtest.h>
#include <string_view>

namespace R = FormatSheetRules;

namespace {

// These tests cover the row editor's rules that need no window: reading a row's cells into fields,
// cleaning a name, building the automatic name, the cells Save writes, the text area height and
// the lowest stored size. The helper builds an eight-cell row in the order caption, kind, name,
// find, replace, caseless, note, use; every case shares "n", "f" and "r" and varies only the kind,
// the caseless cell and the note.
QStringList cells(const char* kind, const char* caseless, const char* note = "the note") {
    return {QStringLiteral("caption"), QString::fromUtf8(kind), QStringLiteral("n"),
            QStringLiteral("f"),       QStringLiteral("r"),     QString::fromUtf8(caseless),
            QString::fromUtf8(note),   QStringLiteral("1")};
}

} // namespace

// The kind is matched regardless of letter case, and Perl implies RegEx. Ignore case is on only
// when the cell is "1", so "", "0" and "2" all turn it off. A UserSet row shows an empty note.
TEST(FormatSheetRules, RowOpensAsItsKindSays) {
    const struct {
        const char* kind;
        const char* caseless;
        bool regEx, perl, ignoreCase;
        const char* note;
    } cases[] = {
        {"non-RegEx", "1", false, false, true, "the note"},
        {"RegEx: PCRE", "0", true, false, false, "the note"},
        {"regex: pcre", "", true, false, false, "the note"}, // letter case ignored
        {"RegEx: Perl", "1", true, true, true, "the note"},
        {"REGEX: PERL", "0", true, true, false, "the note"},
        {"BOL: DelWhite", "1", false, false, true, "the note"},
        {"UserSet", "0", false, false, false, ""}, // the note holds the set's id: not shown
        {"CheckupWarningChar", "2", false, false, false, "the note"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const R::Fields f = R::fieldsOfRow(cells(c.kind, c.caseless));
        EXPECT_EQ(f.regEx, c.regEx);
        EXPECT_EQ(f.perl, c.perl);
        EXPECT_EQ(f.ignoreCase, c.ignoreCase);
        EXPECT_EQ(f.note, QString::fromUtf8(c.note));
        EXPECT_EQ(f.name, QStringLiteral("n"));
        EXPECT_EQ(f.find, QStringLiteral("f"));
        EXPECT_EQ(f.replace, QStringLiteral("r"));
    }
}

// C0 controls, DEL, C1 controls and the Unicode line and paragraph separators are removed.
// Ordinary spaces, the no-break space, the ideographic space and a surrogate-pair emoji are kept.
TEST(FormatSheetRules, CleanNameRemovesControlsAndLineSeparators) {
    using namespace std::literals;
    const struct {
        std::u16string_view in;
        std::u16string_view out;
    } cases[] = {
        {u"a\tb\nc\rd"sv, u"abcd"sv},
        {u"\u0000x\u001F\u007F\u0080\u009Fy"sv, u"xy"sv},
        {u"a\u2028b\u2029"sv, u"ab"sv},
        {u"\t\n"sv, u""sv},
        {u"  keep blanks \u00A0\u3000"sv, u"  keep blanks \u00A0\u3000"sv},
        {u"\U0001F600 emoji"sv, u"\U0001F600 emoji"sv},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::cleanName(QString::fromUtf16(c.in.data(), qsizetype(c.in.size()))),
                  QString::fromUtf16(c.out.data(), qsizetype(c.out.size())));
}

// The automatic name is the find text with its line breaks removed, then a space, the arrow and a
// space, then the replace text with TABs removed. In Perl mode only the cleaned find text is used,
// so empty find text gives an empty name.
TEST(FormatSheetRules, AutoName) {
    const struct {
        const char16_t* find;
        const char16_t* replace;
        bool perl;
        const char16_t* name;
    } cases[] = {
        {u"a\nb", u"c", false, u"ab \u27A1 c"},
        {u"a\nb", u"c", true, u"ab"},
        {u"a\u2028b", u"", false, u"ab \u27A1 "},
        {u"", u"", false, u" \u27A1 "},
        {u"", u"x", true, u""},
        {u" a ", u"\tb ", false, u" a  \u27A1 b "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::autoName(QString::fromUtf16(c.find), QString::fromUtf16(c.replace), c.perl),
                  QString::fromUtf16(c.name));
}

// Seven cells come out, with no use cell. The caption is the cleaned name, or the kind's localized
// caption when the name cleans to nothing. Find, replace and note are written unchanged, and
// replace is written even in Perl mode. The perl flag alone still gives "non-RegEx".
TEST(FormatSheetRules, CellsToWriteCaptionsAndKinds) {
    const struct {
        bool regEx, perl;
        const char* kind;
        const char16_t* english;
        const char16_t* japanese;
    } cases[] = {
        {false, false, "non-RegEx", u"Find & Replace", u"\u691C\u7D22\u7F6E\u63DB"},
        {false, true, "non-RegEx", u"Find & Replace", u"\u691C\u7D22\u7F6E\u63DB"},
        {true, false, "RegEx: PCRE", u"RegEx\u3000PCRE", u"\u6B63\u898F\u8868\u73FE\u3000PCRE"},
        {true, true, "RegEx: Perl", u"RegEx: Perl", u"\u6B63\u898F\u8868\u73FE\u3000Perl"},
    };
    for (const char* lang : {"en", "ja"}) {
        Localization::setInterfaceLanguage(QString::fromLatin1(lang));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.kind);
            R::Fields f;
            f.regEx = c.regEx;
            f.perl = c.perl;
            f.name = QStringLiteral("\t\n"); // cleaned to nothing: the kind's caption shows
            f.find = QStringLiteral("f\t");
            f.replace = QStringLiteral("hidden in Perl mode");
            f.note = QStringLiteral("n\n");
            const QStringList out = R::cellsToWrite(f);
            const QString caption = QString::fromUtf16(lang == std::string("ja") ? c.japanese : c.english);
            EXPECT_EQ(out, (QStringList{caption, QString::fromLatin1(c.kind), QString(),
                                        QStringLiteral("f\t"), QStringLiteral("hidden in Perl mode"),
                                        QStringLiteral("0"), QStringLiteral("n\n")}));
            f.name = QStringLiteral("a\tb");
            f.ignoreCase = true;
            const QStringList named = R::cellsToWrite(f);
            EXPECT_EQ(named.at(0), QStringLiteral("ab"));
            EXPECT_EQ(named.at(2), QStringLiteral("ab"));
            EXPECT_EQ(named.at(5), QStringLiteral("1"));
        }
    }
    // The language is set back to English so that later tests do not run with Japanese captions.
    Localization::setInterfaceLanguage(QStringLiteral("en"));
}

// Each 260 of window height adds 130 to the area, so 340 gives 36 and 600 gives 166. An odd height
// counts as the next even one, so 341 and 342 both give 37.
TEST(FormatSheetRules, TextAreaHeightTruncates) {
    const int cases[][2] = {{340, 36}, {341, 37}, {342, 37}, {600, 166}, {601, 167}};
    for (const auto& c : cases)
        EXPECT_EQ(R::textAreaHeight(c[0]), c[1]) << c[0];
}

// Each side is raised on its own to the minimum of 450 by 340, so 451 by 339 becomes 451 by 340,
// and 0 counts as too small.
TEST(FormatSheetRules, StoredSizeRaisedToTheMinimum) {
    const qint64 cases[][4] = {
        {0, 0, 450, 340}, {800, 500, 800, 500}, {300, 200, 450, 340}, {451, 339, 451, 340}};
    for (const auto& c : cases) {
        qint64 w = c[0], h = c[1];
        R::raiseToMinimum(w, h);
        EXPECT_EQ(w, c[2]);
        EXPECT_EQ(h, c[3]);
    }
}
