// The import of the previous version's user sets.
#include "formatting/OldUserSet.h"
#include "formatting/FormattingFile.h"
#include "shared/Alerts.h"
#include "shared/AppSupport.h"
#include "shared/DateTimeID.h"
#include "shared/Localization.h"
#include "shared/UnreadableFile.h"
#include "text/SortArray.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace forOldUserSet {

namespace {

// The old folder's name, joined to the parent of the support folder by oldUserSetFolder.
const QString kOldFolderName = QStringLiteral("トヴァレル");
const QString kExtension = QStringLiteral(".vornset");

bool isOldSetName(const QString& name) {
    // Letter case is ignored, so "A.VORNSET" counts; a name that is only ".vornset" counts too,
    // since the size test allows equality.
    return name.size() >= kExtension.size() && name.endsWith(kExtension, Qt::CaseInsensitive);
}

// Every item of the old folder (hidden ones and folders too) whose name ends with ".vornset".
QStringList namedLikeSetFiles(const QString& folder) {
    // A missing folder, or a file at that path, gives no names rather than an error.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    const QDir dir(folder);
    QStringList out;
    // Folders and hidden or system items named like set files are listed as well; ReadOldUserset
    // later drops any that cannot be read.
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (isOldSetName(name)) out << dir.absoluteFilePath(name);
    return out;
}

// "\t" (a backslash and a small t, exactly) becomes a TAB.
QString tabEscapes(QString text) {
    // Applied to the find and replace of literal rows and to every note; a PCRE pattern keeps its
    // two characters, which the engine itself reads as a tab.
    return text.replace(QStringLiteral("\\t"), QStringLiteral("\t"), Qt::CaseSensitive);
}

} // namespace

QString oldUserSetFolder() {
    const QString own = Other::applicationSupportFolderPath();
    // Without a support path there is no parent to look in; the empty result makes the listing
    // empty and the import return -1.
    if (own.isEmpty()) return {};
    // QFileInfo::path() drops the last name of the support path, so "a/b/own" gives "a/b/"
    // followed by kOldFolderName.
    return QFileInfo(own).path() + QLatin1Char('/') + kOldFolderName;
}

QStringList oldUserSetFiles() {
    QStringList files = namedLikeSetFiles(oldUserSetFolder());
    // Sorting here fixes the order in which sets are read, so their ids and their places in ALL
    // and the menu follow the file names.
    SortArray::AscendingFolderItems(files);
    return files;
}

bool isHaveOldUserSet() {
    // Folders and unreadable items named like set files count too, so this can be true when the
    // import would read no set.
    return !namedLikeSetFiles(oldUserSetFolder()).isEmpty();
}

QString kindOLDtoNEW(const QString& code) {
    static const std::pair<const char*, const char*> kCodes[] = {
        {"frUSER", "non-RegEx"},
        {"frRegEx", "RegEx: PCRE"},
        {"uniA", "Compose: CombiningCharacterSequence"},
        {"uniB", "CheckupWarningChar"},
        {"uniC", "CheckupWarningChar"},
        {"gyoTA", "BOL: DelWhite"},
        {"gyoTB", "BOL: RepWhiteWithFullOne"},
        {"gyoMA", "EOL: DelWhite"},
        {"kanaA", "Katakana: RepAllWithFull"},
        {"kakoA", "Bracket: RepAllWithFull"},
        {"kakoB", "Bracket: RepAllWithProp"},
        {"kakoC", "Bracket: DelWhiteFrontAndBack"},
        {"alfaA", "Alphabet: RepAllWithProp"},
        {"alfaB", "Alphabet: RepAllWithFull"},
        {"alfaC1", "Alphabet: Rep1CharWithFull"},
        {"alfaC2", "Alphabet: Rep2CharWithFull"},
        {"alfaC3", "Alphabet: Rep3CharWithFull"},
        {"alfaC4", "Alphabet: Rep4CharWithFull"},
        {"alfaC5", "Alphabet: Rep5CharWithFull"},
        {"alfaC6", "Alphabet: Rep6CharWithFull"},
        {"numA", "Digit: RepAllWithProp"},
        {"numB", "Digit: RepAllWithFull"},
        {"numC", "Digit: RepOnlyOneWithFull"},
        {"numD", "Digit: RepOnlyTwoWithProp"},
        {"uniq", "MergeDuplicateRows"},
        {"userset", "UserSet"},
    };
    // A linear, case-insensitive search: "FRREGEX" maps like "frRegEx"; each old code appears once
    // in the table, so its order does not matter.
    for (const auto& [old, kind] : kCodes)
        if (code.compare(QLatin1String(old), Qt::CaseInsensitive) == 0) return QString::fromLatin1(kind);
    return {};
}

