// One parsed XML document, the only place that touches libxml2 and libxslt.
#pragma once

#include <QByteArray>
#include <QString>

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
