// The set and row elements and the control-character escape of the row fields.
#include "TestSupport.h"
#include "formatting/FormattingXml.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Formatting;

namespace {

// The opening that every marker starts with; a full marker is this, a run of hex digits, then ">",
// and the cases below build their expected stored texts from it.
const QString M = QStringLiteral("<#\u2613"); // the marker's opening

// For example, marker("001B") gives M followed by "001B>", which is the stored form of ESC in the
// cases below.
QString marker(const char* digits) {
    return M + QLatin1String(digits) + QLatin1Char('>');
}

// The decoding as its description gives it: the leftmost marker found by pattern, every copy of
// it replaced, and the search started again.
QString decodeByPattern(QString text) {
    // The lookbehind and lookahead keep the marker's opening and ">" out of the match, so
    // captured() is only the digit run; only uppercase A-F count, so "001b" is never taken.
    static const QRegularExpression pattern(QStringLiteral("(?<=<#\u2613)[0-9A-F]+(?=>)"));
    // Each pass handles the leftmost marker only. A replacement can join the text around it into a
    // new marker, so the search always starts again from the beginning and stops only when no
    // marker is left.
    for (;;) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch()) return text;
        const QString run = match.captured();
        QString character;
        // Runs of more than five digits decode to nothing and are simply removed, so
        // marker("100000") and marker("0000041") both vanish.
        if (run.size() <= 5) {
            // The run is read as hex, so "1F600" gives 0x1F600.
            const char32_t value = run.toUInt(nullptr, 16);
            // Values in the surrogate range leave character empty, so the marker is deleted; every
            // other value becomes a single character.
            if (value < 0xD800 || value > 0xDFFF) character = QString::fromUcs4(&value, 1);
        }
        // Every copy of the same marker is replaced in one pass, not only the one that matched.
        text.replace(M + run + QLatin1Char('>'), character);
    }
}

} // namespace

// Round trips in both directions. The escape covers C0 controls other than TAB, LF and CR, the
// range 7F to 9F, U+2028, U+2029, U+FFFE and U+FFFF. Their neighbours U+00A0, U+2027, U+202A and
// U+FFFD, and characters beyond the BMP, stay as they are.
TEST(ControlCharEscape, EncodesControlsAndNonCharacters) {
    const struct {
        QString plain;
        QString stored;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc\rd")},
        {QString(QChar(0)), marker("0000")},
        {QStringLiteral("\x1b[1m"), marker("001B") + QStringLiteral("[1m")},
        {QStringLiteral("\x08\x0b\x0c\x0e\x1f"),
         marker("0008") + marker("000B") + marker("000C") + marker("000E") + marker("001F")},
        {QStringLiteral("\u007f\u0080\u0085\u009f\u00a0"),
         marker("007F") + marker("0080") + marker("0085") + marker("009F") + QStringLiteral("\u00a0")},
        {QStringLiteral("\u2027\u2028\u2029\u202a"),
         QStringLiteral("\u2027") + marker("2028") + marker("2029") + QStringLiteral("\u202a")},
        {QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xFFFD),
         marker("FFFE") + marker("FFFF") + QChar(0xFFFD)},
        {QStringLiteral("日本\U0001F600"), QStringLiteral("日本\U0001F600")},
    };
    // The stored form is printed on failure, because the controls in the plain form would not
    // show.
    for (const auto& c : cases) {
        EXPECT_EQ(ControlCharEncode(c.plain), c.stored) << qPrintable(c.stored);
        EXPECT_EQ(ControlCharDecode(c.stored), c.plain) << qPrintable(c.stored);
    }
}

