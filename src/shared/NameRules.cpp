/*
 * Cleans, checks and proposes names of saved themes and formatting sets; each comparison with the
 * names in use ignores letter case. checkName tests in a fixed order (empty, then separator, then
 * taken), so the empty text is reported as Empty even when the list holds an empty name.
 */
#include "shared/NameRules.h"

#include "text/UnicodeNormalization.h"
#include "text/forRegExMBSGeneral.h"

namespace NameRules {

namespace {

bool isTaken(const QString& name, const QStringList& taken) {
    return taken.contains(name, Qt::CaseInsensitive);
}

} // namespace

bool isSeparatorName(const QString& name) {
    return name == QLatin1String("-");
}

bool needsDefaultEntry(const QStringList& rowNames) {
    return rowNames.isEmpty() || (rowNames.size() == 1 && isSeparatorName(rowNames.first()));
}

QString cleanName(const QString& text) {
    QString clean = forRegExMBSGeneral::RegExMBS_ReplaceAll(
        text, QStringLiteral("[\\x{0000}-\\x{001F}\\x{007F}-\\x{009F}\\x{2028}\\x{2029}]"), QString(), false,
        ownPatternFailures());
    // Only one dot is removed: "..x" becomes ".x".
    clean = forRegExMBSGeneral::RegExMBS_ReplaceAll(clean, QStringLiteral("^\\."), QString(), false,
                                                    ownPatternFailures());
    return UnicodeNormalization::NFC_SafetyMore(clean);
}

NameCheck checkName(const QString& text, const QStringList& taken) {
    if (text.isEmpty()) return NameCheck::Empty;
    if (isSeparatorName(text)) return NameCheck::Separator;
    if (isTaken(text, taken)) return NameCheck::Taken;
    return NameCheck::Free;
}

QString proposeName(const QString& base, const QStringList& taken) {
    if (!isTaken(base, taken)) return base;
    // The counter starts at 1 and stops at the first free name: with "dark" and "Dark1" taken,
    // "Dark" gives "Dark2".
    for (qint64 counter = 1;; ++counter) {
        const QString name = base + QString::number(counter);
        if (!isTaken(name, taken)) return name;
    }
}

} // namespace NameRules
