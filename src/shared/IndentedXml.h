// Writing an XML document as indented text, the way every exported or re-indented XML file is made.
#pragma once

#include <QString>

class XmlDocument;
struct XmlElement;

namespace Other {

class AlertSink;

// Removes the first occurrence (only that one) of the redundant declaration of the reserved xml
// prefix, ` xmlns:xml="http://www.w3.org/XML/1998/namespace"`, which the XSLT output may carry.
QString removeRedundantXmlPrefixDeclaration(const QString& text);

// Writes the document through the identity stylesheet, less the redundant xml-prefix declaration,
// to `path` as UTF-8, atomically. Returns true when the file was written. A missing document or an
// empty path writes nothing and reports nothing. A failed write shows the plain message
// "Save error: " with the errno value through `sink`. A failed transformation shows nothing:
// `xmlError` gets the XSLT processor's message, for the caller's "XML error: " report.
bool SaveIndentedXMLFile(AlertSink& sink, const XmlDocument* doc, const QString& path,
                         QString* xmlError = nullptr);

// An exported file: the document of `root` written as above. A document that does not build and
// a failed transformation show "XML error: "; a failed write has shown "Save error: " (each
// through `sink`). Returns true when the file was written.
bool SaveIndentedXMLElement(AlertSink& sink, const XmlElement& root, const QString& path);

// The proposed name of an exported file: `name` with "/" and control characters as "_", so it
// names one file in the chosen folder, then the extension (with its dot).
QString exportFileName(const QString& name, const QString& extension);

} // namespace Other