// These stored texts are not what the encoder writes. Typed markers and short runs decode.
// Lowercase digits, an empty run and a missing ">" are left alone. Overlong runs and surrogates
// are removed. Trace of the completion case M + marker("0041") + ">": the inner marker becomes
// "A", which leaves M + "A>". That is a marker whose value is 0xA, so the result is LF.
TEST(ControlCharEscape, DecodesMarkersTheWayTheyAreFound) {
    const struct {
        QString stored;
        QString plain;
    } cases[] = {
        {marker("0041"), QStringLiteral("A")}, // a typed marker is not protected
        {marker("41") + marker("3000"), QStringLiteral("A\u3000")},
        {marker("1F600"), QStringLiteral("\U0001F600")},
        {marker("001b") + M + QStringLiteral(">") + M + QStringLiteral("0041"),
         marker("001b") + M + QStringLiteral(">") + M + QStringLiteral("0041")},
        {QStringLiteral("<#x0041>"), QStringLiteral("<#x0041>")},
        {marker("100000") + QStringLiteral("x") + marker("0000041"), QStringLiteral("x")},
        // A surrogate stands for no character of its own.
        {QStringLiteral("a") + marker("D800") + marker("DFFF") + QStringLiteral("b"), QStringLiteral("ab")},
        // A decoded character can complete a marker: "<" before the rest of one, ">" after a run.
        {marker("003C") + QStringLiteral("#\u26130041>"), QStringLiteral("A")},
        {M + QStringLiteral("0042") + marker("003E"), QStringLiteral("B")},
        {M + QStringLiteral("00") + marker("0034") + QStringLiteral("1>"), QStringLiteral("A")},
        {M + marker("0041") + QStringLiteral(">"), QStringLiteral("\n")},
        {M + marker("D800") + QStringLiteral("0043>"), QStringLiteral("C")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControlCharDecode(c.stored), c.plain) << qPrintable(c.stored);
}

// The decoder must agree with decodeByPattern on random texts, including texts where decoding one
// marker creates or completes another.
TEST(ControlCharEscape, OnePassDecodesAsTheRepeatedSearch) {
    // Texts of marker pieces, digits and decoded-marker parts, where nested and completed markers
    // are common.
    const QStringList pieces = {M,
                                QStringLiteral(">"),
                                QStringLiteral("0"),
                                QStringLiteral("4"),
                                QStringLiteral("1"),
                                QStringLiteral("A"),
                                QStringLiteral("a"),
                                QStringLiteral("#\u2613"),
                                QStringLiteral("<"),
                                marker("003C"),
                                marker("003E"),
                                marker("0023"),
                                marker("2613"),
                                marker("0030"),
                                marker("D800"),
                                marker("123456"),
                                QStringLiteral("\U0001F600")};
    // A fixed seed makes the same 3000 texts each run, so any failure can be reproduced from the
    // printed text.
    QRandomGenerator random(15);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // Each text has 1 to 13 pieces, because the upper bound is exclusive.
        const int length = random.bounded(1, 14);
        for (int i = 0; i < length; ++i)
            text += pieces[random.bounded(pieces.size())];
        // ASSERT stops at the first text that differs, which keeps the output to one
        // counterexample.
        ASSERT_EQ(ControlCharDecode(text), decodeByPattern(text)) << qPrintable(text);
    }
}

// A row goes through setToElement, is serialized to bytes, parsed back and read with
// setFromElement.
TEST(FormattingRowElement, RoundTripThroughTheFile) {
    RowClass row;
    row.kind = QStringLiteral("RegEx: PCRE");
    row.name = QStringLiteral("tab\there\x1b");
    // Holds TAB, LF and CR, which stay raw; ESC, U+0085, U+2028 and U+FFFE, which become markers;
    // and XML's special characters, which the writer must turn into entities.
    row.find = QStringLiteral("\t\n\x1b\u0085\u2028\r\n<&\"'>") + QChar(0xFFFE);
    // A marker typed by the user is not protected, so it reads back as "A" (see expected below).
    row.replace = QStringLiteral("$1\u3000") + marker("0041");
    row.caseless = QStringLiteral("0");
    row.note = QStringLiteral("line\rnext");
    row.use = QStringLiteral("1");
    SetClass set;
    set.setname = QStringLiteral("Tidy \"up\" <&>");
    set.id = QStringLiteral("2025-02-01 07:05:09");
    // A default row is added to show that a row with every field empty survives the trip.
    set.arrRow = {row, RowClass()};
    const XmlElement root(QStringLiteral("Formatting"), {setToElement(set)}, false, {});
    QString error;
    const XmlDocument doc = XmlDocument::fromElement(root, &error);
    // fromElement signals failure with a null document and fills error.
    ASSERT_FALSE(doc.isNull()) << qPrintable(error);

    // This is root, then Set, then the first row, taken from the element tree before
    // serialization, so it holds the escaped in-memory values.
    const XmlElement written = root.children[0].children[0];
    QStringList names;
    for (const XmlAttribute& a : written.attributes)
        names << a.name;
    // The attributes of a row are written in this fixed order.
    EXPECT_EQ(names, (QStringList{"kind", "name", "find", "replace", "caseless", "note", "use"}));
    // Escaped fields hold markers for what the escape covers, and TAB and LF as they are.
    EXPECT_EQ(written.attribute(QStringLiteral("find")), QStringLiteral("\t\n") + marker("001B") +
                                                             marker("0085") + marker("2028") +
                                                             QStringLiteral("\r\n<&\"'>") + marker("FFFE"));

    const QByteArray bytes = doc.toBytes();
    // In the file, the set's fields appear as the attributes "name" and "id", with quotes, angle
    // brackets and the ampersand written as entities.
    EXPECT_TRUE(bytes.contains("<Set name=\"Tidy &quot;up&quot; &lt;&amp;&gt;\" id=\"2025-02-01 07:05:09\">"))
        << bytes.constData();
    const XmlElement back = XmlDocument::parse(bytes).documentElement();
    ASSERT_EQ(back.children.size(), 1);
    const SetPtr read = setFromElement(back.children[0]);
    EXPECT_EQ(read->setname, set.setname);
    EXPECT_EQ(read->id, set.id);
    ASSERT_EQ(read->arrRow.size(), 2);
    RowClass expected = row;
    expected.replace = QStringLiteral("$1\u3000A"); // the typed marker reads back as its letter
    EXPECT_EQ(read->arrRow[0], expected);
    EXPECT_EQ(read->arrRow[1], RowClass());
}

