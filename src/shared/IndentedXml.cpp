// The indented writing of XML documents.
#include "shared/IndentedXml.h"
#include "shared/Alerts.h"
#include "shared/AtomicWrite.h"
#include "shared/DataFile.h"
#include "shared/XmlDocument.h"

namespace Other {

QString removeRedundantXmlPrefixDeclaration(const QString& text) {
    // The leading space is part of the match, so removing it takes the space that separated the
    // declaration from the attribute before it.
    static const QString declaration = QStringLiteral(" xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"");
    const qsizetype at = text.indexOf(declaration);
    if (at < 0) return text;
    QString result = text;
    result.remove(at, declaration.size());
    return result;
}

bool SaveIndentedXMLFile(AlertSink& sink, const XmlDocument* doc, const QString& path, QString* xmlError) {
    if (!doc || doc->isNull() || path.isEmpty()) return false;
    QString error;
    const QString indented = doc->indentedText(&error);
    // An empty result counts as a failed transformation, and error then holds the message handed
    // back to the caller.
    if (indented.isEmpty()) {
        if (xmlError) *xmlError = error;
        return false;
    }
    // A code of 0 means the file was written; any other code is passed on to reportSaveError.
    const int code = writeFileAtomically(path, removeRedundantXmlPrefixDeclaration(indented).toUtf8());
    if (code != 0) {
        DataFile::reportSaveError(sink, code, path);
        return false;
    }
    return true;
}

bool SaveIndentedXMLElement(AlertSink& sink, const XmlElement& root, const QString& path) {
    if (path.isEmpty()) return false;
    QString error;
    const XmlDocument doc = XmlDocument::fromElement(root, &error);
    if (doc.isNull()) {
        DataFile::reportXmlError(sink, error, path);
        return false;
    }
    // After false, a failed write has already been reported, so only a non-empty error is reported
    // here.
    if (SaveIndentedXMLFile(sink, &doc, path, &error)) return true;
    if (!error.isEmpty()) DataFile::reportXmlError(sink, error, path); // a failed write has shown its message
    return false;
}

QString exportFileName(const QString& name, const QString& extension) {
    QString safe = name;
    // A "/" would make the name a path into a subfolder; for example "a/b" with ".xml" gives
    // "a_b.xml".
    for (QChar& c : safe)
        if (c == u'/' || c.category() == QChar::Other_Control) c = u'_';
    return safe + extension;
}

} // namespace Other
