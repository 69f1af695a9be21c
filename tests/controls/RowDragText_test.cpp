// The drag text of a row: joining, splitting, the acceptance of a drop and the drop state.
#include "controls/RowDragText.h"
#include "controls/RowDropState.h"

#include <gtest/gtest.h>

namespace {

// The separator is written out here rather than taken from separator(), so the test pins its exact
// value.
const QString kSep = QStringLiteral("\u2D46\t\u2E2C");

// Builds eight cells with the kind second and the use cell last, "1" by default.
QStringList row(const QString& kind, const QString& use = QStringLiteral("1")) {
    return {QStringLiteral("Caption"), kind,
            QStringLiteral("name"),    QStringLiteral("find"),
            QStringLiteral("replace"), QStringLiteral("0"),
            QStringLiteral("note"),    use};
}

} // namespace

TEST(RowDragText, JoinsEightCellsWithSevenSeparators) {
    EXPECT_EQ(RowDragText::separator(), kSep);
    EXPECT_EQ(RowDragText::join(QStringList(8, QString())), kSep.repeated(7));
    // Fewer than eight cells are padded, so an empty list also joins to seven separators.
    EXPECT_EQ(RowDragText::join({}), kSep.repeated(7));
    EXPECT_EQ(RowDragText::join(row(QStringLiteral("non-RegEx"))),
              QStringList(row(QStringLiteral("non-RegEx"))).join(kSep));
    // Cells past the eighth are not part of the drag text.
    QStringList wide = row(QStringLiteral("non-RegEx"));
    wide << QStringLiteral("extra");
    // join keeps only the first eight cells.
    EXPECT_EQ(RowDragText::join(wide), RowDragText::join(row(QStringLiteral("non-RegEx"))));
}

TEST(RowDragText, SplitsAtEverySeparator) {
    const struct {
        QString text;
        QStringList fields;
    } cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("plain"), {QStringLiteral("plain")}},
        {kSep, {QString(), QString()}},
        {QStringLiteral("a") + kSep + QStringLiteral("日本語\t⸬") + kSep,
         {QStringLiteral("a"), QStringLiteral("日本語\t⸬"), QString()}},
        // Parts of the separator alone do not split.
        {QStringLiteral("a\u2D46\tb\t\u2E2Cc"), {QStringLiteral("a\u2D46\tb\t\u2E2Cc")}},
        {QStringLiteral("😀") + kSep + QStringLiteral("x"), {QStringLiteral("😀"), QStringLiteral("x")}},
    };
    // Text with n separators splits into n + 1 fields. Empty text gives one empty field, and a
    // trailing separator gives a trailing empty field.
    for (const auto& c : cases)
        EXPECT_EQ(RowDragText::split(c.text), c.fields) << c.text.toStdString();
    const QStringList cells = row(QStringLiteral("RegEx: PCRE"));
    // Joining and then splitting eight cells returns them unchanged.
    EXPECT_EQ(RowDragText::split(RowDragText::join(cells)), cells);
}

TEST(RowDragText, AcceptsExactlyEightFieldsOfAFindReplaceKind) {
    QStringList withSeparator = row(QStringLiteral("non-RegEx"));
    // The separator is placed in the find cell.
    withSeparator[3] = QStringLiteral("a") + kSep + QStringLiteral("b");
    QStringList seven = row(QStringLiteral("non-RegEx"));
    seven.removeLast();
    QStringList nine = row(QStringLiteral("non-RegEx"));
    nine << QStringLiteral("more");
    const struct {
        const char* what;
        QString text;
        bool accepted;
    } cases[] = {
        {"non-RegEx", RowDragText::join(row(QStringLiteral("non-RegEx"))), true},
        {"RegEx: PCRE", RowDragText::join(row(QStringLiteral("RegEx: PCRE"))), true},
        {"RegEx: Perl", RowDragText::join(row(QStringLiteral("RegEx: Perl"))), true},
        {"kind in other letter case", RowDragText::join(row(QStringLiteral("regex: pERL"))), true},
        {"kind in capitals", RowDragText::join(row(QStringLiteral("NON-REGEX"))), true},
        {"empty cells", RowDragText::join({QString(), QStringLiteral("non-RegEx")}), true},
        {"seven fields", seven.join(kSep), false},
        {"nine fields", nine.join(kSep), false},
        {"separator inside a field", RowDragText::join(withSeparator), false},
        {"built-in conversion", RowDragText::join(row(QStringLiteral("BOL: DelWhite"))), false},
        {"another set", RowDragText::join(row(QStringLiteral("UserSet"))), false},
        {"checkup row", RowDragText::join(row(QStringLiteral("CheckupWarningChar"))), false},
        {"kind with blanks", RowDragText::join(row(QStringLiteral(" non-RegEx"))), false},
        {"kind without blank", RowDragText::join(row(QStringLiteral("RegEx:PCRE"))), false},
        {"plain text", QStringLiteral("some text from elsewhere"), false},
        {"empty text", QString(), false},
    };
    // A row is accepted only with exactly eight fields and a kind of non-RegEx, RegEx: PCRE or
    // RegEx: Perl. Letter case is ignored, but blanks count. "empty cells" passes because join
    // pads two cells out to eight.
    for (const auto& c : cases) {
        const std::optional<QStringList> fields = RowDragText::acceptedRow(c.text);
        EXPECT_EQ(fields.has_value(), c.accepted) << c.what;
        if (fields) {
            // An accepted row's fields are exactly what split gives.
            EXPECT_EQ(*fields, RowDragText::split(c.text)) << c.what;
        }
    }
}

TEST(RowDropState, AReorderingDropAddsNothingAndClearsTheFlag) {
    const QString good = RowDragText::join(row(QStringLiteral("non-RegEx")));
    const QString bad = RowDragText::join(row(QStringLiteral("UserSet")));
    const struct {
        const char* what;
        bool reorder;
        QString text;
        bool added;
    } cases[] = {
        {"reordering with a good text", true, good, false},
        {"reordering with a bad text", true, bad, false},
        {"drop from elsewhere", false, good, true},
        {"refused drop", false, bad, false},
    };
    for (const auto& c : cases) {
        RowDropState state;
        EXPECT_FALSE(state.dragRowInMyself());
        // reorderReported sets the flag that marks a drag within the same list.
        if (c.reorder) state.reorderReported();
        EXPECT_EQ(state.dragRowInMyself(), c.reorder) << c.what;
        // drop clears the flag in every case. It returns fields only when no reorder was reported
        // and the text is accepted.
        EXPECT_EQ(state.drop(c.text).has_value(), c.added) << c.what;
        EXPECT_FALSE(state.dragRowInMyself()) << c.what;
        // The next drop is judged on its own.
        EXPECT_TRUE(state.drop(good).has_value()) << c.what;
    }
}
