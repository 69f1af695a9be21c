// The formatting panel's row list as data.
#include "formatpanel/FormatPanelRows.h"

#include "controls/RowListColumns.h"
#include "formatting/FormattingFile.h"
#include "formatting/FormattingXml.h"
#include "shared/DataFile.h"
#include "shared/Localized.h"

#include <QFileInfo>

namespace FormatPanelRows {
namespace {

namespace C = RowListColumns;

// Kind keys compare ignoring letter case, so "userset" also counts as a user-set row.
bool isUserSet(const QString& kind) {
    return kind.compare(QLatin1String("UserSet"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString userSetArrows() {
    return QStringLiteral("\u2794 \u2794 ");
}

QString deletedUserSetCaption() {
    // FormatPanel compares captions against this exact text to strike a row through, so changing
    // it changes that match.
    return userSetArrows() + Localized::kUserSetDeleted();
}

SetNames::SetNames() {
    // Keys are case-folded ids. A null set is skipped, and when two ids differ only in letter case
    // the first set's name is kept, because later ones find the key already present.
    names_.reserve(Formatting::ALL.size());
    for (const Formatting::SetPtr& set : std::as_const(Formatting::ALL))
        if (set && !names_.contains(set->id.toCaseFolded()))
            names_.insert(set->id.toCaseFolded(), set->setname);
}

QString SetNames::nameOf(const QString& id) const {
    const auto found = names_.constFind(id.toCaseFolded());
    // An id that no set has gives the localized deleted text, so the row shows as a deleted user
    // set.
    return found == names_.cend() ? Localized::kUserSetDeleted() : *found;
}

QStringList cellsOfRow(const Formatting::RowClass& row, const SetNames& names) {
    QString caption = row.name;
    // A row's own name wins. Only a nameless row gets a derived caption; for a UserSet row that is
    // the arrows plus the name of the set whose id is in its note field.
    if (caption.isEmpty())
        caption = isUserSet(row.kind) ? userSetArrows() + names.nameOf(row.note)
                                      : Formatting::getLocalizedNameFromKind(row.kind);
    return {caption, row.kind, row.name, row.find, row.replace, row.caseless, row.note, row.use};
}

Formatting::RowClass rowOfCells(const QStringList& cells) {
    // QStringList::value gives an empty string for a column the list lacks, so a short cell list
    // yields empty fields instead of failing.
    const auto cell = [&cells](int column) { return cells.value(column); };
    Formatting::RowClass row;
    row.kind = cell(C::Kind);
    row.name = cell(C::Name);
    row.find = cell(C::Find);
    row.replace = cell(C::Replace);
    row.caseless = cell(C::Caseless);
    row.note = cell(C::Note);
    row.use = cell(C::Use);
    return row;
}

QList<Formatting::RowClass> rowsWithKind(const QList<QStringList>& cells) {
    QList<Formatting::RowClass> rows;
    rows.reserve(cells.size());
    for (const QStringList& row : cells)
        if (!row.value(C::Kind).isEmpty()) rows.append(rowOfCells(row));
    return rows;
}

bool isSameRows(const QList<QStringList>& cells, const QList<Formatting::RowClass>& stored) {
    // k counts the stored rows matched so far.
    qsizetype k = 0;
    for (const QStringList& row : cells) {
        const QString kind = row.value(C::Kind);
        if (kind.isEmpty()) continue; // a placeholder is never compared
        if (k >= stored.size()) return false;
        const Formatting::RowClass& s = stored.at(k++);
        if (kind.compare(s.kind, Qt::CaseInsensitive) != 0 || row.value(C::Name) != s.name ||
            row.value(C::Find) != s.find || row.value(C::Replace) != s.replace ||
            row.value(C::Caseless) != s.caseless || row.value(C::Note) != s.note ||
            row.value(C::Use) != s.use)
            return false;
    }
    // Every stored row must be matched. A list [A, placeholder, B] equals stored [A, B]; against
    // [A, B, C] it does not, because k stops at 2.
    return k == stored.size();
}

QList<Formatting::RowClass> runRows(const QList<QStringList>& cells, const QList<bool>& ticked) {
    QList<Formatting::RowClass> rows;
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (ticked.value(i) && !cells.at(i).value(C::Kind).isEmpty()) rows.append(rowOfCells(cells.at(i)));
    return rows;
}

bool IsHaveUserset(qsizetype index) {
    // A null set at a valid index also answers false.
    if (index < 0 || index >= Formatting::ALL.size() || !Formatting::ALL.at(index)) return false;
    for (const Formatting::RowClass& row : std::as_const(Formatting::ALL.at(index)->arrRow))
        if (isUserSet(row.kind)) return true;
    return false;
}

std::optional<RecentState> readRecentState(Other::AlertSink& sink) {
    const QString path = Formatting::getRecentFormattingFile();
    // No path, a missing file and a zero-byte file all end here with nothing and no message.
    if (path.isEmpty()) return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists() || info.size() == 0) return std::nullopt;
    // The file is read as the program's own data, and a null document ends the read with nothing.
    const XmlDocument doc = DataFile::read(sink, path, DataFile::Source::OwnData);
    if (doc.isNull()) return std::nullopt;
    const XmlElement root = doc.documentElement();
    if (root.children.isEmpty()) return std::nullopt;
    // Only the root's first child is read; any further sets in the file are ignored.
    const XmlElement& set = root.children.first();
    if (set.children.isEmpty()) return std::nullopt;
    RecentState state;
    // A missing id attribute leaves the id empty.
    state.id = set.attribute(QStringLiteral("id"));
    state.rows.reserve(set.children.size());
    for (const XmlElement& row : set.children)
        state.rows.append(Formatting::rowFromElement(row));
    return state;
}

const char* kindOfTag(int tag) {
    static const char* const kinds[] = {
        nullptr,                                   // 0
        nullptr,                                   // 1 opens the row editor
        "CheckupWarningChar",                      // 2
        "BOL: DelWhite",                           // 3
        "BOL: RepWhiteWithFullOne",                // 4
        "EOL: DelWhite",                           // 5
        "Katakana: RepAllWithFull",                // 6
        nullptr,                                   // 7 belongs to no item
        "Bracket: RepAllWithFull",                 // 8
        "Bracket: RepAllWithProp",                 // 9
        "Bracket: DelWhiteFrontAndBack",           // 10
        "Alphabet: RepAllWithProp",                // 11
        "Alphabet: RepAllWithFull",                // 12
        "Alphabet: Rep1CharWithFull",              // 13
        "Alphabet: Rep2CharWithFull",              // 14
        "Alphabet: Rep3CharWithFull",              // 15
        "Alphabet: Rep4CharWithFull",              // 16
        "Alphabet: Rep5CharWithFull",              // 17
        "Alphabet: Rep6CharWithFull",              // 18
        "Digit: RepAllWithProp",                   // 19
        "Digit: RepAllWithFull",                   // 20
        "Digit: RepOnlyOneWithFull",               // 21
        "Digit: RepOnlyTwoWithProp",               // 22
        "Compose: CombiningCharacterSequence",     // 23
        "BetweenFullAndProp: DelSpace",            // 24
        "MergeDuplicateRows",                      // 25
        "ResolveCJKRadicalAndKangxiRadical",       // 26
        "CJKCompatibilityIdeographToSVSIdeograph", // 27
        "SVSIdeographToCJKCompatibilityIdeograph", // 28
        "CJKCompatibilityIdeographToAdobeIVS",     // 29
        "AdobeIVSToCJKCompatibilityIdeograph",     // 30
        "ResolveVerticalPunctuation",              // 31
    };
    // The tag indexes the table directly. Tag 3 gives "BOL: DelWhite", tags 0, 1 and 7 are null
    // entries, and -1 or 32 fall outside and also give null.
    return tag >= 0 && tag < int(std::size(kinds)) ? kinds[tag] : nullptr;
}

} // namespace FormatPanelRows
