// Another program's bytes decoded one way for every route.
#include "clipboard/PastedText.h"

#include "fileio/Codecs.h"

#include <QByteArray>

#include <utility>
#include <vector>

namespace PastedText {

namespace {

bool within(uchar byte, uchar low, uchar high) {
    return byte >= low && byte <= high;
}

// UTF-8 that is not well formed: each well-formed sequence as its character, each maximal part of
// a sequence that cannot go on (a byte that starts none, at least) as one U+FFFD.
QString fromIllFormedUtf8(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size;) {
        const uchar lead = uchar(bytes[at]);
        if (lead < 0x80) {
            text += QChar(char16_t(lead));
            ++at;
            continue;
        }
        // How many bytes follow the lead, and the range of the first of them (the rest are
        // 80–BF): what rules out overlong forms, encoded surrogates and code points past U+10FFFF.
        int follow = 0;
        uchar low = 0x80, high = 0xBF;
        char32_t c = 0;
        if (within(lead, 0xC2, 0xDF)) {
            follow = 1;
            c = lead & 0x1F;
        } else if (within(lead, 0xE0, 0xEF)) {
            follow = 2;
            c = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (within(lead, 0xF0, 0xF4)) {
            follow = 3;
            c = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        qsizetype end = at + 1;
        for (int i = 0; i < follow && end < size; ++i, ++end) {
            const uchar next = uchar(bytes[end]);
            if (!within(next, i == 0 ? low : 0x80, i == 0 ? high : 0xBF)) break;
            c = (c << 6) | (next & 0x3F);
        }
        if (follow > 0 && end - at == follow + 1) {
            if (c > 0xFFFF) {
                text += QChar(QChar::highSurrogate(c));
                text += QChar(QChar::lowSurrogate(c));
            } else {
                text += QChar(char16_t(c));
            }
        } else {
            text += QChar::ReplacementCharacter;
        }
        at = end;
    }
    return text;
}

QString fromUtf8(QByteArrayView bytes) {
    // Well-formed UTF-8 (nearly every text) by the program's own decoder, straight into its place.
    if (std::optional<QString> decoded = Codecs::decodeUTF8(bytes)) return *std::move(decoded);
    return fromIllFormedUtf8(bytes);
}

// `text` with each C1 control a U+FFFD: a byte 80–9F is no text in any of COMPOUND_TEXT's sets or
// segments, though Xlib passes such a byte of a segment on as the control.
QString withoutC1(QString text) {
    for (QChar& unit : text)
        if (unit.unicode() >= 0x80 && unit.unicode() <= 0x9F) unit = QChar::ReplacementCharacter;
    return text;
}

// How many characters `text` holds (a surrogate pair is one).
qsizetype charactersIn(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate()) ++count;
    return count;
}

// COMPOUND_TEXT: ISO 2022 as the X conventions use it. GL starts as ASCII and GR as the right half
// of Latin-1; escape sequences designate other sets into them; a UTF-8 segment stands between
// ESC % G and ESC % @; an extended segment of another encoding (ESC % / and its length) is read
// whole by the reader; direction marks (CSI … ]) are no text. The characters of the sets are read
// by the reader, a stretch of them at a time; without a reader, those of the sets COMPOUND_TEXT
// starts with by the decoder itself.
class CompoundText {
public:
    CompoundText(QByteArrayView bytes, const CompoundTextReader& read) : bytes_(bytes), read_(read) {}

    QString text() {
        const qsizetype size = bytes_.size();
        for (qsizetype at = 0; at < size;) {
            const uchar byte = uchar(bytes_[at]);
            // A stretch for the reader is one run of bytes: it ends before any sequence.
            if (byte == 0x1B) {
                flush();
                at = escape(at);
            } else if (byte == 0x9B) {
                flush();
                at = controlSequence(at);
            } else if (byte == 0 || within(byte, 0x80, 0x9F)) {
                // A NUL stays itself (the reader would end its text there); no other C1 control
                // belongs in the text.
                put(byte == 0 ? QChar(u'\0') : QChar::ReplacementCharacter);
                ++at;
            } else if (byte < 0x20) {
                take(at, 1); // a control, which the reader passes on as itself
                ++at;
            } else {
                at = character(at);
            }
        }
        flush();
        return std::move(text_);
    }

private:
    // A set designated into GL or GR: the escape sequence that designates it as the reader knows
    // it (none for the set each starts with), how many bytes each of its characters takes, whether
    // it is a set of 96 × 96 (which no reader knows: each of its characters is U+FFFD), and whether
    // it is one of the sets COMPOUND_TEXT starts with (ASCII, Latin-1's right half), which the
    // decoder reads itself when it has no reader.
    struct Designated {
        QByteArray escape;
        int width = 1;
        bool ninetySix = false;
        bool own = true;
    };

