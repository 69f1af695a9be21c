// The indented writing of XML documents.
#include "shared/IndentedXml.h"
#include "shared/Alerts.h"
#include "shared/AtomicWrite.h"
#include "shared/XmlDocument.h"

namespace Other {

QString removeRedundantXmlPrefixDeclaration(const QString& text) {
    static const QString declaration = QStringLiteral(" xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"");
    const qsizetype at = text.indexOf(declaration);
    if (at < 0) return text;
    QString result = text;
    result.remove(at, declaration.size());
    return result;
}

bool SaveIndentedXMLFile(const XmlDocument* doc, const QString& path, QString* xmlError) {
    if (!doc || doc->isNull() || path.isEmpty()) return false;
    QString error;
    const QString indented = doc->indentedText(&error);
    if (indented.isEmpty()) {
        if (xmlError) *xmlError = error;
        return false;
    }
    const int code = writeFileAtomically(path, removeRedundantXmlPrefixDeclaration(indented).toUtf8());
    if (code != 0) {
        ShowModalOK(QStringLiteral("Save error: ") + QString::number(code), QString());
        return false;
    }
    return true;
}

} // namespace Other
