// The invisible-character mapping: its file, its default and the substitutes it gives.
#include "editor/InvisibleMapping.h"

#include "shared/AppSupport.h"
#include "shared/BundleResources.h"
#include "shared/DataFile.h"
#include "shared/IndentedXml.h"
#include "shared/ResourcesFolder.h"
#include "shared/UnreadableFile.h"
#include "shared/XmlDocument.h"
#include "shared/forCodePoint.h"
#include <QSet>

#include <QFileInfo>
#include <QSet>

#include <cerrno>

namespace Invisible {

std::optional<QMap<qint64, MappingRow>> mappingDic;
QStringList useInvisibleChar;

namespace {

const QString kFileName = QStringLiteral("InvisiblesMapping.xml");

// A row from the first four children of a row element, when each has a first child node.
std::optional<MappingRow> rowFrom(const XmlElement& set) {
    if (set.children.size() < 4) return std::nullopt;
    for (int k = 0; k < 4; ++k)
        if (!set.children[k].hasValue) return std::nullopt;
    return MappingRow{set.children[0].value, set.children[1].value, set.children[2].value,
                      set.children[3].value};
}

XmlElement textElement(const char* name, const QString& text) {
    return XmlElement{QString::fromLatin1(name), {}, true, text};
}

} // namespace

QString getInvisiblesMappingFile() {
    // The folder is a folder only when every folder above it is one too.
    const QString folder = Other::applicationSupportFolderPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    const QString file = folder + QLatin1Char('/') + kFileName;
    return QFileInfo::exists(file) ? file : QString();
}

QString makeXMLFileFolderItem() {
    return Other::userDataFile(kFileName);
}

void makeMappingDictionary(Other::AlertSink& sink) {
    const QString path = getInvisiblesMappingFile();
    if (path.isEmpty()) {
        makeDefaultMappingDictionary();
        return;
    }
    const XmlDocument doc = DataFile::read(sink, path, DataFile::Source::OwnData);
    if (doc.isNull()) return;
    const XmlElement root = doc.documentElement();
    if (root.children.isEmpty()) return;
    QMap<qint64, MappingRow> rows;
    for (qsizetype i = 0; i < root.children.size(); ++i)
        if (const auto row = rowFrom(root.children[i])) rows.insert(i, *row);
    mappingDic = rows;
}

void makeDefaultMappingDictionary() {
    const QString text = QString::fromUtf8(BundleResources::DefaultInvisibleCharMapping());
    if (text.isEmpty()) return;
    QMap<qint64, MappingRow> rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        if (fields.size() == 4) rows.insert(i, MappingRow{fields[0], fields[1], fields[2], fields[3]});
    }
    mappingDic = rows;
    saveMappingFile();
}

QString makeMappingXML() {
    XmlElement root{QStringLiteral("InvisiblesMapping"), {}, false, {}};
    if (mappingDic) {
        const QList<qint64> numbers = mappingDic->keys(); // ascending
        for (const qint64 number : numbers) {
            const MappingRow row = mappingDic->value(number);
            if (row.codepoint.isEmpty() || row.sub.isEmpty()) {
                mappingDic->remove(number);
                continue;
            }
            root.children.append(
                XmlElement{QStringLiteral("set"),
                           {textElement("use", row.use), textElement("codepoint", row.codepoint),
                            textElement("sub", row.sub), textElement("note", row.note)},
                           false,
                           {}});
        }
    }
    // Without rows the root stays empty: an empty root element reads back as no rows, where a file
    // of zero bytes would not read at all.
    const XmlDocument doc = XmlDocument::fromElement(root);
    return doc.isNull() ? QString() : doc.indentedText();
}

int saveMappingFile() {
    const QString path = makeXMLFileFolderItem();
    if (path.isEmpty()) return ENOENT;
    const QString text = makeMappingXML();
    // A text that cannot be built writes nothing: an empty file would fail every later read.
    if (text.isEmpty()) return EINVAL;
    return DataFile::write(path, Other::removeRedundantXmlPrefixDeclaration(text).toUtf8());
}

QStringList& removeDuplicateMapping(QStringList& list) {
    if (list.size() < 2) return list;
    // One pass with a set: searching the list for every entry took seconds on a long mapping.
    QSet<QString> seen;
    seen.reserve(list.size());
    qsizetype kept = 0;
    for (qsizetype p = 0; p < list.size(); ++p) {
        if (seen.contains(list[p])) continue;
        seen.insert(list[p]);
        if (kept != p) list[kept] = list[p];
        ++kept;
    }
    list.resize(kept);
    return list;
}

QList<std::pair<char32_t, QString>> activeSubstitutions() {
    QList<std::pair<char32_t, QString>> substitutes;
    if (!mappingDic || mappingDic->isEmpty()) return substitutes;
    for (auto it = mappingDic->cbegin(); it != mappingDic->cend(); ++it) {
        if (it->use != QLatin1String("1")) continue;
        const QString character = forCodePoint::CodepointToCharacter(it->codepoint);
        const QString substitute = forCodePoint::CodepointToCharacter(it->sub);
        if (character.isEmpty()) continue;
        useInvisibleChar.append(character);
        if (!substitute.isEmpty()) substitutes.append({character.toUcs4().constFirst(), substitute});
    }
    removeDuplicateMapping(useInvisibleChar);
    return substitutes;
}

} // namespace Invisible