    // One character of the set of GL or GR at `at`, or a byte of none; where the next begins.
    qsizetype character(qsizetype at) {
        const uchar byte = uchar(bytes_[at]);
        const bool right = byte >= 0xA0;
        const Designated& set = right ? gr_ : gl_;
        if (set.width == 1) {
            take(at, 1);
            return at + 1;
        }
        // A set of 94 × 94: SPACE and DELETE stay single bytes in GL; A0 and FF are none of its
        // bytes in GR (a set of 96 × 96 has them), and a byte without its second is no character.
        if (!right && (byte == 0x20 || byte == 0x7F)) {
            put(QChar(char16_t(byte)));
            return at + 1;
        }
        const uchar low = right ? (set.ninetySix ? 0xA0 : 0xA1) : 0x21;
        const uchar high = right ? (set.ninetySix ? 0xFF : 0xFE) : 0x7E;
        if (within(byte, low, high) && at + 1 < bytes_.size() && within(uchar(bytes_[at + 1]), low, high)) {
            if (set.ninetySix)
                put(QChar::ReplacementCharacter);
            else
                take(at, 2);
            return at + 2;
        }
        put(QChar::ReplacementCharacter);
        return at + 1;
    }

    // The escape sequence at `at` (ESC, intermediate bytes 20–2F, a final byte 30–7E); where the
    // text goes on after it. An ESC that starts no whole sequence is one U+FFFD, and what follows
    // it is read as text.
    qsizetype escape(qsizetype at) {
        const qsizetype size = bytes_.size();
        qsizetype end = at + 1;
        while (end < size && within(uchar(bytes_[end]), 0x20, 0x2F))
            ++end;
        if (end >= size || !within(uchar(bytes_[end]), 0x30, 0x7E) || end == at + 1) {
            put(QChar::ReplacementCharacter);
            return at + 1;
        }
        const QByteArrayView intermediates = bytes_.sliced(at + 1, end - at - 1);
        const char final = bytes_[end];
        const qsizetype after = end + 1;
        if (intermediates == "%") {
            if (final == 'G') { // UTF-8 up to ESC % @ (or the end)
                const qsizetype stop = bytes_.indexOf(QByteArrayView("\x1b%@"), after);
                const qsizetype segmentEnd = stop < 0 ? size : stop;
                text_ += fromUtf8(bytes_.sliced(after, segmentEnd - after));
                return stop < 0 ? size : stop + 3;
            }
            if (final == '@') return after; // back to ISO 2022, where the text already is
        } else if (intermediates == "%/" && within(uchar(final), '0', '4')) {
            return extendedSegment(at, after);
        } else if (const int side = sideOf(intermediates, final); side != 0) {
            Designated set;
            // ESC $ F, the old form of ESC $ ( F (JIS X 0208 among them, which Emacs reads so),
            // as Xlib knows it.
            set.escape = intermediates == "$" ? QByteArray("\x1b$(") + final
                                              : bytes_.sliced(at, after - at).toByteArray();
            set.width = intermediates.startsWith('$') ? 2 : 1;
            set.ninetySix = intermediates == "$-";
            set.own = set.escape == (side < 0 ? "\x1b(B" : "\x1b-A");
            (side < 0 ? gl_ : gr_) = std::move(set);
            return after;
        }
        put(QChar::ReplacementCharacter); // a sequence that designates nothing COMPOUND_TEXT knows
        return after;
    }

    // Where an escape sequence designates a set: GL (-1) for "(" , "$(" and "$" (the old form of
    // JIS X 0208, GB 2312 and JIS C 6226), GR (1) for ")", "-", "$)" and "$-" (a set of 96 × 96),
    // none (0) else.
    static int sideOf(QByteArrayView intermediates, char final) {
        if (intermediates == "(" || intermediates == "$(") return -1;
        if (intermediates == "$" && within(uchar(final), '@', 'B')) return -1;
        if (intermediates == ")" || intermediates == "-" || intermediates == "$)" || intermediates == "$-")
            return 1;
        return 0;
    }

    // An extended segment: ESC % / F, two bytes of its length, then as many bytes (the encoding's
    // name, STX, its text), read whole by the reader; one U+FFFD when it cannot be read, is cut
    // off, or holds no name and STX (Xlib gives a segment too short for them back as its own
    // bytes).
    qsizetype extendedSegment(qsizetype at, qsizetype after) {
        const qsizetype size = bytes_.size();
        qsizetype end = size;
        if (after + 2 <= size && uchar(bytes_[after]) >= 0x80 && uchar(bytes_[after + 1]) >= 0x80) {
            const qsizetype length =
                (qsizetype(uchar(bytes_[after]) & 0x7F) << 7) | (uchar(bytes_[after + 1]) & 0x7F);
            if (after + 2 + length <= size) {
                end = after + 2 + length;
                const bool named = bytes_.sliced(after + 2, length).indexOf('\x02') > 0;
                if (read_ && named) {
                    const QByteArrayView segment = bytes_.sliced(at, end - at);
                    const std::optional<QString> text = read_(segment);
                    if (text && !text->isEmpty() && text->size() <= segment.size()) {
                        text_ += withoutC1(*text);
                        return end;
                    }
                }
            }
        }
        put(QChar::ReplacementCharacter);
        return end;
    }

