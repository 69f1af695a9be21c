// One parsed XML document, the only place that touches libxml2 and libxslt.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One attribute of an element: its name (without prefix) and its value.
struct XmlAttribute {
    QString name;
    QString value;
    bool operator==(const XmlAttribute&) const = default;
};

// One element as plain values: for readers that walk a document by element position, and for
// building small documents of elements and texts.
struct XmlElement {
    XmlElement() = default;
    XmlElement(QString elementName, QList<XmlElement> elementChildren, bool withValue, QString text,
               QList<XmlAttribute> elementAttributes = {});

    QString name;
    QList<XmlElement> children; // element children only, in document order
    // Read: whether the element has a first child node, and that node's text (empty when it is an
    // element or an entity reference). Comments and processing instructions are passed over, and so
    // is text of white space only when the element holds anything else.
    // Build: whether the element gets one text node holding `value`, before its children.
    bool hasValue = false;
    QString value;
    // Read: the attributes in document order, their references resolved. Build: written in this
    // order, TAB, LF and CR as character references so that they read back unchanged.
    QList<XmlAttribute> attributes;

    // The value of the first attribute named `attributeName` (letter case counts); the empty text
    // when there is none.
    QString attribute(const QString& attributeName) const;
    // Adds an attribute after those already there; returns the element for building in a row.
    XmlElement& appendAttribute(const QString& attributeName, const QString& attributeValue);
};

// Parsing never reaches the network, loads no DTD and substitutes no entity: an external entity or
// a DOCTYPE with a SYSTEM identifier is kept as a reference and nothing it names is read.
class XmlDocument {
public:
    XmlDocument() = default; // no document
    ~XmlDocument();
    XmlDocument(XmlDocument&& other) noexcept;
    XmlDocument& operator=(XmlDocument&& other) noexcept;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Parses bytes whose encoding the XML declaration or a byte order mark gives (UTF-8 without
    // one). On failure the result is null and `error` (when given) gets the parser's message.
    static XmlDocument parse(const QByteArray& bytes, QString* error = nullptr);
    // Parses text; an encoding named in its XML declaration is ignored.
    static XmlDocument parse(const QString& text, QString* error = nullptr);

    bool isNull() const { return doc_ == nullptr; }
    // The document element's name (without prefix); empty for a null document.
    QString rootElementName() const;

    // Builds a document from plain values. Null, with the parser's message in `error` (when given),
    // when a name, a text or an attribute value holds what XML cannot carry (a control character,
    // U+FFFE, a lone surrogate...), when an attribute name is no XML name, or when an element has
    // two attributes of one name. A CR in a text stays a CR.
    static XmlDocument fromElement(const XmlElement& root, QString* error = nullptr);
    // `text` with every character that an XML 1.0 document cannot hold (C0 controls other than
    // TAB, LF and CR, U+FFFE, U+FFFF, a lone surrogate) replaced by U+FFFD: for values a writer
    // must store whatever they hold, so that building the document cannot fail on them.
    static QString holdableText(const QString& text);

    // The document element as plain values; an empty element for a null document.
    XmlElement documentElement() const;

    // The document as UTF-8 XML with its declaration, as parsed (no indentation added).
    QByteArray toBytes() const;
    QString toText() const { return QString::fromUtf8(toBytes()); }

    // The document passed through the identity stylesheet: a copy with indented output. Empty on
    // failure, with the XSLT processor's message in `error` (when given). The stylesheet may read
    // and write no file and reach no network.
    QString indentedText(QString* error = nullptr) const;

    // The identity stylesheet: seven lines, TAB-indented, no line break after the last.
    static QString identityStylesheet();

private:
    explicit XmlDocument(void* doc) : doc_(doc) {}
    void* doc_ = nullptr; // xmlDocPtr; kept opaque so that callers need no libxml2 headers
};
