// The libxml2 document wrapper and the identity transformation through libxslt.
#include "shared/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Copies the whole source document unchanged. Its output method xml with indent="yes" is what
// indentedText's result gets its indentation from.
const char kIdentityStylesheet[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<xsl:transform version=\"1.0\" "
                                   "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                                   "\t<xsl:output method=\"xml\" indent=\"yes\" />\n"
                                   "\t<xsl:template match=\"/\">\n"
                                   "\t\t<xsl:copy-of select=\"/\" />\n"
                                   "\t</xsl:template>\n"
                                   "</xsl:transform>";

// No entity substitution, no DTD loading, no network, and no messages on stderr (errors are read
// from the parser context instead).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Every external entity or DTD load ends here and fails, because no input comes back; nothing is
// read from a file or the network.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

// Once per process: no external entity or DTD is ever loaded, whatever a document or a later
// caller's options ask for.
void initialise() {
    // A static initialised by a lambda runs once per process, the first time any parse or
    // transformation calls initialise(). The loader is therefore in place before libxml2 reads
    // anything.
    static const bool done = [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        return true;
    }();
    (void)done;
}

// A name or value as the document holds it. QString::fromUtf8 drops a leading U+FEFF as a byte
// order mark, which would take it from a value such as the find text of a row deleting it.
QString fromXml(const xmlChar* text) {
    if (!text) return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(reinterpret_cast<const char*>(text)));
}

// doc_ is held untyped; every use casts it back through here.
xmlDocPtr asDoc(void* doc) {
    return static_cast<xmlDocPtr>(doc);
}

QString errorText(const xmlError* error) {
    if (!error || !error->message) return QStringLiteral("The XML text could not be parsed.");
    QString text = QString::fromUtf8(error->message).trimmed();
    // libxml2 adds a hint for programmers ("use XML_PARSE_HUGE option") to the limits it keeps;
    // the limit itself is the message.
    static const QRegularExpression hint(QStringLiteral("[,;]?\\s*use XML_PARSE_HUGE option"));
    text.remove(hint);
    if (error->line > 0) text += QStringLiteral(" (line %1)").arg(error->line);
    return text;
}

// Collects the messages libxslt and libxml2 report during one transformation.
void collect(void* context, const char* format, ...) {
    // Each call's formatted text is appended to the QString passed as context. Text longer than
    // 1023 bytes is cut at the buffer's end.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    static_cast<QString*>(context)->append(QString::fromUtf8(buffer));
}

// Routes the libraries' generic messages into one QString for the lifetime of one parse or
// transformation. The destructor resets the handlers to the libraries' defaults, not to whatever
// was installed before.
struct ErrorCapture {
    explicit ErrorCapture(QString* sink) {
        xsltSetGenericErrorFunc(sink, collect);
        xmlSetGenericErrorFunc(sink, collect);
    }
    ~ErrorCapture() {
        xsltSetGenericErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
    }
};

// Deleters for std::unique_ptr, so that every early return in indentedText frees the stylesheet,
// context, preferences and result it made.
struct StylesheetDeleter {
    void operator()(xsltStylesheetPtr p) const { xsltFreeStylesheet(p); }
};
struct DocDeleter {
    void operator()(xmlDocPtr p) const { xmlFreeDoc(p); }
};
struct ContextDeleter {
    void operator()(xsltTransformContextPtr p) const { xsltFreeTransformContext(p); }
};
struct PrefsDeleter {
    void operator()(xsltSecurityPrefsPtr p) const { xsltFreeSecurityPrefs(p); }
};

} // namespace

// The wrapper owns its document and frees it exactly once.
XmlDocument::~XmlDocument() {
    if (doc_) xmlFreeDoc(asDoc(doc_));
}

// The source is left empty, so only one of the two destructors frees the document.
XmlDocument::XmlDocument(XmlDocument&& other) noexcept : doc_(std::exchange(other.doc_, nullptr)) {}

// A self-move would otherwise free the document it is about to keep. The document held before is
// freed first, then the other's is taken.
XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept {
    if (this != &other) {
        if (doc_) xmlFreeDoc(asDoc(doc_));
        doc_ = std::exchange(other.doc_, nullptr);
    }
    return *this;
}