    // A control sequence (CSI, parameter bytes 30–3F, intermediate bytes 20–2F, a final byte
    // 40–7E): the direction marks, which are no text. A CSI that starts none is one U+FFFD.
    qsizetype controlSequence(qsizetype at) {
        const qsizetype size = bytes_.size();
        qsizetype end = at + 1;
        while (end < size && within(uchar(bytes_[end]), 0x30, 0x3F))
            ++end;
        while (end < size && within(uchar(bytes_[end]), 0x20, 0x2F))
            ++end;
        if (end < size && within(uchar(bytes_[end]), 0x40, 0x7E)) return end + 1;
        put(QChar::ReplacementCharacter);
        return at + 1;
    }

    // The character (or control) of `width` bytes at `at` joins the stretch the reader reads next.
    // Without a reader it is read here: a control, SPACE and DELETE as themselves, a character of
    // a set COMPOUND_TEXT starts with as its byte in Latin-1; any other is U+FFFD.
    void take(qsizetype at, int width) {
        if (!read_) {
            const uchar byte = uchar(bytes_[at]);
            const bool own = width == 1 && (byte <= 0x20 || byte == 0x7F || (byte >= 0xA0 ? gr_ : gl_).own);
            text_ += own ? QChar(char16_t(byte)) : QChar::ReplacementCharacter;
            return;
        }
        if (starts_.empty()) start_ = at;
        starts_.push_back(at - start_);
        end_ = at + width;
        // A stretch of a bounded size: the reader's own copy stays small, and so does a search for
        // a character it cannot read.
        if (end_ - start_ >= kStretchBytes) flush();
    }

    // Text that needs no reader, after the stretch before it.
    void put(QChar c) {
        flush();
        text_ += c;
    }

    // The stretch taken so far, read.
    void flush() {
        if (starts_.empty()) return;
        readCharacters(bytes_.sliced(start_, end_ - start_), 0, qsizetype(starts_.size()));
        starts_.clear();
    }

    // Characters `first` to `last` (not included) of `stretch`: read at once when the reader reads
    // them all, one to a character; else each half alone, down to a single character, which is
    // U+FFFD when the reader cannot read it.
    void readCharacters(QByteArrayView stretch, qsizetype first, qsizetype last) {
        const qsizetype from = starts_[first];
        const qsizetype to = last < qsizetype(starts_.size()) ? starts_[last] : stretch.size();
        // The designations of the halves it uses alone: a set the reader does not know in one half
        // leaves the other readable.
        const QByteArrayView characters = stretch.sliced(from, to - from);
        bool left = false, right = false;
        for (const char byte : characters) {
            left = left || within(uchar(byte), 0x20, 0x7F);
            right = right || uchar(byte) >= 0xA0;
        }
        QByteArray piece;
        if (left) piece += gl_.escape;
        if (right) piece += gr_.escape;
        piece += characters;
        const std::optional<QString> text = read_(piece);
        const bool single = last - first == 1;
        if (text && text->size() <= to - from &&
            (charactersIn(*text) == last - first || (single && !text->isEmpty()))) {
            text_ += withoutC1(*text);
            return;
        }
        if (single) {
            text_ += QChar::ReplacementCharacter;
            return;
        }
        const qsizetype middle = first + (last - first) / 2;
        readCharacters(stretch, first, middle);
        readCharacters(stretch, middle, last);
    }

    static constexpr qsizetype kStretchBytes = 1 << 16;

    const QByteArrayView bytes_;
    const CompoundTextReader& read_;
    QString text_;
    Designated gl_, gr_;
    // The stretch taken: where it starts in the bytes, where each of its characters starts in it,
    // and where it ends.
    qsizetype start_ = 0, end_ = 0;
    std::vector<qsizetype> starts_;
};

} // namespace

QString decode(QByteArrayView bytes, XTextForm::Form form, const CompoundTextReader& read) {
    switch (form) {
    case XTextForm::Form::Latin1:
        return QString::fromLatin1(bytes);
    case XTextForm::Form::CompoundText:
        return CompoundText(bytes, read).text();
    case XTextForm::Form::Utf8:
        break;
    }
    return fromUtf8(bytes);
}

QString asOneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') continue; // CR LF: one break
        const bool lineBreak = c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
        line += lineBreak ? QChar(u' ') : QChar(c);
    }
    return line;
}

} // namespace PastedText
