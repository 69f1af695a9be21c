// The checkup run without its panel: every enabled item's hits in one text, the composite pass's
// new text, and the hits kept compactly so that a million of them cost a few megabytes.
#pragma once

#include "checkup/Checkup.h"
#include "text/PcreRegex.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <atomic>
#include <optional>
#include <vector>

namespace Checkup {

// One hit as the results list shows it.
struct MatchClass {
    qint64 StartUTF16 = 0; // UTF-16 units of the text before the hit
    qint64 LenUTF16 = 0;   // UTF-16 units of the hit
    QString CodePoint;     // of the hit's first character; empty for an empty hit
    QString MatchText;     // the matched text
    QString CheckupName;   // the Name of the item that found it, not its display name
    friend bool operator==(const MatchClass&, const MatchClass&) = default;
};

// The hits of one item in text order. Each hit is a start, a length and a place in one shared
// buffer of matched texts; the item's name is held once for all of them.
class HitList {
public:
    HitList() = default;
    explicit HitList(QString name) : name_(std::move(name)) {}

    qsizetype size() const { return qsizetype(hits_.size()); }
    bool isEmpty() const { return hits_.empty(); }
    const QString& name() const { return name_; }

    qint64 startUTF16(qsizetype i) const { return hits_[size_t(i)].start; }
    qint64 lenUTF16(qsizetype i) const { return hits_[size_t(i)].length; }
    QStringView matchText(qsizetype i) const {
        const Hit& hit = hits_[size_t(i)];
        return QStringView(texts_).mid(hit.text, hit.length);
    }
    // The first code point of the hit as a number (for sorting); -1 for an empty hit.
    qint32 codePointValue(qsizetype i) const;
    // As the results list shows it: uppercase hex of at least four digits; empty for an empty hit.
    QString codePoint(qsizetype i) const;
    MatchClass at(qsizetype i) const;

    // Appends a hit whose text is text[start, start + length).
    void append(const QString& text, qint64 start, qint64 length);

private:
    struct Hit {
        qint64 start;
        qint64 text; // where its text begins in texts_
        qint32 length;
    };
    QString name_;
    std::vector<Hit> hits_;
    QString texts_;
};

// Where every item's search begins: after a U+FEFF first in the text, the byte-order mark that a
// UTF-8 file's text keeps, which is no hit of any item whatever its pattern (look-behind still
// sees it).
qsizetype firstSearchedPosition(QStringView text);

// Every hit of pattern in subject, in text order, without overlaps, each search beginning where
// the previous hit ended; after an empty hit the search moves one code point on (a CR LF is two),
// and an empty hit at the end ends it. Always caseless and multiline, CR, LF and CRLF as line
// ends. An empty text or pattern gives no hits. A pattern that does not compile, or a search that
// reaches the engine's limits or its time budget, gives no hits and puts "RegEx Error: ", LF and
// the engine's message into error. Once `stop` is raised (from any thread) the search ends at its
// next run of the engine, with an error; its hits are then of no use.
HitList RegExMBS_Checkup(const PcreSubject& subject, const QString& pattern, const QString& name,
                         QString& error, const std::atomic<bool>* stop = nullptr);

// What the run found for one item: nothing when the item is off.
struct ItemResult {
    std::optional<HitList> hits; // empty: the item did not run
    QString error;               // the failure to show for it, or empty
};

// The run over one text: entry i for items[i]; only items whose Use is "1" run, each compiled
// afresh, all over one subject. The items are searched side by side on the processor's cores; the
// call returns when all are done, with what one search after the other would give. Meanwhile the
// calling thread keeps the program's windows painted; when the user cancels the long work it runs
// in, every search stops and LongWork::Cancelled is thrown once they all have.
QList<ItemResult> CheckupStart(const QString& text, const QList<CheckupClass>& items);

// The composite pass: the text the document is to get, or nothing when it is to stay as it is
// (already composed, or a composition that came back empty, which must never erase a document).
std::optional<QString> ConpositeALL(const QString& text);

} // namespace Checkup