// Returns a document owned by the caller, or null with the reason in error.
static xmlDocPtr parseMemory(const QByteArray& bytes, const char* encoding, QString* error) {
    initialise();
    // A failed encoding conversion is reported through the generic handler, which the parse
    // options do not silence: taken here instead of reaching stderr.
    QString generic;
    const ErrorCapture capture(&generic);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        if (error) *error = QStringLiteral("Out of memory");
        return nullptr;
    }
    // A null encoding lets libxml2 find the encoding from the text's byte order mark or
    // declaration; a given encoding is used instead of those.
    xmlDocPtr doc =
        xmlCtxtReadMemory(context, bytes.constData(), int(bytes.size()), nullptr, encoding, kParseOptions);
    // A document built although it is not well-formed is dropped, so callers only ever get a
    // well-formed document.
    if (doc && !context->wellFormed) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (!doc && error) {
        const xmlError* last = xmlCtxtGetLastError(context);
        // The parser context's own message is preferred. The first line of the generically
        // reported text is used only when the context has none, as after a failed encoding
        // conversion.
        const QString first = generic.trimmed().section(QLatin1Char('\n'), 0, 0);
        *error = (!last || !last->message) && !first.isEmpty() ? first : errorText(last);
    }
    xmlFreeParserCtxt(context);
    return doc;
}

// The bytes are parsed as they are, their encoding taken from the text itself.
XmlDocument XmlDocument::parse(const QByteArray& bytes, QString* error) {
    return XmlDocument(parseMemory(bytes, nullptr, error));
}

// The text is passed as UTF-8 with that encoding forced, so an encoding declaration inside the
// text cannot make the parser misread it.
XmlDocument XmlDocument::parse(const QString& text, QString* error) {
    return XmlDocument(parseMemory(text.toUtf8(), "UTF-8", error));
}

// Empty when there is no document or it has no root element.
QString XmlDocument::rootElementName() const {
    if (!doc_) return {};
    const xmlNode* root = xmlDocGetRootElement(asDoc(doc_));
    return root ? fromXml(root->name) : QString();
}

namespace {

// Text as element content or as an attribute value in double quotes: the markup characters
// escaped, CR as a reference so that the parser does not turn it into LF, and in an attribute also
// TAB and LF, which the parser would otherwise turn into blanks.
enum class EscapeFor { Content, Attribute };

// Example: the attribute value a"b, a TAB, then c, becomes a&quot;b&#9;c. As content, the quote
// and the TAB stay as they are; '<', '>', '&' and CR are escaped in both places.
void appendEscaped(QString& out, const QString& text, EscapeFor place) {
    const bool attribute = place == EscapeFor::Attribute;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        case '"':
            if (attribute)
                out += QLatin1String("&quot;");
            else
                out += c;
            break;
        case '\t':
            if (attribute)
                out += QLatin1String("&#9;");
            else
                out += c;
            break;
        case '\n':
            if (attribute)
                out += QLatin1String("&#10;");
            else
                out += c;
            break;
        default:
            out += c;
        }
    }
}

// The first unpaired surrogate of a text (which UTF-8 cannot carry), or -1.
qsizetype unpairedSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return i;
    }
    return -1;
}

// True means refused. The error names the code unit in upper-case hexadecimal, for example U+DC00.
bool refuseUnpairedSurrogate(const QString& text, const XmlElement& element, QString* error) {
    const qsizetype at = unpairedSurrogate(text);
    if (at < 0) return false;
    if (error)
        *error = QStringLiteral("Unpaired surrogate U+%1 in element %2")
                     .arg(QString::number(text.at(at).unicode(), 16).toUpper(), element.name);
    return true;
}

