// Documents as plain element values: reading by position and building from values.
#include "TestSupport.h"
#include "shared/XmlDocument.h"

#include <gtest/gtest.h>

namespace {
// "name=value" for each child of the root, "name" alone when it has no first child node.
QStringList childValues(const XmlElement& root) {
    // An element whose `hasValue` is false shows only its name; one whose value is empty but whose
    // `hasValue` is true shows "name=".
    QStringList out;
    // Only direct children of the root are listed; deeper elements are not flattened into the
    // list.
    for (const XmlElement& child : root.children)
        out << (child.hasValue ? child.name + QLatin1Char('=') + child.value : child.name);
    return out;
}
} // namespace

TEST(XmlElement, ReadsChildrenAndFirstValues) {
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"<r><a>x</a><b/><c></c></r>", {"a=x", "b", "c"}},
        // Blank text between elements is passed over; blank text alone is the value.
        {"<r>\n  <a>x</a>\n  <b>  </b>\n  <c>\n</c>\n</r>", {"a=x", "b=  ", "c=\n"}},
        // Comments and processing instructions are neither children nor values.
        {"<!-- c --><?pi x?><r><!-- c --><a><!-- c -->x</a><?pi y?><b><?pi z?></b></r><!-- end -->",
         {"a=x", "b"}},
        // The first child node only: CDATA, an element, entity and character references.
        {"<r><a><![CDATA[<&>]]>tail</a><b><i>x</i>y</b><c>a&amp;b&#13;&#x3000;</c></r>",
         {"a=<&>", "b=", "c=a&b\r\u3000"}},
        {"<!DOCTYPE r [<!ENTITY e \"text\">]><r><a>&e;</a></r>", {"a="}},
        // Text among the children is no child.
        {"<r>junk<a>x</a>more</r>", {"a=x"}},
        {"<r/>", {}},
    };
    // Parsed from bytes, every case must be accepted with root `r`. Note the CDATA case: the first
    // child node gives `<&>` and the text after it is dropped. An element's first child, as in
    // `b`, gives an empty value, and an undecoded internal entity reference also gives an empty
    // value.
    for (const auto& c : cases) {
        QString error;
        const XmlDocument doc = XmlDocument::parse(QByteArray(c.text), &error);
        ASSERT_FALSE(doc.isNull()) << c.text << qPrintable(error);
        EXPECT_EQ(doc.documentElement().name, QStringLiteral("r"));
        EXPECT_EQ(childValues(doc.documentElement()), c.expected) << c.text;
    }
    // A null document's element has an empty name.
    EXPECT_TRUE(XmlDocument().documentElement().name.isEmpty());
}

TEST(XmlElement, NestedChildren) {
    const XmlDocument doc = XmlDocument::parse(QByteArray("<r><s><a>1</a><b>2</b></s><s/></r>"));
    const XmlElement root = doc.documentElement();
    // Only the two `s` elements are children of the root; their own children are nested one level
    // down.
    ASSERT_EQ(root.children.size(), 2);
    EXPECT_EQ(childValues(root.children[0]), (QStringList{"a=1", "b=2"}));
    EXPECT_TRUE(root.children[1].children.isEmpty());
    // `hasValue` is true with an empty value when the first child node is an element rather than
    // text.
    EXPECT_TRUE(root.children[0].hasValue); // its first child node is an element
    EXPECT_TRUE(root.children[0].value.isEmpty());
}

