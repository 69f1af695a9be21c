// Finder order through QCollator: one collator per sort, exact content as the final tie-break.
#include "text/SortArray.h"

#include <QLocale>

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
