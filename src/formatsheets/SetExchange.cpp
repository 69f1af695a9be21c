// Writing and reading the exchange file of one formatting set.
#include "formatsheets/SetExchange.h"

#include "formatting/FormattingXml.h"
#include "shared/DataFile.h"
#include "shared/DateTimeID.h"
#include "shared/IndentedXml.h"
#include "shared/XmlDocument.h"

#include <QFileInfo>

namespace SetExchange {

QString exportFileName(const QString& setname) {
    return Other::exportFileName(setname, QStringLiteral(".set"));
}

bool writeSetFile(Other::AlertSink& sink, const Formatting::SetClass& set, const QString& path) {
    if (path.isEmpty()) return false;
    // The same set element as the sets file's, named in lower case as the exchange file has it.
    XmlElement element = Formatting::setToElement(set);
    element.name = QStringLiteral("set");
    return Other::SaveIndentedXMLElement(sink, XmlElement(QStringLiteral("Formatting"), {element}, false, {}),
                                         path);
}

Formatting::SetPtr readSetFile(Other::AlertSink& sink, const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty()) return nullptr;
    if (info.isFile() && info.size() == 0) return nullptr;
    // A file the user chose is never set aside or replaced by the program.
    const XmlDocument doc = DataFile::read(sink, path, DataFile::Source::Other);
    if (doc.isNull()) return nullptr;
    const XmlElement root = doc.documentElement();
    if (root.children.isEmpty()) return nullptr;
    // Further sets in the same file are not read.
    Formatting::SetPtr set = Formatting::setFromElement(root.children.first());
    if (set->arrRow.isEmpty()) return nullptr;
    return set;
}

Formatting::SetPtr importSetFile(Other::AlertSink& sink, const QString& path, const QStringList& takenIds) {
    Formatting::SetPtr set = readSetFile(sink, path);
    if (!set) return nullptr;
    // A second set with the id of one the user has would make references to it ambiguous.
    set->id = DateTimeID::makeUnique(set->id, [&](const QString& candidate) {
        if (takenIds.contains(candidate, Qt::CaseInsensitive)) return true;
        for (const Formatting::SetPtr& known : std::as_const(Formatting::ALL))
            if (known && known->id.compare(candidate, Qt::CaseInsensitive) == 0) return true;
        return false;
    });
    return set;
}

} // namespace SetExchange