TEST(XmlElement, BuildsAndKeepsEveryText) {
    // The texts cover markup characters, CR and CRLF, blanks only, a character beyond the BMP, and
    // the CDATA end sequence.
    const QString texts[] = {QStringLiteral("a & b < c > d \"e\" 'f'"), QStringLiteral("line\r\nnext\r"),
                             QStringLiteral("  "), QStringLiteral("日本語 \U0001F600"),
                             QStringLiteral("]]>")};
    for (const QString& text : texts) {
        // The braces follow the order name, children, hasValue, value; the root has no value of
        // its own.
        const XmlElement root{
            QStringLiteral("r"), {XmlElement{QStringLiteral("a"), {}, true, text}}, false, {}};
        QString error;
        const XmlDocument doc = XmlDocument::fromElement(root, &error);
        ASSERT_FALSE(doc.isNull()) << qPrintable(error);
        // Through the file forms as well: as built and indented.
        for (const QByteArray& bytes : {doc.toBytes(), doc.indentedText().toUtf8()}) {
            const XmlElement back = XmlDocument::parse(bytes).documentElement();
            ASSERT_EQ(back.children.size(), 1);
            EXPECT_EQ(back.children[0].value, text) << bytes.constData();
        }
    }
    const XmlElement empty{
        QStringLiteral("r"), {XmlElement{QStringLiteral("a"), {}, true, QString()}}, false, {}};
    // An empty value written with `hasValue` true becomes a self-closing element, and `toText`
    // keeps the document on one line after the declaration.
    EXPECT_EQ(XmlDocument::fromElement(empty).toText(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><a/></r>\n"));
}

TEST(XmlElement, TextXmlCannotCarryIsAnError) {
    // A C0 control, U+FFFE and a lone high surrogate cannot appear in XML, so `fromElement`
    // returns null and fills the error instead of writing them.
    for (const QString& text : {QStringLiteral("a\u0001b"), QString(QChar(0xFFFE)), QString(QChar(0xD800))}) {
        const XmlElement root{QStringLiteral("r"), {}, true, text};
        QString error;
        EXPECT_TRUE(XmlDocument::fromElement(root, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(XmlElement, AttributesReadByNameInDocumentOrder) {
    const XmlDocument doc = XmlDocument::parse(
        QByteArray("<!DOCTYPE r [<!ENTITY e \"ent\">]>"
                   "<r z=\"1\" a=\"x &amp; &lt;y&gt; &quot;q&quot; &#9;&#10;&#13;&#x3000;\" m='&e;'>"
                   "<c b=\"line\n  next\ttab\"/></r>"));
    ASSERT_FALSE(doc.isNull());
    const XmlElement root = doc.documentElement();
    QStringList names;
    for (const XmlAttribute& a : root.attributes)
        names << a.name;
    // Attributes keep document order, not sorted order.
    EXPECT_EQ(names, (QStringList{"z", "a", "m"}));
    // References are decoded, including the TAB, LF and CR character references, which survive
    // because they are references.
    EXPECT_EQ(root.attribute(QStringLiteral("a")), QStringLiteral("x & <y> \"q\" \t\n\r\u3000"));
    // An internal entity is expanded inside an attribute, unlike in element content, where `&e;`
    // gave an empty value.
    EXPECT_EQ(root.attribute(QStringLiteral("m")), QStringLiteral("ent"));
    EXPECT_EQ(root.attribute(QStringLiteral("Z")), QString()); // names keep their letter case
    // A missing attribute reads as an empty string, the same as one whose value is empty.
    EXPECT_EQ(root.attribute(QStringLiteral("missing")), QString());
    // Characters themselves (not references) are normalised by the parser, as XML wants.
    EXPECT_EQ(root.children[0].attribute(QStringLiteral("b")), QStringLiteral("line   next tab"));
}

TEST(XmlElement, AttributesBuildInOrderAndReadBackExactly) {
    const QString texts[] = {QStringLiteral("\t"),
                             QStringLiteral("a\tb\nc\rd\r\n"),
                             QStringLiteral("  lead and trail  "),
                             QStringLiteral("& < > \" ' ]]>"),
                             QStringLiteral("日本語\u3000\U0001F600\u0085\u2028"),
                             QString()};
    for (const QString& text : texts) {
        // `appendAttribute` returns the element, so calls chain; attributes are written in the
        // order they are appended.
        XmlElement child(QStringLiteral("row"), {}, false, {});
        child.appendAttribute(QStringLiteral("z"), QStringLiteral("first"))
            .appendAttribute(QStringLiteral("value"), text)
            .appendAttribute(QStringLiteral("a"), QStringLiteral("last"));
        const XmlElement root(QStringLiteral("r"), {child}, false, {});
        QString error;
        const XmlDocument doc = XmlDocument::fromElement(root, &error);
        ASSERT_FALSE(doc.isNull()) << qPrintable(error);
        // libxml2's own serializer (the file as written) and the indented form keep TAB, LF and CR
        // as references, so they survive the parser's normalisation.
        const QByteArray bytes = doc.toBytes();
        // For each of TAB, LF and CR, the reference appears in the bytes exactly when the value
        // contains that character.
        for (const auto& [c, reference] : {std::pair{'\t', "&#9;"}, {'\n', "&#10;"}, {'\r', "&#13;"}}) {
            EXPECT_EQ(bytes.contains(reference), text.contains(QLatin1Char(c))) << bytes.constData();
        }
        // Both forms must give the three attributes back in order and exactly, including the empty
        // value, lead and trail blanks and `]]>`.
        for (const QByteArray& form : {bytes, doc.indentedText().toUtf8()}) {
            const XmlElement back = XmlDocument::parse(form).documentElement();
            ASSERT_EQ(back.children.size(), 1);
            EXPECT_EQ(back.children[0].attributes,
                      (QList<XmlAttribute>{{QStringLiteral("z"), QStringLiteral("first")},
                                           {QStringLiteral("value"), text},
                                           {QStringLiteral("a"), QStringLiteral("last")}}))
                << form.constData();
        }
    }
}

TEST(XmlElement, AttributesXmlCannotCarryAreRefused) {
    const struct {
        const char* name;
        QString value;
    } cases[] = {
        {"a", QStringLiteral("x\x01y")}, {"a", QString(QChar(0xFFFE))}, {"a", QString(QChar(0xFFFF))},
        {"a", QString(QChar(0xDC00))},   {"a b", QStringLiteral("x")},  {"a=\"1\" b", QStringLiteral("x")},
        {"", QStringLiteral("x")},       {"1a", QStringLiteral("x")},   {"xmlns", QStringLiteral("x")},
        {"p:a", QStringLiteral("x")},
    };
    for (const auto& c : cases) {
        XmlElement root(QStringLiteral("r"), {}, false, {});
        root.appendAttribute(QString::fromLatin1(c.name), c.value);
        QString error;
        EXPECT_TRUE(XmlDocument::fromElement(root, &error).isNull()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // Two attributes of one name.
    XmlElement twice(QStringLiteral("r"), {}, false, {});
    twice.appendAttribute(QStringLiteral("a"), QStringLiteral("1")).appendAttribute(QStringLiteral("a"), {});
    // Appending a duplicate name does not replace the first one; the document is refused.
    EXPECT_TRUE(XmlDocument::fromElement(twice).isNull());
}

TEST(XmlElement, HoldableTextReplacesWhatXmlCannotCarry) {
    const struct {
        QString text;
        QString holdable;
    } cases[] = {
        {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc\rd")},
        {QStringLiteral("\x01\x1f\u007f\u0085\u2028"), QStringLiteral("\uFFFD\uFFFD\u007f\u0085\u2028")},
        {QString(QChar(0)) + QChar(0xFFFE) + QChar(0xFFFF), QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        {QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")},
        {QString(QChar(0xDC00)) + QChar(0xD800), QStringLiteral("\uFFFD\uFFFD")},
        {QStringLiteral("x") + QChar(0xD83D), QStringLiteral("x\uFFFD")},
    };
    // `holdableText` keeps TAB, LF and CR, DEL, U+0085, U+2028 and a proper surrogate pair. It
    // turns other C0 controls, NUL, U+FFFE, U+FFFF and every unpaired surrogate (including a high
    // one at the end) into U+FFFD, one for each UTF-16 unit.
    for (const auto& c : cases) {
        EXPECT_EQ(XmlDocument::holdableText(c.text), c.holdable);
        // The fifth constructor argument lists attributes; the cleaned text must be accepted both
        // as a value and as an attribute.
        const XmlElement root(QStringLiteral("r"), {}, true, XmlDocument::holdableText(c.text),
                              {{QStringLiteral("a"), XmlDocument::holdableText(c.text)}});
        EXPECT_FALSE(XmlDocument::fromElement(root).isNull());
    }
}
