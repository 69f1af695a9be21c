// Finder order through QCollator: one collator per sort, exact content as the final tie-break.
#include "text/SortArray.h"

#include <QLocale>

#include <unicode/ucol.h>

#include <algorithm>

namespace SortArray {
namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

// The file name of an absolute path; trailing separators belong to no name.
QStringView fileName(QStringView path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

int compareFolderItems(const QCollator& collator, const QString& a, const QString& b, bool descending) {
    if (a.isEmpty() || b.isEmpty()) return int(a.isEmpty()) - int(b.isEmpty());
    const QStringView nameA = fileName(a), nameB = fileName(b);
    int r = sign(collator.compare(nameA, nameB));
    if (r == 0) r = sign(nameA.compare(nameB));
    if (r == 0) r = sign(a.compare(b));
    return descending ? -r : r;
}

void sortTexts(QStringList& texts, bool descending) {
    if (texts.size() < 2) return;
    const QCollator collator = finderCollator();
    std::sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
        const int r = FinderCompare(collator, a, b);
        return descending ? r > 0 : r < 0;
    });
}

void sortFolderItems(QStringList& paths, bool descending) {
    if (paths.size() < 2) return;
    const QCollator collator = finderCollator();
    std::sort(paths.begin(), paths.end(), [&](const QString& a, const QString& b) {
        return compareFolderItems(collator, a, b, descending) < 0;
    });
}

} // namespace

QCollator finderCollator() {
    QLocale locale;
    // In the C locale Qt's collator compares plain code units and ignores numeric mode; the root
    // order (which English uses) stands in for it there.
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

UCollator* openIcuCollator(const QCollator& collator) {
    if (collator.locale().language() == QLocale::C) return nullptr; // compared without ICU
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = collator.locale().bcp47Name().replace(u'-', u'_').toLatin1();
    UCollator* icu = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) return nullptr;
    // As QCollator sets its own: normalisation on, case ignored or not, numbers by value or not,
    // punctuation ignored or not.
    const auto on = [](bool yes) { return yes ? UCOL_ON : UCOL_OFF; };
    ucol_setAttribute(icu, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(
        icu, UCOL_STRENGTH,
        collator.caseSensitivity() == Qt::CaseSensitive ? UCOL_DEFAULT_STRENGTH : UCOL_SECONDARY, &status);
    ucol_setAttribute(icu, UCOL_NUMERIC_COLLATION, on(collator.numericMode()), &status);
    ucol_setAttribute(icu, UCOL_ALTERNATE_HANDLING,
                      collator.ignorePunctuation() ? UCOL_SHIFTED : UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(icu);
        return nullptr;
    }
    return icu;
}

int FinderCompare(const QCollator& collator, const QString& a, const QString& b) {
    const int r = sign(collator.compare(a, b));
    return r != 0 ? r : sign(a.compare(b));
}

int FinderCompare(const QString& a, const QString& b) {
    return FinderCompare(finderCollator(), a, b);
}

int AscendingString(const QString& a, const QString& b) {
    return FinderCompare(a, b);
}
int DescendingString(const QString& a, const QString& b) {
    return -FinderCompare(a, b);
}

int AscendingFolderItemName(const QString& a, const QString& b) {
    return compareFolderItems(finderCollator(), a, b, false);
}
int DescendingFolderItemName(const QString& a, const QString& b) {
    return compareFolderItems(finderCollator(), a, b, true);
}

void Ascending(QStringList& texts) {
    sortTexts(texts, false);
}
void Descending(QStringList& texts) {
    sortTexts(texts, true);
}
void AscendingFolderItems(QStringList& filePaths) {
    sortFolderItems(filePaths, false);
}
void DescendingFolderItems(QStringList& filePaths) {
    sortFolderItems(filePaths, true);
}

} // namespace SortArray
