// Reading and writing the stock file, and the stock window's list as items.
#include "find/Stock.h"
#include "controls/RowListColumns.h"
#include "formatting/FormattingXml.h"
#include "shared/AppSupport.h"
#include "shared/DataFile.h"
#include "shared/ResourcesFolder.h"
#include "shared/UnreadableFile.h"

#include <QFile>

namespace Stock {

QList<Formatting::RowClass> ALL;

namespace {

namespace C = RowListColumns;
using Formatting::RowClass;

// A file with a different root would still read; the writer names it the way the format does.
const QString kRootName = QStringLiteral("stock");

} // namespace

QString getStocktFile() {
    return Other::userDataFile(QStringLiteral("Stock.xml"));
}

QString getDefaultStocktFile() {
    return Bundle::resourcePath(QStringLiteral("DefaultStock.xml"));
}

void ReadStockFile(Other::AlertSink& sink) {
    ALL.clear();
    const XmlDocument doc = DataFile::readUserOrDefault(sink, getStocktFile(), getDefaultStocktFile()).doc;
    if (doc.isNull()) return;
    for (const XmlElement& element : doc.documentElement().children)
        ALL.append(Formatting::rowFromElement(element));
}

QStringList cellsOfItem(const RowClass& item) {
    return {item.name, item.kind, item.name, item.find, item.replace, item.caseless, item.note, item.use};
}

QList<RowClass> itemsOfList(const QList<QStringList>& rows) {
    QList<RowClass> items;
    for (const QStringList& cells : rows) {
        const auto cell = [&cells](int column) { return cells.value(column); };
        if (cell(C::Kind).isEmpty()) continue;
        RowClass item;
        item.kind = cell(C::Kind);
        item.name = cell(C::Name);
        item.find = cell(C::Find);
        item.replace = cell(C::Replace);
        item.caseless = cell(C::Caseless);
        item.note = cell(C::Note);
        item.use = cell(C::Use);
        items.append(item);
    }
    return items;
}

bool isSameStockList(const QList<QStringList>& rows) {
    const QList<RowClass> items = itemsOfList(rows);
    if (items.size() != ALL.size()) return false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const RowClass& a = items[i];
        const RowClass& b = ALL[i];
        // A kind is a key and keys ignore letter case; in the texts the user typed, a change of
        // letter case is a change worth saving.
        if (a.kind.compare(b.kind, Qt::CaseInsensitive) != 0 || a.name != b.name || a.find != b.find ||
            a.replace != b.replace || a.caseless != b.caseless || a.note != b.note || a.use != b.use)
            return false;
    }
    return true;
}

bool saveStockList(Other::AlertSink& sink, const QList<QStringList>& rows) {
    ALL = itemsOfList(rows);
    const QString path = getStocktFile();
    if (ALL.isEmpty()) {
        // An unreadable file is kept aside rather than deleted; the deletion itself may fail
        // silently: the next launch then still reads the old file.
        if (!path.isEmpty() && Other::setAsideUnreadableFile(path) == 0) QFile::remove(path);
        return true;
    }
    XmlElement root(kRootName, {}, false, {});
    for (const RowClass& item : std::as_const(ALL))
        root.children.append(Formatting::rowToElement(item));
    QString error;
    const XmlDocument doc = XmlDocument::fromElement(root, &error);
    if (doc.isNull()) {
        DataFile::reportXmlError(sink, error, path);
        return false;
    }
    const int code = DataFile::write(path, doc.toBytes());
    if (code != 0) DataFile::reportSaveError(sink, code, path);
    return code == 0;
}

} // namespace Stock
