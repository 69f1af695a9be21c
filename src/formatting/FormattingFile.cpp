// Reading and writing the formatting set files.
#include "formatting/FormattingFile.h"
#include "formatting/CharacterClasses.h"
#include "formatting/FormattingXml.h"
#include "shared/AppSupport.h"
#include "shared/DataFile.h"
#include "shared/ResourcesFolder.h"
#include "shared/UnreadableFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

namespace Formatting {
namespace {

QString userFile(const char* name) {
    return Other::userDataFile(QLatin1String(name));
}

const QString kRootName = QStringLiteral("Formatting");
constexpr char kFormattingName[] = "Formatting.xml";
constexpr char kRecentName[] = "RecentFormatting.xml";
constexpr char kCharClassName[] = "CharacterClasses.xml";

// One of the user's files as the messages name it: its path, or, while the data folder cannot be
// made, the path it would have had (its bare name when even that is unknown).
struct NamedFile {
    explicit NamedFile(const char* name) : path(userFile(name)), shown(path) {
        if (shown.isEmpty()) {
            const QString folder = Other::applicationSupportFolderPath();
            shown = folder.isEmpty() ? QString::fromLatin1(name)
                                     : folder + QLatin1Char('/') + QLatin1String(name);
        }
    }
    QString path;
    QString shown;
};

// Whether the document builds: its bytes in `bytes`, else the "XML error: " message naming the
// file it was meant for.
bool documentBytes(Other::AlertSink& sink, const XmlElement& root, const NamedFile& file, QByteArray* bytes) {
    QString error;
    const XmlDocument doc = XmlDocument::fromElement(root, &error);
    if (doc.isNull()) {
        DataFile::reportXmlError(sink, error, file.shown);
        return false;
    }
    *bytes = doc.toBytes();
    return true;
}

bool write(Other::AlertSink& sink, const NamedFile& file, const QByteArray& bytes) {
    const int code = DataFile::write(file.path, bytes);
    if (code != 0) DataFile::reportSaveError(sink, code, file.shown);
    return code == 0;
}

// The class elements of CharacterClasses.xml in file order, with the class each one holds.
struct ClassElement {
    QLatin1StringView name;
    QString CharClasses::*member;
};
constexpr ClassElement kClassElements[] = {
    {QLatin1StringView("WhitespacesA"), &CharClasses::whitespacesA},
    {QLatin1StringView("WhitespacesB"), &CharClasses::whitespacesB},
    {QLatin1StringView("FullWidthLeftBrackets"), &CharClasses::fullWidthLeftBrackets},
    {QLatin1StringView("FullWidthRightBrackets"), &CharClasses::fullWidthRightBrackets},
    {QLatin1StringView("FullWidthChars"), &CharClasses::fullWidthChars},
};
const QString kCharClassAttribute = QStringLiteral("charClass");

} // namespace

QString getFormattingFile() {
    return userFile(kFormattingName);
}

QString getRecentFormattingFile() {
    return userFile(kRecentName);
}

QString getCharClassFile() {
    return userFile(kCharClassName);
}

QString getDefaultFormattingFile() {
    return Bundle::resourcePath(QStringLiteral("DefaultFormatting.xml"));
}

void ReadFormattingXML(Other::AlertSink& sink) {
    ALL.clear();
    // A zero-byte file holds no sets.
    const DataFile::UserOrDefault file =
        DataFile::readUserOrDefault(sink, getFormattingFile(), getDefaultFormattingFile());
    const bool usersFile = file.usersFile;
    const XmlDocument& doc = file.doc;
    if (doc.isNull()) return;
    // Every element child of the root is a set, whatever its name.
    const XmlElement root = doc.documentElement();
    for (const XmlElement& set : root.children)
        ALL.append(setFromElement(set));
    if (!usersFile && !ALL.isEmpty()) SaveFormattingXML(sink);
}

bool SaveFormattingXML(Other::AlertSink& sink) {
    const NamedFile file(kFormattingName);
    const QString& path = file.path;
    if (ALL.isEmpty()) {
        if (path.isEmpty()) return true;
        int code = Other::setAsideUnreadableFile(path);
        if (code == 0 && std::remove(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            code = errno;
        if (code != 0) DataFile::reportSaveError(sink, code, path);
        return code == 0;
    }
    XmlElement root(kRootName, {}, false, {});
    for (const SetPtr& set : std::as_const(ALL))
        root.children.append(setToElement(set ? *set : SetClass()));
    QByteArray bytes;
    return documentBytes(sink, root, file, &bytes) && write(sink, file, bytes);
}

bool saveRecentFormattingSet(Other::AlertSink& sink, const SetClass* selected, const QList<RowClass>& rows) {
    const NamedFile file(kRecentName);
    if (rows.isEmpty() || !selected) return write(sink, file, QByteArray());
    SetClass set;
    set.setname = selected->setname;
    set.id = selected->id;
    for (const RowClass& row : rows)
        if (!row.kind.isEmpty()) set.arrRow.append(row);
    QByteArray bytes;
    return documentBytes(sink, XmlElement(kRootName, {setToElement(set)}, false, {}), file, &bytes) &&
           write(sink, file, bytes);
}

void getCharClassSetting(Other::AlertSink& sink) {
    // No shipped default: a missing or zero-byte file leaves the classes as they are.
    const XmlDocument doc = DataFile::readUserOrDefault(sink, getCharClassFile(), QString()).doc;
    if (doc.isNull()) return;
    CharClasses classes = currentCharClasses();
    for (const XmlElement& element : doc.documentElement().children)
        for (const ClassElement& known : kClassElements)
            if (element.name.compare(known.name, Qt::CaseInsensitive) == 0)
                classes.*known.member = element.attribute(kCharClassAttribute);
    setCurrentCharClasses(classes);
}

bool saveCharClassFile(Other::AlertSink& sink) {
    const CharClasses classes = currentCharClasses();
    XmlElement root(QStringLiteral("CharacterClass"), {}, false, {});
    for (const ClassElement& known : kClassElements)
        root.children.append(
            XmlElement(known.name.toString(), {}, false, {},
                       {{kCharClassAttribute, XmlDocument::holdableText(classes.*known.member)}}));
    QByteArray bytes;
    const NamedFile file(kCharClassName);
    return documentBytes(sink, root, file, &bytes) && write(sink, file, bytes);
}

} // namespace Formatting
