// The row editor's window-free rules.
#include "formatsheets/FormatSheetRules.h"

#include "controls/RowListColumns.h"
#include "formatting/Formatting.h"
#include "text/forRegExMBSGeneral.h"

namespace FormatSheetRules {
namespace {

namespace C = RowListColumns;

// The two RegEx kind texts that kindOf writes and fieldsOfRow compares against.
const QString kPCRE = QStringLiteral("RegEx: PCRE");
const QString kPerl = QStringLiteral("RegEx: Perl");

// Equality ignoring letter case, used for kinds and for the caseless cell.
bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

Fields fieldsOfRow(const QStringList& cells) {
    // value() gives the empty text for a missing column, so a short row opens with empty fields
    // and as a non-RegEx row.
    const QString kind = cells.value(C::Kind);
    Fields f;
    // Only the first five characters are compared, so "regex: pcre" ticks Use RegEx and, not being
    // "RegEx: Perl", keeps PCRE.
    f.regEx = same(kind.left(5), QStringLiteral("RegEx"));
    f.perl = same(kind, kPerl);
    f.name = cells.value(C::Name);
    f.find = cells.value(C::Find);
    f.replace = cells.value(C::Replace);
    // Only "1" ticks Ignore case; "0", "true" or an empty cell leave it unticked.
    f.ignoreCase = same(cells.value(C::Caseless), QStringLiteral("1"));
    if (!same(kind, QStringLiteral("UserSet"))) f.note = cells.value(C::Note);
    return f;
}

QString kindOf(bool regEx, bool perl) {
    if (!regEx) return QStringLiteral("non-RegEx");
    return perl ? kPerl : kPCRE;
}

QString cleanName(const QString& name) {
    return forRegExMBSGeneral::RegExMBS_ReplaceAll(
        name, QStringLiteral("[\\x{0000}-\\x{001F}\\x{007F}-\\x{009F}\\x{2028}\\x{2029}]"), QString(), false,
        ownPatternFailures());
}

QString autoName(const QString& find, const QString& replace, bool perlMode) {
    const QString cleanFind = cleanName(find);
    if (perlMode) return cleanFind;
    // For example, find "a\tb" and replace "c" in PCRE mode give "ab ➡ c"; in Perl mode the result
    // is only "ab".
    return cleanFind + QStringLiteral(" \u27A1 ") + cleanName(replace);
}

QStringList cellsToWrite(const Fields& fields) {
    const QString kind = kindOf(fields.regEx, fields.perl);
    const QString name = cleanName(fields.name);
    // The caption falls back to the kind's localized name when the cleaned name is empty. For
    // example, a name of only "\n" writes an empty name cell and that caption.
    const QString caption = name.isEmpty() ? Formatting::getLocalizedNameFromKind(kind) : name;
    return {caption,     kind,           name,
            fields.find, fields.replace, fields.ignoreCase ? QStringLiteral("1") : QStringLiteral("0"),
            fields.note};
}

int textAreaHeight(int sheetHeight) {
    // Integer division truncates toward zero, as the real-number division then truncation does.
    return (sheetHeight - kFindTop - kAreaGap - kCanvasHeight) / 2;
}

void raiseToMinimum(qint64& storedWidth, qint64& storedHeight) {
    // Each side is raised on its own, so (0, 500) becomes (450, 500).
    if (storedWidth < kMinimumWidth) storedWidth = kMinimumWidth;
    if (storedHeight < kMinimumHeight) storedHeight = kMinimumHeight;
}

} // namespace FormatSheetRules
