// The text tools: rows of a selection, sorting, reversing, removing and unifying line breaks, and the
// decomposing delete.
#include "document/LineTools.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace LineTools;

enum class Tool { Ascending, Descending, Reverse, RemoveBreaks, AllToLF, DeleteSpecial };

Rewrite run(Tool tool, const QString& doc, Range sel) {
    switch (tool) {
    case Tool::Ascending:
        return SortSelectedRows(doc, sel, true);
    case Tool::Descending:
        return SortSelectedRows(doc, sel, false);
    case Tool::Reverse:
        return ReverseSelectedRows(doc, sel);
    case Tool::RemoveBreaks:
        return RemoveLineBreaks(doc, sel);
    case Tool::AllToLF:
        return ReplaceAllLineBreaksWithLF(doc, sel);
    case Tool::DeleteSpecial:
        return DeleteSpecial(doc, sel);
    }
    return {};
}

QString applied(const QString& doc, const Rewrite& r) {
    QString out = doc;
    return out.replace(r.replaced.start, r.replaced.length, r.text);
}

struct Case {
    const char* name;
    Tool tool;
    QString doc;
    Range sel;
    bool apply;
    QString after;  // the document afterwards
    Range selected; // the selection afterwards
    bool breakUndo;
};

TEST(LineTools, Table) {
    const QString none;
    // clang-format off
    const Case cases[] = {
        // Rows b and a, each followed by LF: the final break moves to the front in ascending order.
        {"b a LF asc", Tool::Ascending, u"b\na\n"_s, {0, 4}, true, u"\na\nb"_s, {0, 4}, true},
        {"b a LF desc", Tool::Descending, u"b\na\n"_s, {0, 4}, false, u"b\na\n"_s, {0, 4}, false},
        {"b a LF reverse", Tool::Reverse, u"b\na\n"_s, {0, 4}, true, u"\na\nb"_s, {0, 4}, false},
        // CR LF between rows becomes LF, also when the rows are already in order.
        {"b a CRLF asc", Tool::Ascending, u"b\r\na"_s, {0, 4}, true, u"a\nb"_s, {0, 3}, true},
        {"a b CRLF asc", Tool::Ascending, u"a\r\nb"_s, {0, 4}, true, u"a\nb"_s, {0, 3}, true},
        {"a b CR desc", Tool::Descending, u"a\rb"_s, {0, 3}, true, u"b\na"_s, {0, 3}, true},
        // Two equal rows.
        {"equal asc", Tool::Ascending, u"x\nx"_s, {0, 3}, false, u"x\nx"_s, {}, false},
        {"equal desc", Tool::Descending, u"x\nx"_s, {0, 3}, false, u"x\nx"_s, {}, false},
        {"equal reverse", Tool::Reverse, u"x\nx"_s, {0, 3}, true, u"x\nx"_s, {0, 3}, false},
        // No line break in the selection.
        {"one row asc", Tool::Ascending, u"cba"_s, {0, 3}, false, u"cba"_s, {}, false},
        {"one row desc", Tool::Descending, u"abc"_s, {0, 3}, false, u"abc"_s, {}, false},
        {"one row reverse", Tool::Reverse, u"abc"_s, {0, 3}, false, u"abc"_s, {}, false},
        {"one row remove", Tool::RemoveBreaks, u"abc"_s, {1, 2}, true, u"abc"_s, {1, 2}, true},
        // A selection that starts and ends inside lines: the partial lines are rows of their own.
        {"partial asc", Tool::Ascending, u"zeta\nbeta\nalpha"_s, {2, 10}, true, u"zeal\nbeta\ntapha"_s, {2, 10}, true},
        {"partial reverse", Tool::Reverse, u"one\ntwo\nthree"_s, {1, 9}, true, u"oth\ntwo\nneree"_s, {1, 9}, false},
        // Numbers are ordered by value.
        {"numbers asc", Tool::Ascending, u"item10\nitem2"_s, {0, 12}, true, u"item2\nitem10"_s, {0, 12}, true},
        {"numbers desc", Tool::Descending, u"item2\nitem10"_s, {0, 12}, true, u"item10\nitem2"_s, {0, 12}, true},
        // Empty selections do nothing.
        {"empty asc", Tool::Ascending, u"b\na"_s, {1, 0}, false, u"b\na"_s, {}, false},
        {"empty reverse", Tool::Reverse, u"b\na"_s, {1, 0}, false, u"b\na"_s, {}, false},
        {"empty remove", Tool::RemoveBreaks, u"b\na"_s, {1, 0}, false, u"b\na"_s, {}, false},
        // Remove Line Breaks in Selection.
        {"remove mixed", Tool::RemoveBreaks, u"x a\r\nb\rc\nd y"_s, {2, 8}, true, u"x abcd y"_s, {2, 4}, true},
        {"remove only breaks", Tool::RemoveBreaks, u"a\r\n\r\nb"_s, {1, 4}, true, u"ab"_s, {1, 0}, true},
        // Replace All Line Breaks with LF: the selection stays, brought within the shorter text.
        {"all to LF", Tool::AllToLF, u"a\r\nb\rc\nd"_s, {2, 3}, true, u"a\nb\nc\nd"_s, {2, 3}, false},
        {"all to LF clamped", Tool::AllToLF, u"a\r\n\r\n"_s, {4, 1}, true, u"a\n\n"_s, {3, 0}, false},
        {"all LF already", Tool::AllToLF, u"a\nb\n"_s, {0, 1}, false, u"a\nb\n"_s, {}, false},
        {"all empty", Tool::AllToLF, none, {0, 0}, false, none, {}, false},
        // A selection longer than the text takes the whole text.
        {"past the end", Tool::Ascending, u"b\na"_s, {1, 9}, true, u"a\nb"_s, {0, 3}, true},
        // Delete Special: a decomposable character loses its last part, any other goes whole.
        {"ga", Tool::DeleteSpecial, u"xが"_s, {2, 0}, true, u"xか"_s, {2, 0}, false},
        {"pa", Tool::DeleteSpecial, u"パy"_s, {1, 0}, true, u"ハy"_s, {1, 0}, false},
        {"e acute", Tool::DeleteSpecial, u"\u00E9"_s, {1, 0}, true, u"e"_s, {1, 0}, false},
        {"e combining", Tool::DeleteSpecial, u"e\u0301"_s, {2, 0}, true, u"e"_s, {1, 0}, false},
        {"u two marks", Tool::DeleteSpecial, u"\u01D8"_s, {1, 0}, true, u"\u00FC"_s, {1, 0}, false},
        {"hangul", Tool::DeleteSpecial, u"한"_s, {1, 0}, true, u"하"_s, {1, 0}, false},
        {"plain", Tool::DeleteSpecial, u"ab"_s, {2, 0}, true, u"a"_s, {1, 0}, false},
        {"pair", Tool::DeleteSpecial, u"a\U0001F600"_s, {3, 0}, true, u"a"_s, {1, 0}, false},
        {"crlf", Tool::DeleteSpecial, u"a\r\n"_s, {3, 0}, true, u"a"_s, {1, 0}, false},
        {"start", Tool::DeleteSpecial, u"ab"_s, {0, 0}, false, u"ab"_s, {}, false},
        {"selection", Tool::DeleteSpecial, u"abcd"_s, {1, 2}, true, u"ad"_s, {1, 0}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rewrite r = run(c.tool, c.doc, c.sel);
        EXPECT_EQ(r.apply, c.apply);
        if (!r.apply) continue;
        EXPECT_EQ(applied(c.doc, r), c.after);
        EXPECT_EQ(r.selection, c.selected);
        EXPECT_EQ(r.breakUndoCoalescing, c.breakUndo);
        EXPECT_EQ(r.wholeText, c.tool == Tool::AllToLF);
    }
}

TEST(LineTools, Rows) {
    EXPECT_EQ(splitRows(u""), QStringList{QString()});
    EXPECT_EQ(splitRows(u"a\r\nb\rc\nd"), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(splitRows(u"a\n"), (QStringList{u"a"_s, QString()}));
    EXPECT_EQ(splitRows(u"\r\r\n"), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(splitRows(u"a\u2028b"), QStringList{u"a\u2028b"_s}); // not a line break here
    EXPECT_EQ(toLF(u"\r\n\r\r\n\n"), u"\n\n\n\n"_s);
    EXPECT_EQ(toLF(u"a\r\nb\rc\r"), u"a\nb\nc\n"_s);
    EXPECT_EQ(removeLineBreaks(u"\ra\r\nb\n"), u"ab"_s);
    EXPECT_EQ(clampSelection(u"abc", {5, 0}), (Range{3, 0}));
    EXPECT_EQ(clampSelection(u"abc", {2, 2}), (Range{2, 1}));
    EXPECT_EQ(clampSelection(u"abc", {1, 4}), (Range{0, 3}));
}

// In place: every CR LF and CR made LF, the text's data kept without a CR, a shared copy untouched.
TEST(LineTools, ToLFInPlace) {
    const struct {
        QString text, expected;
    } cases[] = {
        {u""_s, u""_s},
        {u"abc"_s, u"abc"_s},
        {u"\r"_s, u"\n"_s},
        {u"\r\n"_s, u"\n"_s},
        {u"\n\r"_s, u"\n\n"_s},
        {u"a\r\r\nb\rc\r\n"_s, u"a\n\nb\nc\n"_s},
        {u"\r\ra\u3042\r\n\r\nz"_s, u"\n\na\u3042\n\nz"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString inPlace = c.text;
        const QString shared = inPlace;
        toLFInPlace(inPlace);
        EXPECT_EQ(inPlace, c.expected);
        EXPECT_EQ(toLF(c.text), c.expected);
        EXPECT_EQ(shared, c.text);
        QString owned(c.text.constData(), c.text.size()); // nobody else holds it: rewritten in place
        toLFInPlace(owned);
        EXPECT_EQ(owned, c.expected);
        if (!c.text.contains(u'\r')) {
            EXPECT_EQ(inPlace.constData(), shared.constData());
        }
    }
}

} // namespace
