// Writing and reading the exchange file of one checkup item.
#include "checkup/CheckupExchange.h"

#include "shared/DataFile.h"
#include "shared/IndentedXml.h"
#include "shared/XmlDocument.h"

#include <QFileInfo>

namespace Checkup {

QString exportFileName(const QString& name) {
    return Other::exportFileName(name, QStringLiteral(".duzezi"));
}

bool writeExchangeFile(Other::AlertSink& sink, const CheckupClass& item, const QString& path) {
    if (path.isEmpty()) return false;
    // A character that XML cannot hold is stored as U+FFFD rather than losing the export.
    XmlElement element(QStringLiteral("item"), {}, false, {});
    element.appendAttribute(QStringLiteral("name"), XmlDocument::holdableText(item.Name))
        .appendAttribute(QStringLiteral("regex"), XmlDocument::holdableText(item.RegEx))
        .appendAttribute(QStringLiteral("default"), XmlDocument::holdableText(item.Default))
        .appendAttribute(QStringLiteral("use"), XmlDocument::holdableText(item.Use));
    return Other::SaveIndentedXMLElement(sink, XmlElement(QStringLiteral("checkup"), {element}, false, {}),
                                         path);
}

std::optional<CheckupClass> readExchangeFile(Other::AlertSink& sink, const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return std::nullopt;
    if (info.isFile() && info.size() == 0) return std::nullopt;
    // A file the user chose is never set aside or replaced by the program.
    const XmlDocument doc = DataFile::read(sink, path, DataFile::Source::Other);
    if (doc.isNull()) return std::nullopt;
    const XmlElement root = doc.documentElement();
    if (root.children.isEmpty()) return std::nullopt;
    const XmlElement& element = root.children.first();
    CheckupClass item;
    item.Name = element.attribute(QStringLiteral("name"));
    item.RegEx = element.attribute(QStringLiteral("regex"));
    // Whatever the file says, an imported item is the user's: it can be edited and removed.
    item.Default = QStringLiteral("0");
    item.Use = element.attribute(QStringLiteral("use"));
    return item;
}

} // namespace Checkup
