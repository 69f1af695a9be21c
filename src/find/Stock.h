// The stock of saved find/replace items: the list in memory, its file Stock.xml (with the shipped
// DefaultStock.xml in its place while the user has none), and the comparison and saving of the
// stock window's list.
#pragma once

#include "formatting/Formatting.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Other {
class AlertSink;
}

namespace Stock {

// Every item in file order; empty until the launch reads the file. Replaced as a whole by
// ReadStockFile and by saveStockList, always with new items.
extern QList<Formatting::RowClass> ALL;

// The user's Stock.xml in the application support folder (the folders are made when missing, the
// file is neither made nor tested); empty when there is no such folder.
QString getStocktFile();
// DefaultStock.xml in the Resources folder; its existence is not tested.
QString getDefaultStocktFile();

// Empties ALL and loads it from the user's file, else from the shipped default. A file of zero
// bytes is the empty stock (the default is not taken then); a file that does not read shows
// "XML error: " (through `sink`) and leaves the stock empty. Every element child of the root is an
// item, whatever its name. Nothing is written: the user's file is made by the first save.
void ReadStockFile(Other::AlertSink& sink);

// The cells of a stock list's row for an item: the caption (its name) and cells 1 to 7.
QStringList cellsOfItem(const Formatting::RowClass& item);
// The items a stock list holds: its rows with a non-empty kind cell, in order, from cells 1 to 7.
// A row without a kind (one just added and never edited) is no item.
QList<Formatting::RowClass> itemsOfList(const QList<QStringList>& rows);

// Whether the list holds the same items as ALL: the kinds compared ignoring letter case, every
// other field exactly; captions are not compared.
bool isSameStockList(const QList<QStringList>& rows);

// Replaces ALL with the list's items, then writes them to the user's file, or deletes the file
// when there are none so that the next launch takes the default again (a failed deletion is not
// reported). ALL is rebuilt before the file is touched, so after a failed write the list and the
// stock still agree. Returns false after the "XML error: " or "Save error: " message, shown
// through `sink`.
bool saveStockList(Other::AlertSink& sink, const QList<QStringList>& rows);

} // namespace Stock
