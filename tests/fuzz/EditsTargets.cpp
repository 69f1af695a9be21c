// The document's text buffer under a run of edits of every kind, each checked against a plain
// string: the buffer keeps state from edit to edit (chunks written in place, counts updated rather
// than made anew, kept texts put back), which single edits on a fresh buffer never reach.
#include "FuzzTargets.h"

#include "editor/TextBuffer.h"
#include "text/TextEdits.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

namespace FuzzTargets {

namespace {

// The input read a byte at a time; 0 once it is used up.
class Bytes {
public:
    explicit Bytes(QByteArrayView data) : data_(data) {}
    bool left() const { return at_ < data_.size(); }
    int next() { return at_ < data_.size() ? quint8(data_[at_++]) : 0; }
    // A number below `bound` (at least 1) from two bytes.
    qsizetype below(qsizetype bound) { return ((next() << 8) | next()) % std::max<qsizetype>(bound, 1); }

private:
    QByteArrayView data_;
    qsizetype at_ = 0;
};

// Units that make and part lines: LF, CR (alone and before LF), the two separators, and both halves
// of a pair, apart and together. A text made without CR leaves chunks that cannot hold CR LF until
// an edit puts a CR in them.
const char16_t kUnits[] = {u'a',   u'b',   u'\n', u'\r',  u'\r',  u'\n',
                           0x2028, 0x2029, u'あ', 0xD83D, 0xDE00, u' '};

QString unitsFrom(Bytes& in, qsizetype size, bool withCR = true) {
    QString text;
    text.reserve(size);
    quint32 state = quint32(in.next()) * 2654435761u + 1;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        const char16_t unit = kUnits[(state >> 16) % std::size(kUnits)];
        if (unit != u'\r' || withCR) text += QChar(unit);
    }
    return text;
}

// The starts of the lines of a text as the buffer takes them.
std::vector<qsizetype> lineStarts(const QString& text) {
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            starts.push_back(i + 2);
            ++i;
        } else if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029) {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

// What differs between the buffer and the text it must hold; empty when nothing does.
QString differences(const TextBuffer& buffer, const QString& text) {
    if (buffer.length() != text.size())
        return QStringLiteral("length %1, expected %2").arg(buffer.length()).arg(text.size());
    if (buffer.text() != text) return QStringLiteral("the text differs");
    QString pieces;
    buffer.forEachPiece([&](QStringView piece) {
        pieces += piece;
        return true;
    });
    if (pieces != text) return QStringLiteral("the pieces differ from the text");
    const std::vector<qsizetype> starts = lineStarts(text);
    if (buffer.lineCount() != qsizetype(starts.size()))
        return QStringLiteral("%1 lines, expected %2").arg(buffer.lineCount()).arg(starts.size());
    TextBuffer::LineWalker walker = buffer.walkLines(0);
    for (qsizetype line = 0; line < qsizetype(starts.size()); ++line) {
        const qsizetype start = starts[std::size_t(line)];
        const qsizetype next = line + 1 < qsizetype(starts.size()) ? starts[std::size_t(line + 1)] : -1;
        const int breakLength = next < 0 ? 0
                                : (text[next - 1] == u'\n' && next - 2 >= start && text[next - 2] == u'\r')
                                    ? 2
                                    : 1;
        const qsizetype end = next < 0 ? text.size() : next - breakLength;
        qsizetype walkedStart = -1, walkedEnd = -1;
        if (!walker.next(walkedStart, walkedEnd) || walkedStart != start || walkedEnd != end)
            return QStringLiteral("walking: line %1 differs").arg(line);
        // Looked up, every line near the text's ends and one in five between: each lookup goes
        // through the counts over the chunks, which a wrong count spoils for many lines at once.
        if (line < 8 || line + 8 > qsizetype(starts.size()) || line % 5 == 0) {
            if (buffer.lineStart(line) != start || buffer.lineEnd(line) != end ||
                buffer.lineBreakLength(line) != breakLength)
                return QStringLiteral("line %1 differs").arg(line);
            if (buffer.lineOf(start) != line || buffer.lineOf(end) != line)
                return QStringLiteral("the ends of line %1 are not on it").arg(line);
        }
    }
    qsizetype extraStart = 0, extraEnd = 0;
    if (walker.next(extraStart, extraEnd)) return QStringLiteral("walking gave a line too many");
    return {};
}

// Edits in order over a text of `size` units, and the text they make.
struct Batch {
    TextEdits edits;
    QString result;
};

Batch batchFrom(Bytes& in, const QString& text) {
    Batch batch;
    const int count = 1 + in.next() % 24;
    const bool wide = in.next() % 4 == 0;
    qsizetype at = 0, kept = 0;
    for (int k = 0; k < count && at <= text.size(); ++k) {
        at += in.below(wide ? text.size() / count + 1 : 64);
        if (at > text.size()) break;
        const int kind = in.next();
        const qsizetype length =
            std::min(text.size() - at, kind % 8 == 0 ? in.below(5000) : qsizetype(kind % 4));
        const qsizetype size = kind % 5 == 0 ? in.below(3000) : kind % 3 == 1 ? length : qsizetype(kind % 4);
        const QString replacement = unitsFrom(in, size);
        if (!batch.edits.add(at, length, replacement)) break;
        batch.result += QStringView(text).mid(kept, at - kept);
        batch.result += replacement;
        kept = at + length;
        at += length + 1;
    }
    batch.result += QStringView(text).mid(kept);
    return batch;
}

} // namespace