std::optional<Formatting::SetClass> ReadOldUserset(const QString& path) {
    const std::optional<QByteArray> bytes = Other::readDataFile(path);
    // An unreadable path (a folder included) and an empty file both give nothing, so the import
    // skips them.
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    // Any invalid UTF-8 rejects the whole file instead of reading it with replacement characters.
    if (decoder.hasError()) return std::nullopt;
    // CRLF becomes LF before lone CRs are replaced; the other order would turn each CRLF into two
    // line feeds and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));

    Formatting::SetClass set;
    // split returns at least one item, so a file of one line gives a set with that name and no
    // rows.
    set.setname = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList fields = lines[i].split(QLatin1Char('\t'));
        // Short lines are padded to seven fields so the indexes below exist; a blank line, such as
        // the one after a final line feed, gets an empty code and is skipped.
        while (fields.size() < 7)
            fields << QString();
        Formatting::RowClass row;
        row.kind = kindOLDtoNEW(fields[0]);
        // Rows whose code is not in the table are dropped without notice.
        if (row.kind.isEmpty()) continue;
        const bool literal = row.kind == QStringLiteral("non-RegEx");
        row.find = literal ? tabEscapes(fields[1]) : fields[1];
        row.replace = literal ? tabEscapes(fields[2]) : fields[2];
        // Only the word "CaseLess", in any letter case, makes a row caseless; any other value,
        // empty included, gives "0".
        row.caseless = fields[3].compare(QStringLiteral("CaseLess"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("1")
                           : QStringLiteral("0");
        // In a note "\t" becomes a tab and each character 0x058F becomes a line feed, so one field
        // can hold a note of several lines.
        row.note = tabEscapes(fields[4]).replace(QChar(0x058F), QLatin1Char('\n'));
        row.name = fields[5];
        // An empty seventh field marks the row as in use ("1"); any text there turns it off.
        row.use = fields[6].isEmpty() ? QStringLiteral("1") : QStringLiteral("0");
        if (row.kind == QStringLiteral("UserSet")) {
            // For a nested set the second field is the name of the set to run, kept raw in note
            // until ImportOldUserSet swaps it for an id; find is left empty.
            row.note = fields[1];
            row.find.clear();
        }
        set.arrRow << row;
    }
    return set;
}

int ImportOldUserSet(Other::AlertSink& sink, ImportTarget* panel) {
    const QString folder = oldUserSetFolder();
    // A folder that is missing or holds no item at all returns -1 before anything changes; a
    // folder with only other items goes on and imports 0 sets.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() ||
        QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return -1;

    QList<Formatting::SetPtr> sets;
    // The separator set named "-" comes first, so the imported sets sit below a divider in ALL and
    // in the menu; it is left out of the count.
    sets << std::make_shared<Formatting::SetClass>(Formatting::SetClass{QStringLiteral("-"), {}, {}});
    // Each id is unique among the sets there are and those read before it, so that sets read in the
    // same second still run and nest by id.
    QList<Formatting::SetPtr> taken = Formatting::ALL;
    for (const QString& file : oldUserSetFiles()) {
        std::optional<Formatting::SetClass> read = ReadOldUserset(file);
        if (!read) continue; // a file that cannot be read is no set of the old version
        // taken grows with each set, so the next makeUniqueSetID call also sees the ids just
        // given.
        read->id = Formatting::makeUniqueSetID(DateTimeID::now(), taken);
        auto set = std::make_shared<Formatting::SetClass>(std::move(*read));
        sets << set;
        taken << set;
    }

    // A nested set is named in the old file: it resolves among the sets of this import only, the
    // first of equal names winning, and stays a name otherwise.
    for (const Formatting::SetPtr& set : std::as_const(sets))
        for (Formatting::RowClass& row : set->arrRow) {
            if (row.kind.compare(QStringLiteral("UserSet"), Qt::CaseInsensitive) != 0) continue;
            for (const Formatting::SetPtr& target : std::as_const(sets))
                if (target->setname.compare(row.note, Qt::CaseInsensitive) == 0) {
                    row.note = target->id;
                    break;
                }
        }

    // Separator first, then the sets in file order, so the panel's new menu items line up with the
    // entries added to ALL.
    for (const Formatting::SetPtr& set : std::as_const(sets)) {
        Formatting::ALL << set;
        if (panel) panel->appendSetItem(set->setname, set->arrRow);
    }
    Formatting::SaveFormattingXML(sink); // reports its own errors; the alert follows all the same

    const QString count = QString::number(sets.size() - 1);
    QObject* parent = panel ? panel->alertParent() : nullptr;
    if (Localization::isJapanese())
        Other::ShowAlertModalOK(sink, QStringLiteral("旧トヴァレルの整形セットを読み込みました。"),
                                count + QStringLiteral(" 個の整形セットが取り込まれました。"), parent);
    else
        Other::ShowAlertModalOK(sink, QStringLiteral("The import of the old tovarel user set is completed."),
                                count + QStringLiteral(" user sets have been imported."), parent);
    // The same count as the alert: three files that read give sets.size() 4 and return 3.
    return int(sets.size() - 1);
}

} // namespace forOldUserSet
