// Documents as plain element values: reading by position and building from values.
#include "TestSupport.h"
#include "shared/XmlDocument.h"

#include <gtest/gtest.h>

namespace {
// "name=value" for each child of the root, "name" alone when it has no first child node.
QStringList childValues(const XmlElement& root) {
    QStringList out;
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
    for (const auto& c : cases) {
        QString error;
        const XmlDocument doc = XmlDocument::parse(QByteArray(c.text), &error);
        ASSERT_FALSE(doc.isNull()) << c.text << qPrintable(error);
        EXPECT_EQ(doc.documentElement().name, QStringLiteral("r"));
        EXPECT_EQ(childValues(doc.documentElement()), c.expected) << c.text;
    }
    EXPECT_TRUE(XmlDocument().documentElement().name.isEmpty());
}

TEST(XmlElement, NestedChildren) {
    const XmlDocument doc = XmlDocument::parse(QByteArray("<r><s><a>1</a><b>2</b></s><s/></r>"));
    const XmlElement root = doc.documentElement();
    ASSERT_EQ(root.children.size(), 2);
    EXPECT_EQ(childValues(root.children[0]), (QStringList{"a=1", "b=2"}));
    EXPECT_TRUE(root.children[1].children.isEmpty());
    EXPECT_TRUE(root.children[0].hasValue); // its first child node is an element
    EXPECT_TRUE(root.children[0].value.isEmpty());
}

TEST(XmlElement, BuildsAndKeepsEveryText) {
    const QString texts[] = {QStringLiteral("a & b < c > d \"e\" 'f'"), QStringLiteral("line\r\nnext\r"),
                             QStringLiteral("  "), QStringLiteral("日本語 \U0001F600"),
                             QStringLiteral("]]>")};
    for (const QString& text : texts) {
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
    EXPECT_EQ(XmlDocument::fromElement(empty).toText(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><a/></r>\n"));
}

TEST(XmlElement, TextXmlCannotCarryIsAnError) {
    for (const QString& text : {QStringLiteral("a\u0001b"), QString(QChar(0xFFFE)), QString(QChar(0xD800))}) {
        const XmlElement root{QStringLiteral("r"), {}, true, text};
        QString error;
        EXPECT_TRUE(XmlDocument::fromElement(root, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
}
