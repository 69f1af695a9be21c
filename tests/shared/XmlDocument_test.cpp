// The XML document wrapper, the identity stylesheet and the indented writing of XML files.
#include "TestSupport.h"
#include "shared/IndentedXml.h"
#include "shared/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {
// The namespace declaration, with its leading blank, that the indented writer removes. Its 49
// characters are one blank, `xmlns:xml="`, the 36-character namespace and a closing quote, so any
// edit to the literal also trips the size check below.
const QString kDeclaration = QStringLiteral(" xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"");
}

TEST(XmlDocument, IdentityStylesheetText) {
    const QString sheet = XmlDocument::identityStylesheet();
    // 248 is the seven lines' lengths (38, 78, 41, 25, 28, 16 and 16) plus six newlines; editing
    // any line changes the total.
    EXPECT_EQ(sheet.size(), 248);
    const QStringList lines = sheet.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7);
    // With no trailing newline the split yields exactly seven parts, not an empty eighth one.
    EXPECT_FALSE(sheet.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ(
        lines[1],
        QStringLiteral("<xsl:transform version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"));
    EXPECT_EQ(lines[2], QStringLiteral("\t<xsl:output method=\"xml\" indent=\"yes\" />"));
    EXPECT_EQ(lines[3], QStringLiteral("\t<xsl:template match=\"/\">"));
    EXPECT_EQ(lines[4], QStringLiteral("\t\t<xsl:copy-of select=\"/\" />"));
    EXPECT_EQ(lines[5], QStringLiteral("\t</xsl:template>"));
    EXPECT_EQ(lines[6], QStringLiteral("</xsl:transform>"));
    EXPECT_EQ(kDeclaration.size(), 49);
}

TEST(XmlDocument, ParseRootAndErrors) {
    const struct {
        const char* text;
        const char* root; // nullptr: the text does not parse
    } cases[] = {
        {"<Theme><Name>a</Name></Theme>", "Theme"},
        {"<?xml version=\"1.0\"?>\n<!-- note -->\n<?pi data?>\n<Sets/>\n<!-- end -->", "Sets"},
        {"<x:Root xmlns:x=\"urn:x\"/>", "Root"},
        {"<a><b></a>", nullptr},
        {"", nullptr},
        {"plain text", nullptr},
        {"<a/><b/>", nullptr},
    };
    for (const auto& c : cases) {
        QString error;
        // The byte overload also reports an error, which must be empty exactly when a root name is
        // expected. A namespace prefix is dropped from the name, a prolog's comments and
        // processing instructions are passed over, and broken, empty, plain or two-rooted texts
        // are refused.
        const XmlDocument fromBytes = XmlDocument::parse(QByteArray(c.text), &error);
        EXPECT_EQ(fromBytes.isNull(), c.root == nullptr) << c.text;
        // A refused case has a null `root`, and `QString::fromUtf8` of a null pointer gives an
        // empty string, so a refused parse must report an empty root name.
        EXPECT_EQ(fromBytes.rootElementName(), QString::fromUtf8(c.root)) << c.text;
        EXPECT_EQ(error.isEmpty(), c.root != nullptr) << c.text << " / " << qPrintable(error);
        // The text overload is held only to the same root name; its error is not asked for.
        const XmlDocument fromText = XmlDocument::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(fromText.rootElementName(), QString::fromUtf8(c.root)) << c.text;
    }
    // A default-constructed document acts like a refused parse: null, no bytes, no root name.
    EXPECT_TRUE(XmlDocument().isNull());
    EXPECT_TRUE(XmlDocument().toBytes().isEmpty());
    EXPECT_TRUE(XmlDocument().rootElementName().isEmpty());
}

