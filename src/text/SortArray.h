// Ordering texts and files the way the Finder orders file names.
#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

struct UCollator;

namespace SortArray {

// The collator of the Finder's order in the current locale: numbers by value ("Item 2" before
// "Item 10"), letter case ignored. Make one per sort and pass it to FinderCompare.
QCollator finderCollator();
// The ICU collator that compares as `collator` (one finderCollator made) does, opened with the
// settings QCollator gives its own, for what QCollator does not offer: sort keys made a part at a
// time. Null in the C locale (where QCollator compares without ICU) and where ICU cannot make it;
// the caller closes it with ucol_close.
UCollator* openIcuCollator(const QCollator& collator);

// -1, 0 or 1: a against b in the Finder's order; texts the collator finds equal are ordered by
// their exact UTF-16 content, so 0 means identical texts and the order is total.
int FinderCompare(const QCollator& collator, const QString& a, const QString& b);
// The same with a collator of its own (costly inside a sort: prefer the overload above).
int FinderCompare(const QString& a, const QString& b);

int AscendingString(const QString& a, const QString& b);  // FinderCompare(a, b)
int DescendingString(const QString& a, const QString& b); // -FinderCompare(a, b)
// File references are absolute paths, compared by file name (then by the whole path); an empty
// reference (no file) sorts after every file, and two empty ones are equal.
int AscendingFolderItemName(const QString& a, const QString& b);
int DescendingFolderItemName(const QString& a, const QString& b);

// In-place sorts. An empty text sorts first in ascending order; empty file references go last in
// both directions.
void Ascending(QStringList& texts);
void Descending(QStringList& texts);
void AscendingFolderItems(QStringList& filePaths);
void DescendingFolderItems(QStringList& filePaths);

} // namespace SortArray