// What the parser of the built text would not see as it is meant: a lone surrogate (which UTF-8
// cannot carry) and an attribute name that is no XML name without prefix (it could read as more
// than one attribute, or as a namespace declaration).
bool refused(const XmlElement& element, QString* error) {
    // Element names are checked only for surrogates here. Any other bad element name makes the
    // parse in fromElement fail.
    if (refuseUnpairedSurrogate(element.name, element, error) ||
        refuseUnpairedSurrogate(element.value, element, error))
        return true;
    for (const XmlAttribute& attribute : element.attributes) {
        const QByteArray name = attribute.name.toUtf8();
        // xmlValidateNCName returns 0 for a valid name. A colon is no NCName character, so "a:b"
        // and "xmlns:x" are refused; "xmlns" alone is a valid NCName and is refused separately.
        if (attribute.name.isEmpty() || unpairedSurrogate(attribute.name) >= 0 ||
            attribute.name == QLatin1String("xmlns") ||
            xmlValidateNCName(reinterpret_cast<const xmlChar*>(name.constData()), 0) != 0) {
            if (error)
                *error = QStringLiteral("Attribute name \"%1\" in element %2 is no XML name")
                             .arg(attribute.name, element.name);
            return true;
        }
        if (refuseUnpairedSurrogate(attribute.value, element, error)) return true;
    }
    // Depth-first; the first refusal found stops the walk and leaves its reason.
    for (const XmlElement& child : element.children)
        if (refused(child, error)) return true;
    return false;
}

// Names are written unescaped because refused() and the later parse check them. The value comes
// before the children.
void appendElement(QString& out, const XmlElement& element) {
    out += QLatin1Char('<') + element.name;
    for (const XmlAttribute& attribute : element.attributes) {
        out += QLatin1Char(' ') + attribute.name + QLatin1String("=\"");
        appendEscaped(out, attribute.value, EscapeFor::Attribute);
        out += QLatin1Char('"');
    }
    out += QLatin1Char('>');
    if (element.hasValue) appendEscaped(out, element.value, EscapeFor::Content);
    for (const XmlElement& child : element.children)
        appendElement(out, child);
    out += QLatin1String("</") + element.name + QLatin1Char('>');
}

bool isBlankText(const xmlNode* node) {
    return node->type == XML_TEXT_NODE && xmlIsBlankNode(node);
}

bool passedOver(const xmlNode* node) {
    return node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE || node->type == XML_XINCLUDE_START ||
           node->type == XML_XINCLUDE_END;
}

XmlElement elementValues(const xmlNode* node) {
    XmlElement element;
    element.name = fromXml(node->name);
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        // An attribute's content is its value with references resolved. The copy must be freed
        // with xmlFree.
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
        element.attributes.append({fromXml(attribute->name), fromXml(value)});
        xmlFree(value);
    }
    // For example, in <a>\n  <b/>\n</a> the element child makes onlyBlank false, so the blank
    // lines are skipped. The child b then sets hasValue with an empty value, and b itself is also
    // collected.
    bool onlyBlank = true;
    for (const xmlNode* child = node->children; child; child = child->next)
        if (!passedOver(child) && !isBlankText(child)) onlyBlank = false;
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) element.children.append(elementValues(child));
        // Only the first counting child decides the value. In <a>  </a> the blank text is the only
        // content, so value is "  ". <a/> and <a><!--c--></a> keep hasValue false.
        if (element.hasValue || passedOver(child) || (isBlankText(child) && !onlyBlank)) continue;
        element.hasValue = true;
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
            element.value = fromXml(child->content);
    }
    return element;
}

} // namespace

XmlElement::XmlElement(QString elementName, QList<XmlElement> elementChildren, bool withValue, QString text,
                       QList<XmlAttribute> elementAttributes)
    : name(std::move(elementName)), children(std::move(elementChildren)), hasValue(withValue),
      value(std::move(text)), attributes(std::move(elementAttributes)) {}

// The first attribute of that name wins. A missing attribute gives empty text, the same as an
// empty value.
QString XmlElement::attribute(const QString& attributeName) const {
    for (const XmlAttribute& attribute : attributes)
        if (attribute.name == attributeName) return attribute.value;
    return {};
}

