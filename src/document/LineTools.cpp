// Rows of a selection, line-break rewriting, sorting, reversing and the decomposing delete.
#include "document/LineTools.h"

#include "text/SortArray.h"

#include <algorithm>
#include <cstring>

namespace LineTools {
namespace {

// The selection replaced by `text`, which is left selected (an empty text leaves the insertion
// point where the selection started).
Rewrite replaceSelection(Range selection, QString text, bool breakUndoCoalescing) {
    Rewrite r;
    r.apply = true;
    r.replaced = selection;
    r.selection = {selection.start, text.size()};
    r.text = std::move(text);
    r.breakUndoCoalescing = breakUndoCoalescing;
    r.ofSelection = true;
    return r;
}

} // namespace

Range clampSelection(QStringView document, Range selection) {
    const qsizetype size = document.size();
    if (selection.length > size) return {0, size};
    const qsizetype start = std::clamp<qsizetype>(selection.start, 0, size);
    const qsizetype length = std::clamp<qsizetype>(selection.length, 0, size - start);
    return {start, length};
}

QString toLF(QString text) {
    if (!QStringView(text).contains(u'\r')) return text;
    // The text only gets shorter, so it is rewritten in its own buffer (detached first when shared).
    text.truncate(toLFInPlace(reinterpret_cast<char16_t*>(text.data()), text.size()));
    return text;
}

qsizetype toLFInPlace(char16_t* d, qsizetype n) {
    qsizetype cr = QStringView(d, n).indexOf(u'\r');
    if (cr < 0) return n;
    qsizetype written = cr;
    while (cr >= 0) {
        d[written++] = u'\n';
        const qsizetype from = cr + 1 < n && d[cr + 1] == u'\n' ? cr + 2 : cr + 1;
        cr = QStringView(d + from, n - from).indexOf(u'\r');
        const qsizetype length = cr < 0 ? n - from : cr;
        std::memmove(d + written, d + from, std::size_t(length) * sizeof(char16_t));
        written += length;
        if (cr >= 0) cr += from;
    }
    return written;
}

QString toLF(QStringView text) {
    return toLF(text.toString());
}

QString removeLineBreaks(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c != u'\r' && c != u'\n') out += c;
    return out;
}

QStringList splitRows(QStringView text) {
    return toLF(text).split(u'\n');
}

Rewrite RemoveLineBreaks(QStringView document, Range selection) {
    const Range sel = clampSelection(document, selection);
    if (sel.length == 0) return {};
    return replaceSelection(sel, removeLineBreaks(document.mid(sel.start, sel.length)), true);
}

void LineBreaksToLF::add(QStringView piece) {
    if (piece.isEmpty()) return;
    // A CR LF loses its CR; a CR alone becomes an LF.
    const auto edit = [this](qsizetype cr, QChar next) {
        edits_.add(cr, 1, next == u'\n' ? QStringView() : QStringView(u"\n"));
    };
    if (endsWithCR_) edit(at_ - 1, piece.front());
    endsWithCR_ = false;
    for (qsizetype cr = piece.indexOf(u'\r'); cr >= 0; cr = piece.indexOf(u'\r', cr + 1)) {
        if (cr + 1 == piece.size()) {
            endsWithCR_ = true; // the next piece tells
            break;
        }
        edit(at_ + cr, piece[cr + 1]);
    }
    at_ += piece.size();
}

TextEdits LineBreaksToLF::finish() {
    if (endsWithCR_) edits_.add(at_ - 1, 1, u"\n");
    endsWithCR_ = false;
    return std::move(edits_);
}

Rewrite SortSelectedRows(QStringView document, Range selection, bool ascending) {
    const Range sel = clampSelection(document, selection);
    if (sel.length == 0) return {};
    const QStringView selected = document.mid(sel.start, sel.length);
    QStringList rows = splitRows(selected);
    if (ascending)
        SortArray::Ascending(rows);
    else
        SortArray::Descending(rows);
    QString joined = rows.join(u'\n');
    if (joined == selected) return {};
    return replaceSelection(sel, std::move(joined), true);
}

Rewrite ReverseSelectedRows(QStringView document, Range selection) {
    const Range sel = clampSelection(document, selection);
    QStringList rows = splitRows(document.mid(sel.start, sel.length));
    if (rows.size() < 2) return {};
    std::reverse(rows.begin(), rows.end());
    return replaceSelection(sel, rows.join(u'\n'), false);
}

Rewrite DeleteSpecial(QStringView document, Range selection) {
    const Range sel = clampSelection(document, selection);
    if (sel.length > 0) return replaceSelection(sel, QString(), false);
    const qsizetype end = sel.start;
    if (end == 0) return {};
    qsizetype begin = end - 1;
    const bool crlf = begin > 0 && document[begin] == u'\n' && document[begin - 1] == u'\r';
    const bool pair = begin > 0 && document[begin].isLowSurrogate() && document[begin - 1].isHighSurrogate();
    if (crlf || pair) --begin;
    QString rest;
    if (!crlf) {
        const QList<uint> parts =
            document.mid(begin, end - begin).toString().normalized(QString::NormalizationForm_D).toUcs4();
        if (parts.size() > 1) {
            // Drop the last part of the decomposition and compose what is left again, so that a
            // precomposed character stays precomposed (ǘ becomes ü, 한 becomes 하).
            rest = QString::fromUcs4(reinterpret_cast<const char32_t*>(parts.constData()), parts.size() - 1)
                       .normalized(QString::NormalizationForm_C);
        }
    }
    Rewrite r;
    r.apply = true;
    r.replaced = {begin, end - begin};
    r.text = rest;
    r.selection = {begin + rest.size(), 0};
    return r;
}

} // namespace LineTools