// Reading goes by attribute name only. The element names ("Other", "Group", "Item", "Row") do not
// matter, attribute order does not matter, and the unknown "extra" is ignored. The character
// references &#9; and &#10; arrive as TAB and LF, and an element with no attributes reads as an
// empty row.
TEST(FormattingRowElement, ReadByNameWhateverTheElements) {
    const XmlDocument doc = XmlDocument::parse(QByteArray(
        "<Other>\n  <Group id=\"ID\" extra=\"x\" name=\"N\">\n    <Item use=\"0\" kind=\"EOL: DelWhite\" "
        "find=\"a&#9;b&#10;c\"/>\n    <Row/>\n  </Group>\n</Other>"));
    const XmlElement root = doc.documentElement();
    ASSERT_EQ(root.children.size(), 1);
    const SetPtr set = setFromElement(root.children[0]);
    EXPECT_EQ(set->setname, QStringLiteral("N"));
    EXPECT_EQ(set->id, QStringLiteral("ID"));
    ASSERT_EQ(set->arrRow.size(), 2);
    RowClass first;
    first.use = QStringLiteral("0");
    first.kind = QStringLiteral("EOL: DelWhite");
    first.find = QStringLiteral("a\tb\nc");
    EXPECT_EQ(set->arrRow[0], first);
    EXPECT_EQ(set->arrRow[1], RowClass());
}

// setname loses both ESC and the lone U+DC00; kind loses \x01; use loses U+FFFF. In the escaped
// find field, \x02 survives as a marker, while the lone U+D800 still becomes U+FFFD.
TEST(FormattingRowElement, EveryValueBuilds) {
    // Plain fields and set values hold no escape: what XML cannot hold becomes U+FFFD there; in the
    // escaped fields only a lone surrogate is left to replace.
    RowClass row;
    row.kind = QStringLiteral("non-RegEx\x01");
    row.use = QString(QChar(0xFFFF));
    row.find = QString(QChar(0xD800)) + QStringLiteral("\x02");
    SetClass set;
    set.setname = QStringLiteral("a\x1b") + QChar(0xDC00);
    set.arrRow = {row};
    const XmlElement built = setToElement(set);
    QString error;
    const XmlDocument doc = XmlDocument::fromElement(built, &error);
    ASSERT_FALSE(doc.isNull()) << qPrintable(error);
    // built is the Set element itself, so after parsing, the document element is the set, with no
    // wrapper.
    const SetPtr back = setFromElement(XmlDocument::parse(doc.toBytes()).documentElement());
    EXPECT_EQ(back->setname, QStringLiteral("a\uFFFD\uFFFD"));
    ASSERT_EQ(back->arrRow.size(), 1);
    EXPECT_EQ(back->arrRow[0].kind, QStringLiteral("non-RegEx\uFFFD"));
    EXPECT_EQ(back->arrRow[0].use, QStringLiteral("\uFFFD"));
    EXPECT_EQ(back->arrRow[0].find, QStringLiteral("\uFFFD\x02"));
}