// No check for an existing name, so duplicates can be added. It returns the element so that calls
// can be chained.
XmlElement& XmlElement::appendAttribute(const QString& attributeName, const QString& attributeValue) {
    attributes.append({attributeName, attributeValue});
    return *this;
}

QString XmlDocument::holdableText(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
        if (control || c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c)) out[i] = QChar(0xFFFD);
    }
    return out;
}

XmlDocument XmlDocument::fromElement(const XmlElement& root, QString* error) {
    // Refused elements give an empty document with the reason in error, before any text is built.
    if (refused(root, error)) return {};
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    appendElement(text, root);
    // The built text goes back through the parser, so the result is always a checked, well-formed
    // document, or empty with the parser's reason.
    return parse(text, error);
}

XmlElement XmlDocument::documentElement() const {
    if (!doc_) return {};
    const xmlNode* root = xmlDocGetRootElement(asDoc(doc_));
    return root ? elementValues(root) : XmlElement();
}

QByteArray XmlDocument::toBytes() const {
    if (!doc_) return {};
    xmlChar* buffer = nullptr;
    int size = 0;
    // Format 0 writes the tree as it stands, adding no indentation; indentedText is the indenting
    // path.
    xmlDocDumpFormatMemoryEnc(asDoc(doc_), &buffer, &size, "UTF-8", 0);
    // A failed dump leaves buffer null, which gives empty bytes.
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), buffer ? size : 0);
    xmlFree(buffer);
    return bytes;
}

QString XmlDocument::identityStylesheet() {
    return QString::fromUtf8(kIdentityStylesheet);
}

QString XmlDocument::indentedText(QString* error) const {
    QString messages;
    // The collected library messages, when there are any, replace the fixed fallback sentence.
    const auto fail = [&](const QString& fallback) {
        if (error) *error = messages.trimmed().isEmpty() ? fallback : messages.trimmed();
        return QString();
    };
    if (!doc_) return fail(QStringLiteral("There is no XML document."));
    initialise();
    const ErrorCapture capture(&messages);

    // The length leaves out the array's terminating NUL.
    xmlDocPtr sheetDoc = xmlReadMemory(kIdentityStylesheet, int(sizeof kIdentityStylesheet - 1), nullptr,
                                       nullptr, kParseOptions);
    if (!sheetDoc) return fail(QStringLiteral("The identity stylesheet could not be read."));
    // The stylesheet takes over its document, also when parsing it fails.
    const std::unique_ptr<xsltStylesheet, StylesheetDeleter> sheet(xsltParseStylesheetDoc(sheetDoc));
    if (!sheet) return fail(QStringLiteral("The identity stylesheet could not be compiled."));

    const std::unique_ptr<xsltSecurityPrefs, PrefsDeleter> prefs(xsltNewSecurityPrefs());
    const std::unique_ptr<xsltTransformContext, ContextDeleter> context(
        xsltNewTransformContext(sheet.get(), asDoc(doc_)));
    if (!prefs || !context) return fail(QStringLiteral("Out of memory"));
    // The identity copy needs no files or network, so reading, writing and directory creation are
    // all forbidden to the transformation.
    for (const xsltSecurityOption option :
         {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
          XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    if (xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0)
        return fail(QStringLiteral("The XSLT security settings could not be applied."));
    // Errors from the transformation itself go into the same messages as the generic ones.
    xsltSetTransformErrorFunc(context.get(), &messages, collect);

    const std::unique_ptr<xmlDoc, DocDeleter> result(
        xsltApplyStylesheetUser(sheet.get(), asDoc(doc_), nullptr, nullptr, nullptr, context.get()));
    // A result can come back while an error has already set the context's state, so both are
    // checked.
    if (!result || context->state != XSLT_STATE_OK)
        return fail(QStringLiteral("The XSLT transformation failed."));

    xmlChar* buffer = nullptr;
    int size = 0;
    // Serialising through the stylesheet applies its output settings, which is where the
    // indentation comes from.
    if (xsltSaveResultToString(&buffer, &size, result.get(), sheet.get()) != 0 || !buffer) {
        xmlFree(buffer);
        return fail(QStringLiteral("The XSLT result could not be written."));
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return text;
}
