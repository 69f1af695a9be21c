// The six file-type records, made once on first use and never changed.
#include "shared/FileTypes1.h"

namespace FileTypes1 {
namespace {

// Each enumerator is the position of its row in all(), so the two orders must stay the same.
enum Index { kTheme, kTxt, kFormattingSet, kCheckup, kXml, kAny };

FileType make(const char* name, const char* extensions, const char* macType, const char* macCreator,
              const char* uti, const char* conformsTo) {
    // The fifth field, MIMEType, is always left empty, and Imported is always true.
    return {QString::fromLatin1(name),
            QString::fromLatin1(extensions),
            QString::fromLatin1(macType),
            QString::fromLatin1(macCreator),
            QString(),
            QString::fromLatin1(uti),
            QString::fromLatin1(conformsTo),
            true};
}

} // namespace

// The list is a function-local static, built on the first call and the same object after that; the
// accessors below index into it.
const QList<FileType>& all() {
    // Rows: name, extensions, type, creator, UTI, conforms to; no MIME type, all imported.
    static const QList<FileType> types = {
        make("Theme File", ".theme", "", "????", "", ""),
        make("text/plain", ".txt;.text", "", "????", "public.text", "public.content"),
        make("Diriv Formatting Set File", ".set", "", "", "", ""),
        make("Checkup Item File", ".duzezi", "", "", "", ""),
        make("XML File", ".xml", "", "????", "public.xml", ""),
        make("special/any", "", "????", "????", "", ""),
    };
    return types;
}

const FileType& Theme() {
    return all()[kTheme];
}
const FileType& txt() {
    return all()[kTxt];
}
const FileType& FormattingSet() {
    return all()[kFormattingSet];
}
const FileType& Checkup() {
    return all()[kCheckup];
}
const FileType& xml() {
    return all()[kXml];
}
const FileType& Any() {
    return all()[kAny];
}

QStringList patterns(const FileType& type) {
    QStringList out;
    // Empty pieces are skipped and each piece is trimmed: ".txt;.text" gives "*.txt" and "*.text".
    for (const QString& extension : type.Extensions.split(u';', Qt::SkipEmptyParts))
        out.append(u'*' + extension.trimmed());
    // Any has no extensions, so it gets the single pattern "*".
    if (out.isEmpty()) out.append(QStringLiteral("*"));
    return out;
}

QString nameFilter(const FileType& type) {
    // For example "text/plain (*.txt *.text)", or "special/any (*)" for Any.
    return type.Name + QStringLiteral(" (") + patterns(type).join(u' ') + u')';
}

} // namespace FileTypes1