QString textEdits(QByteArrayView data) {
    Bytes in(data);
    const qsizetype size = in.below(4 * TextBuffer::kMaxChunk);
    // The loaded text is the buffer's alone, or shared with its caller as an opened text is.
    const int mode = in.next();
    const bool shared = mode % 2 == 0;
    QString expected = unitsFrom(in, size, mode % 3 != 0);
    TextBuffer buffer;
    {
        QString loaded(expected.constData(), expected.size());
        buffer.setText(loaded);
        if (shared) expected = loaded;
    }
    if (QString broke = differences(buffer, expected); !broke.isEmpty())
        return QStringLiteral("loaded: ") + broke;
    for (int step = 0; step < 32 && in.left(); ++step) {
        const int kind = in.next() % 5;
        QString what;
        if (kind <= 1) {
            // Edits all at once, undone and made again as Undo and Redo do, or not.
            Batch batch = batchFrom(in, expected);
            const bool whole = in.next() % 4 == 0;
            const QString before(expected.constData(), expected.size());
            if (!buffer.apply(batch.edits, nullptr, nullptr, whole ? &batch.result : nullptr))
                return QStringLiteral("step %1: edits refused").arg(step);
            expected = QString(batch.result.constData(), batch.result.size());
            what = QStringLiteral("edits");
            if (kind == 1) {
                if (QString broke = differences(buffer, expected); !broke.isEmpty())
                    return QStringLiteral("step %1, edits: ").arg(step) + broke;
                if (!buffer.apply(batch.edits)) return QStringLiteral("step %1: undo refused").arg(step);
                if (QString broke = differences(buffer, before); !broke.isEmpty())
                    return QStringLiteral("step %1, undo: ").arg(step) + broke;
                if (!buffer.apply(batch.edits)) return QStringLiteral("step %1: redo refused").arg(step);
                what = QStringLiteral("redo");
            }
        } else if (kind == 2) {
            const qsizetype start = in.below(expected.size() + 1);
            const qsizetype length = in.below(expected.size() - start + 1);
            const QString text = unitsFrom(in, in.next() % 8 == 0 ? in.below(9000) : in.next() % 5);
            if (!buffer.replace(start, length, text))
                return QStringLiteral("step %1: replace refused").arg(step);
            expected.replace(start, length, text);
            what = QStringLiteral("replace");
        } else if (kind == 3) {
            // What an edit removes kept, and put back as its undo does.
            const qsizetype start = in.below(expected.size() + 1);
            const qsizetype length = in.below(expected.size() - start + 1);
            const std::shared_ptr<KeptText> kept = buffer.keep(start, length);
            if (kept->text() != QStringView(expected).mid(start, length))
                return QStringLiteral("step %1: the kept text differs").arg(step);
            const QString text = unitsFrom(in, in.next() % 6);
            if (!buffer.replace(start, length, text))
                return QStringLiteral("step %1: replace refused").arg(step);
            if (!buffer.replace(start, text.size(), *kept))
                return QStringLiteral("step %1: put back refused").arg(step);
            what = QStringLiteral("kept and put back");
        } else {
            // The edits that make another text, as a changed file's reload finds them.
            Batch batch = batchFrom(in, expected);
            TextEdits difference = buffer.differenceTo(batch.result);
            if (!buffer.apply(difference)) return QStringLiteral("step %1: difference refused").arg(step);
            expected = batch.result;
            what = QStringLiteral("difference");
        }
        if (QString broke = differences(buffer, expected); !broke.isEmpty())
            return QStringLiteral("step %1, %2: ").arg(step).arg(what) + broke;
    }
    return {};
}

} // namespace FuzzTargets
