// Formatting sets and their rows: the records, the list of all sets, the row kinds with their
// captions, the identifier a new set gets and the lookups of a set.
#pragma once

#include <QList>
#include <QString>

#include <array>
#include <memory>

namespace Formatting {

// One row: a text conversion named by its kind and the texts it needs. Also the item of the stock
// of saved find/replace items. Fields a kind does not use are kept as they are.
struct RowClass {
    QString replace;  // the replacement of a literal or PCRE row
    QString note;     // a remark; for a "UserSet" row the id of the set it runs
    QString kind;     // a row kind key (rowKinds()), compared ignoring letter case
    QString find;     // the literal text, the PCRE pattern or the Perl program
    QString use;      // only exactly "0" skips the row
    QString caseless; // only exactly "0" matches letter case exactly
    QString name;     // the row's own caption, shown instead of the kind's when not empty

    bool operator==(const RowClass&) const = default;
};

// One named set of rows. A set named "-" is a separator in set lists and menus.
struct SetClass {
    QString setname;
    QList<RowClass> arrRow; // in run order; empty for a new set
    QString id;             // given once when the set is made, kept when it is renamed
};
using SetPtr = std::shared_ptr<SetClass>;

// Every set in the order of the sets file; empty until the file is read. Each read replaces the
// whole list with new records.
extern QList<SetPtr> ALL;

// One row kind: the key that files store and its two captions (empty for "UserSet").
struct RowKind {
    const char* key;
    const char* english;
    const char* japanese;
};
constexpr int kRowKindCount = 34;
// Every key in menu order.
const std::array<RowKind, kRowKindCount>& rowKinds();

// The caption of a kind key (letter case ignored): Japanese when the interface is Japanese, else
// English. The empty text for "UserSet", the empty key and every text that is no key.
QString getLocalizedNameFromKind(const QString& kind);

// A new set's identifier: the local date and time ("yyyy-MM-dd HH:mm:ss"), advanced one second at
// a time while a set of ALL has it (letter case ignored).
QString makeSetID();
// `id` as it is when no set of `sets` other than the one at `ignoreIndex` has it (letter case
// ignored), else advanced one second at a time until none has; for sets made, imported or
// duplicated into the list. An identifier that is not a date-time text starts again from now.
QString makeUniqueSetID(const QString& id, const QList<SetPtr>& sets, qsizetype ignoreIndex = -1);

// The first set of ALL whose id equals `id` (letter case ignored), or null.
SetPtr getSetClassFromID(const QString& id);
// Its name, or the localized "User set deleted" when no set has that id.
QString getSetNameFromID(const QString& id);
// The id of the set at `index` of ALL; empty for an index outside the list.
QString getSetClassID(qint64 index);

} // namespace Formatting
