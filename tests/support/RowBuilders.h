// Rows and sets for the set runner's tests, as the formatting panel would give them.
#pragma once

#include "formatting/FormattingMethods.h"
#include "formatting/FormattingRun.h"

#include <QList>
#include <QString>

#include <memory>

namespace rowbuild {

// An enabled row of `kind`.
inline Formatting::RowClass row(const QString& kind, const QString& find = {}, const QString& replace = {},
                                const QString& caseless = QStringLiteral("0")) {
    Formatting::RowClass r;
    r.kind = kind;
    r.find = find;
    r.replace = replace;
    r.caseless = caseless;
    r.use = QStringLiteral("1");
    return r;
}

// A row that runs the set `id`.
inline Formatting::RowClass userSet(const QString& id) {
    Formatting::RowClass r = row(QStringLiteral("UserSet"));
    r.note = id;
    return r;
}

// A set named "Set <id>" added to the program's list of sets.
inline Formatting::SetPtr addSet(const QString& id, const QList<Formatting::RowClass>& rows) {
    auto set = std::make_shared<Formatting::SetClass>();
    set->setname = QStringLiteral("Set ") + id;
    set->id = id;
    set->arrRow = rows;
    Formatting::ALL.append(set);
    return set;
}

} // namespace rowbuild