TEST(XmlDocument, EncodingsAndSerialization) {
    // Bytes follow their declaration; text ignores it.
    const XmlDocument sjis = XmlDocument::parse(
        QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x93\xfa\x96\x7b</a>"));
    // The byte form is decoded by its declared Shift_JIS encoding, so the Unicode text must hold
    // the expected characters.
    EXPECT_TRUE(sjis.toText().contains(QStringLiteral("<a>日本</a>")));
    XmlDocument text = XmlDocument::parse(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>日本 &amp; &#x41;</a>"));
    // Parsed from text, the declared encoding is ignored. The written form always declares UTF-8,
    // keeps `&amp;` escaped, writes `&#x41;` as a plain A and ends in a newline.
    EXPECT_EQ(text.toText(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>日本 &amp; A</a>\n"));

    // Moving hands the document over.
    XmlDocument moved = std::move(text);
    EXPECT_EQ(moved.rootElementName(), QStringLiteral("a"));
    // The moved-from document is null, so a move transfers the document rather than leaving both
    // objects holding it.
    EXPECT_TRUE(text.isNull());
}

TEST(XmlDocument, IndentedText) {
    const XmlDocument doc =
        XmlDocument::parse(QByteArray("<a><b>x y</b><c/><d at=\"1\"><e>日本</e></d></a>"));
    QString error;
    // The indented form uses two blanks per level and a declaration without an encoding. An
    // element holding only text stays on one line, an empty element closes itself and non-ASCII
    // text stays literal.
    EXPECT_EQ(doc.indentedText(&error), QStringLiteral("<?xml version=\"1.0\"?>\n<a>\n  <b>x y</b>\n  <c/>\n"
                                                       "  <d at=\"1\">\n    <e>日本</e>\n  </d>\n</a>\n"));
    EXPECT_TRUE(error.isEmpty());
    // A null document gives empty indented text and, unlike `toBytes`, sets an error.
    EXPECT_TRUE(XmlDocument().indentedText(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(XmlDocument, ExternalEntitiesAndDtdsAreNeverRead) {
    // Both files hold the marker. The texts reach them by file URL as an external DTD, an external
    // general entity, both at once, and a parameter entity whose DTD would declare `inner`; a
    // fifth text names an HTTP entity on port 9.
    const QString dir = tovtest::freshFolder(QStringLiteral("xml-xxe"));
    const QString secret = dir + QStringLiteral("/secret.txt");
    const QString dtd = dir + QStringLiteral("/defaults.dtd");
    ASSERT_TRUE(tovtest::writeFile(secret, "SECRET"));
    ASSERT_TRUE(tovtest::writeFile(dtd, "<!ATTLIST r leaked CDATA \"SECRET\"><!ENTITY inner \"SECRET\">"));
    const QString secretUrl = QUrl::fromLocalFile(secret).toString();
    const QString dtdUrl = QUrl::fromLocalFile(dtd).toString();
    const QString texts[] = {
        QStringLiteral("<!DOCTYPE r SYSTEM \"%1\"><r/>").arg(dtdUrl),
        QStringLiteral("<!DOCTYPE r [<!ENTITY e SYSTEM \"%1\">]><r>&e;</r>").arg(secretUrl),
        QStringLiteral("<!DOCTYPE r SYSTEM \"%1\" [<!ENTITY e SYSTEM \"%2\">]><r a=\"x\">&e;</r>")
            .arg(dtdUrl, secretUrl),
        QStringLiteral("<!DOCTYPE r [<!ENTITY % p SYSTEM \"%1\"> %p;]><r>&inner;</r>").arg(dtdUrl),
        QStringLiteral("<!DOCTYPE r [<!ENTITY e SYSTEM \"http://127.0.0.1:9/x\">]><r>&e;</r>"),
    };
    for (const QString& text : texts) {
        QString error;
        const XmlDocument doc = XmlDocument::parse(text, &error);
        // Either the reference stays a reference or the document is refused; never the content.
        EXPECT_FALSE(doc.toText().contains(QLatin1String("SECRET"))) << qPrintable(text);
        // The indented form is checked separately because it is produced by a separate path from
        // `toText`.
        EXPECT_FALSE(doc.indentedText().contains(QLatin1String("SECRET"))) << qPrintable(text);
        // Refusing such a document is allowed, but one that is accepted must still report its
        // root.
        if (!doc.isNull()) {
            EXPECT_EQ(doc.rootElementName(), QStringLiteral("r"));
        }
    }
    // An internal subset that only declares an external entity is accepted, and the reference is
    // written back unexpanded.
    const XmlDocument kept = XmlDocument::parse(texts[1]);
    ASSERT_FALSE(kept.isNull());
    EXPECT_TRUE(kept.toText().contains(QLatin1String("<r>&e;</r>")));
}

TEST(IndentedXml, RemovesOnlyTheFirstRedundantDeclaration) {
    // `one` carries the declaration on its root; `two` carries it on the root and on the child.
    const QString one = QStringLiteral("<a") + kDeclaration + QStringLiteral(">x</a>");
    const QString two =
        QStringLiteral("<a") + kDeclaration + QStringLiteral("><b") + kDeclaration + QStringLiteral("/></a>");
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("<a/>"), QStringLiteral("<a/>")},
        {one, QStringLiteral("<a>x</a>")},
        {two, QStringLiteral("<a><b") + kDeclaration + QStringLiteral("/></a>")},
        // Without its leading blank it is not the declaration.
        {kDeclaration.mid(1), kDeclaration.mid(1)},
        {QString(), QString()},
    };
    // Only the first occurrence is removed, so in `two` the child keeps its copy. Without the
    // leading blank nothing matches, and an empty string passes through.
    for (const auto& c : cases)
        EXPECT_EQ(Other::removeRedundantXmlPrefixDeclaration(c.in), c.out) << qPrintable(c.in);
}

TEST(IndentedXml, SaveWritesTheIndentedDocument) {
    tovtest::RecordingAlertSink alerts;
    const QString dir = tovtest::freshFolder(QStringLiteral("xml-save"));
    const QString file = dir + QStringLiteral("/Exported.theme");
    // The old file is longer than the new content, so the exact comparison below shows it was
    // replaced, not overwritten in place.
    ASSERT_TRUE(tovtest::writeFile(file, "an older, longer file that is replaced entirely"));
    const XmlDocument doc =
        XmlDocument::parse(QByteArray("<Theme xml:lang=\"ja\"><Name>夜</Name><Size>12</Size></Theme>"));
    ASSERT_FALSE(doc.isNull());
    QString error;
    // The root carries an `xml:`-prefixed attribute, yet the file written must hold no `xmlns:xml`
    // declaration while keeping the attribute.
    EXPECT_TRUE(Other::SaveIndentedXMLFile(tovtest::installedAlerts(), &doc, file, &error));
    EXPECT_TRUE(error.isEmpty());
    const QByteArray written = tovtest::readFile(file);
    EXPECT_EQ(QString::fromUtf8(written), QStringLiteral("<?xml version=\"1.0\"?>\n<Theme xml:lang=\"ja\">\n"
                                                         "  <Name>夜</Name>\n  <Size>12</Size>\n</Theme>\n"));
    EXPECT_FALSE(written.contains(kDeclaration.toUtf8()));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // The written bytes must parse back to the same root.
    EXPECT_EQ(XmlDocument::parse(written).rootElementName(), QStringLiteral("Theme"));
}

TEST(IndentedXml, MissingArgumentsDoNothing) {
    tovtest::RecordingAlertSink alerts;
    const QString dir = tovtest::freshFolder(QStringLiteral("xml-missing"));
    const XmlDocument doc = XmlDocument::parse(QByteArray("<a/>"));
    const XmlDocument none;
    QString error;
    // A null pointer, a null document or an empty path each return false with no error text, no
    // alert and no file created.
    EXPECT_FALSE(Other::SaveIndentedXMLFile(tovtest::installedAlerts(), nullptr,
                                            dir + QStringLiteral("/a.xml"), &error));
    EXPECT_FALSE(Other::SaveIndentedXMLFile(tovtest::installedAlerts(), &none, dir + QStringLiteral("/a.xml"),
                                            &error));
    EXPECT_FALSE(Other::SaveIndentedXMLFile(tovtest::installedAlerts(), &doc, QString(), &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_TRUE(QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(IndentedXml, WriteFailureShowsSaveError) {
    tovtest::RecordingAlertSink alerts;
    const QString dir = tovtest::freshFolder(QStringLiteral("xml-fail"));
    const XmlDocument doc = XmlDocument::parse(QByteArray("<a/>"));
    QString error;
    // The folder in the path does not exist, so opening the file fails with errno 2.
    EXPECT_FALSE(Other::SaveIndentedXMLFile(tovtest::installedAlerts(), &doc,
                                            dir + QStringLiteral("/no such folder/a.xml"), &error));
    // `error` is kept for XML problems; a write failure is reported through the alert sink
    // instead.
    EXPECT_TRUE(error.isEmpty()); // not an XML error
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Save error: 2")); // ENOENT
    // The explanation is the path, a newline, then the C library's message for that errno.
    EXPECT_EQ(alerts.alerts[0].explanation, dir + QStringLiteral("/no such folder/a.xml\n") +
                                                QString::fromLocal8Bit(std::strerror(ENOENT)));
    // The alert has no icon and no Cancel button.
    EXPECT_EQ(alerts.alerts[0].icon, Other::AlertIcon::None);
    EXPECT_FALSE(alerts.alerts[0].showCancel);
    EXPECT_TRUE(QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
