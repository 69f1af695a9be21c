// The piece-by-piece encoder of a save: seams carried over, line breaks converted run by run, each
// run encoded straight into the one buffer of bytes with its loss check.
#include "document/PieceEncoder.h"

#include "fileio/Codecs.h"
#include "fileio/DoubleByteCodec.h"
#include "shared/AtomicWrite.h"
#include "shared/EncodingTables.h"
#include "text/HugePages.h"
#include "text/LongWork.h"
#include "text/ParallelParts.h"

#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <vector>

namespace SaveDocument {

TextPieces piecesOf(const QString& text) {
    return {text.size(), [&text](const std::function<bool(QStringView)>& piece) {
                if (!text.isEmpty()) piece(text);
            }};
}

namespace {

bool convertsBreaks(LineBreakID lineBreaksID) {
    return lineBreaksID == LineBreakID::LF || lineBreaksID == LineBreakID::CRLF ||
           lineBreaksID == LineBreakID::CR;
}

// Long pieces are encoded a slice at a time, so that a writer's buffer stays small.
constexpr qsizetype kSliceUnits = 64 * 1024;
// A writer gets the bytes once this many are ready.
constexpr qsizetype kFlushBytes = 1024 * 1024;
// A check of a text this long is shared among the cores where it can be.
constexpr qsizetype kParallelUnits = 4 * 1024 * 1024;

using EncodingSetting::EncodingForm;

} // namespace

PieceEncoder::PieceEncoder(EncodingID encodingID, LineBreakID lineBreaksID, qsizetype length, Writer write,
                           Role role, char* room, qsizetype roomSize)
    : encodingID_(encodingID), lineBreaksID_(lineBreaksID), write_(std::move(write)), role_(role) {
    // No writer for this code: writing nothing in its place would empty the file.
    const std::optional<EncodingForm> form = EncodingSetting::writtenForm(encodingID);
    failed_ = !form;
    if (form) {
        switch (*form) {
        case EncodingForm::UTF8:
            bytesPerUnit_ = 3;
            break;
        case EncodingForm::CP932:
            codec_ = &DoubleByteCodec::cp932();
            break;
        case EncodingForm::MacJapanese:
            codec_ = &DoubleByteCodec::macJapanese();
            break;
        case EncodingForm::ASCII:
            bytesPerUnit_ = 1;
            break;
        case EncodingForm::UTF16:
        case EncodingForm::UTF16LE:
        case EncodingForm::UTF16BE:
            break;
        }
    }
    // The most the bytes can take (CR LF for a lone break doubles its units); pages never written
    // are never given memory.
    if (write_ || role_ == Role::Check) {
        out_ = QByteArray(kFlushBytes * 2, Qt::Uninitialized);
        return;
    }
    const qsizetype units = lineBreaksID == LineBreakID::CRLF ? length * 2 : length;
    const qsizetype size = units * bytesPerUnit_ + 2;
    if (room && roomSize >= size) {
        room_ = room;
        roomSize_ = roomSize;
        return;
    }
    out_ = QByteArray(size, Qt::Uninitialized);
    Memory::adviseHugePages(out_.data(), std::size_t(out_.size()));
}

// The largest cut at or before the piece's end after which the text may be encoded on its own:
// not after a high surrogate, and no run of units that one code stands for may cross it (no unit
// that begins one within the last longestSequence() - 1 units, counting the carried units).
qsizetype PieceEncoder::safeCut(QStringView piece) const {
    const int reach = codec_ ? codec_->longestSequence() - 1 : 0;
    const auto unitBefore = [&](qsizetype cut, qsizetype back) -> int { // -1: before the text
        const qsizetype at = cut - back;
        if (at >= 0) return piece[at].unicode();
        const qsizetype inCarry = carry_.size() + at;
        return inCarry >= 0 ? carry_[inCarry].unicode() : -1;
    };
    for (qsizetype cut = piece.size(); cut > 0; --cut) {
        if (piece[cut - 1].isHighSurrogate()) continue;
        bool crossed = false;
        for (qsizetype back = 1; back <= reach && !crossed; ++back) {
            const int unit = unitBefore(cut, back);
            crossed = unit >= 0 && codec_->beginsSequence(char16_t(unit));
        }
        if (!crossed) return cut;
    }
    return 0;
}

bool PieceEncoder::add(QStringView piece) {
    for (qsizetype from = 0; from < piece.size(); from += kSliceUnits)
        if (!addSlice(piece.sliced(from, std::min(kSliceUnits, piece.size() - from)))) return false;
    return !failed_;
}

bool PieceEncoder::addSlice(QStringView piece) {
    if (failed_) return false;
    const qsizetype cut = safeCut(piece);
    if (cut == 0) {
        carry_ += piece;
        return true;
    }
    if (carry_.isEmpty()) {
        failed_ = !encodeRun(piece.first(cut));
    } else {
        carry_ += piece.first(cut);
        failed_ = !encodeRun(carry_);
        carry_.clear();
    }
    if (failed_ || (write_ && used_ >= kFlushBytes && !flush())) return false;
    carry_ += piece.sliced(cut);
    return true;
}

bool PieceEncoder::flush() {
    if (used_ > 0) writeError_ = write_(out_.constData(), used_);
    used_ = 0;
    failed_ = failed_ || writeError_ != 0;
    return !failed_;
}

std::optional<QByteArray> PieceEncoder::finish() {
    if (!failed_ && !carry_.isEmpty()) failed_ = !encodeRun(carry_);
    carry_.clear();
    if (write_ && !failed_) flush();
    if (failed_) return std::nullopt;
    if (room_) return QByteArray::fromRawData(room_, used_);
    out_.truncate(used_);
    return std::move(out_);
}

// The run with every line break (CR LF, CR, LF) in the asked form; a CR LF split between two runs
// is one break.
QStringView PieceEncoder::convertBreaks(QStringView run) {
    if (!convertsBreaks(lineBreaksID_)) return run;
    static constexpr char16_t kBreaks[] = {u'\r', u'\n'};
    const char16_t* breakText = lineBreaksID_ == LineBreakID::LF ? kBreaks + 1 : kBreaks;
    const qsizetype breakLength = lineBreaksID_ == LineBreakID::CRLF ? 2 : 1;
    // A run already in the asked form is encoded as it is.
    const bool takesLF = afterCR_ && run.front() == u'\n';
    if (!takesLF && ((lineBreaksID_ == LineBreakID::LF && !run.contains(u'\r')) ||
                     (lineBreaksID_ == LineBreakID::CR && !run.contains(u'\n')))) {
        afterCR_ = run.back() == u'\r';
        return run;
    }
    scratch_.resize(run.size() * 2);
    char16_t* const begin = reinterpret_cast<char16_t*>(scratch_.data());
    char16_t* o = begin;
    const char16_t* in = run.utf16();
    const char16_t* const end = in + run.size();
    if (afterCR_ && *in == u'\n') ++in; // the LF of a CR LF whose CR ended the last run
    while (in < end) {
        const char16_t c = *in++;
        if (c != u'\r' && c != u'\n') {
            *o++ = c;
            continue;
        }
        o = std::copy(breakText, breakText + breakLength, o);
        if (c == u'\r' && in < end && *in == u'\n') ++in;
    }
    afterCR_ = run.back() == u'\r';
    return QStringView(begin, o - begin);
}

uchar* PieceEncoder::room(qsizetype units) {
    const qsizetype needed = used_ + units * bytesPerUnit_ + 2;
    if (room_ && needed > roomSize_) {
        // Past the caller's memory: the bytes so far go on in a buffer of the encoder's own.
        out_ = QByteArray(std::max(needed, roomSize_ * 2), Qt::Uninitialized);
        std::copy_n(room_, used_, out_.data());
        room_ = nullptr;
    }
    if (!room_ && needed > out_.size()) out_.resize(std::max(needed, out_.size() * 2));
    return bytes() + used_;
}

namespace {

// The first CR or LF in [s, end), or end.
const char16_t* findBreak(const char16_t* s, const char16_t* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(short(u'\r'));
    const __m128i lf = _mm_set1_epi16(short(u'\n'));
    for (; end - s >= 8; s += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)));
        if (found) return s + std::countr_zero(unsigned(found)) / 2;
    }
#endif
    while (s < end && *s != u'\r' && *s != u'\n')
        ++s;
    return s;
}

} // namespace

// A run of a text found holdable, in an encoding that writes CR and LF as single ASCII bytes and
// has no code for several units: each line's units are encoded straight from the run, each break
// written as the asked one, with no converted copy of the run in between.
bool PieceEncoder::encodeLines(QStringView run) {
    if (!started_) {
        started_ = true;
        if (encodingID_ != EncodingID::UTF8 && run.startsWith(QChar(0xFEFF))) run = run.sliced(1);
    }
    if (run.isEmpty()) return true;
    static constexpr char kBreaks[] = "\r\n";
    const char* breakBytes = lineBreaksID_ == LineBreakID::LF ? kBreaks + 1 : kBreaks;
    const qsizetype breakLength = lineBreaksID_ == LineBreakID::CRLF ? 2 : 1;
    uchar* o = room(run.size() * breakLength);
    const char16_t* s = run.utf16();
    const char16_t* const end = s + run.size();
    const bool takesLF = afterCR_ && *s == u'\n';
    if (takesLF) ++s; // the LF of a CR LF whose CR ended the last run
    afterCR_ = run.back() == u'\r';
    if (!codec_) {
        // UTF-8 in one pass: the units up to the next break that is not in the asked form already
        // (every CR, and for CR LF or CR every LF too), then that break rewritten. A lone surrogate
        // is found on the way.
        const char16_t stopA = u'\r';
        const char16_t stopB = lineBreaksID_ == LineBreakID::LF ? u'\r' : u'\n';
        while (s < end) {
            o = Codecs::writeUtf8Until(s, end, o, stopA, stopB);
            if (!o) return false;
            if (s == end) break;
            o = std::copy(breakBytes, breakBytes + breakLength, o);
            if (*s++ == u'\r' && s < end && *s == u'\n') ++s;
        }
        used_ = o - bytes();
        return true;
    }
    // A run whose breaks are all in the asked form already is encoded as it is, in one go.
    const char16_t otherBreak = lineBreaksID_ == LineBreakID::LF   ? u'\r'
                                : lineBreaksID_ == LineBreakID::CR ? u'\n'
                                                                   : u'\0';
    const bool asItIs = otherBreak != u'\0' && !QStringView(s, end).contains(QChar(otherBreak));
    while (s < end) {
        const char16_t* const lineEnd = asItIs ? end : findBreak(s, end);
        const QStringView line(s, lineEnd - s);
        o = codec_ ? codec_->encodeInto(line, o) : Codecs::writeUtf8(line, o);
        if (!o) return false;
        if (lineEnd == end) break;
        o = std::copy(breakBytes, breakBytes + breakLength, o);
        s = lineEnd + 1;
        if (*lineEnd == u'\r' && s < end && *s == u'\n') ++s;
    }
    used_ = o - bytes();
    return true;
}

// A run no seam crosses: the well-formed check, the mark, the breaks, then the bytes.
bool PieceEncoder::encodeRun(QStringView run) {
    if (role_ == Role::EncodeChecked && convertsBreaks(lineBreaksID_) &&
        (encodingID_ == EncodingID::UTF8 ||
         (encodingID_ == EncodingID::CP932 && codec_->longestSequence() == 1)))
        return encodeLines(run);
    // A lone surrogate has no form in any encoding; writing a substitute would lose it silently.
    // (A text found holdable has none.)
    if (role_ != Role::EncodeChecked && !Codecs::isWellFormed(run)) return false;
    const bool unicode = encodingID_ == EncodingID::UTF8 || encodingID_ == EncodingID::UTF16 ||
                         encodingID_ == EncodingID::UTF16LE || encodingID_ == EncodingID::UTF16BE;
    // Every well-formed text has a form in the Unicode encodings, and line breaks in every one.
    if (role_ == Role::Check && unicode) return true;
    QStringView text = role_ == Role::Check ? run : convertBreaks(run);
    if (!started_) {
        started_ = true;
        if (encodingID_ == EncodingID::UTF16) {
            std::copy_n("\xFF\xFE", 2, room(0));
            used_ += 2;
        }
        // The UTF-8 file's mark kept by the reader: other encodings write their own where they have one.
        if (encodingID_ != EncodingID::UTF8 && text.startsWith(QChar(0xFEFF))) text = text.sliced(1);
    }
    uchar* const o = room(text.size());
    uchar* end = o;
    // Only an encoder with a writer gets here: one without failed when it was made.
    switch (*EncodingSetting::writtenForm(encodingID_)) {
    case EncodingForm::UTF8:
        end = Codecs::writeUtf8(text, o);
        if (!end) return false; // a lone surrogate, found as it is written
        break;
    case EncodingForm::UTF16:
    case EncodingForm::UTF16LE:
        qToLittleEndian<quint16>(text.utf16(), text.size(), o);
        end = o + text.size() * 2;
        break;
    case EncodingForm::UTF16BE:
        qToBigEndian<quint16>(text.utf16(), text.size(), o);
        end = o + text.size() * 2;
        break;
    case EncodingForm::ASCII:
        for (const QChar c : text) {
            if (c.unicode() > 0x7F) return false;
            *end++ = uchar(c.unicode());
        }
        break;
    case EncodingForm::CP932:
    case EncodingForm::MacJapanese:
        end = codec_->encodeInto(text, o);
        if (!end) return false;
        // The loss check: the bytes must read back as the text (a best-fit code would not).
        if (role_ != Role::EncodeChecked && !codec_->decodesTo(QByteArrayView(o, end - o), text))
            return false;
        break;
    }
    used_ = role_ == Role::Check ? 0 : end - bytes();
    return true;
}

namespace {

// Pieces that lie one right after the other in memory, as the views of a loaded text's one block do,
// are encoded together up to a slice: each piece encoded costs a call chain and a few units written
// one by one at its end, a few per cent of encoding pieces of a few thousand units.
std::optional<QByteArray> encodeAll(PieceEncoder& encoder, const TextPieces& text) {
    QStringView run;
    bool going = true;
    if (text.read)
        text.read([&](QStringView piece) {
            if (!run.isEmpty() && run.utf16() + run.size() == piece.utf16() &&
                run.size() + piece.size() <= kSliceUnits) {
                run = QStringView(run.utf16(), run.size() + piece.size());
                return true;
            }
            going = run.isEmpty() || encoder.add(run);
            run = piece;
            return going;
        });
    if (going && !run.isEmpty()) encoder.add(run);
    return encoder.finish();
}

// Whether each unit is held or not on its own (no code stands for several units, and a surrogate
// has no code): the pieces can then be checked in any order.
bool holdsUnitByUnit(EncodingID encodingID) {
    return encodingID == EncodingID::ASCII ||
           (encodingID == EncodingID::CP932 && DoubleByteCodec::cp932().longestSequence() == 1);
}

// Whether a text can be encoded in parts cut after any unit but a CR (its LF may follow) or a high
// surrogate: no code stands for several units.
bool cutsAnywhere(EncodingID encodingID) {
    return encodingID == EncodingID::UTF8 || encodingID == EncodingID::UTF16 ||
           encodingID == EncodingID::UTF16LE || encodingID == EncodingID::UTF16BE ||
           holdsUnitByUnit(encodingID);
}

// The text's pieces in slices of at most kSliceUnits, so that groups of them come out even.
std::vector<QStringView> slicesOf(const TextPieces& text) {
    std::vector<QStringView> slices;
    text.read([&slices](QStringView piece) {
        for (qsizetype from = 0; from < piece.size(); from += kSliceUnits)
            slices.push_back(piece.sliced(from, std::min(kSliceUnits, piece.size() - from)));
        return true;
    });
    return slices;
}

// Units of a part of a large save encoded on its own; each part is one write into the file.
constexpr qsizetype kPartUnits = 1024 * 1024;
// Parts of a large save made and not yet written, at most.
constexpr std::size_t kPipelineSlots = 3;

// Consecutive slices encoded on their own.
struct SavePart {
    std::size_t first = 0, end = 0;
    qsizetype units = 0;
};

// The slices in parts of about kPartUnits, each ending where the next may begin: not between a
// CR and its LF, nor inside a surrogate pair.
std::vector<SavePart> partsOf(const std::vector<QStringView>& slices) {
    std::vector<SavePart> parts;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (parts.empty() || parts.back().end < i) parts.push_back({i, i, 0});
        SavePart& part = parts.back();
        part.units += slices[i].size();
        part.end = i + 1;
        const QChar last = slices[i].back();
        if (part.units < kPartUnits || last == u'\r' || last.isHighSurrogate()) continue;
        parts.push_back({i + 1, i + 1, 0});
    }
    if (!parts.empty() && parts.back().first == parts.back().end) parts.pop_back();
    return parts;
}

// The bytes of a large text found holdable, made in parts on a helper thread while the calling
// thread hands them to the writer in order, a few parts ahead at most.
int encodeInParallel(const TextPieces& text, LineBreakID lineBreaksID, EncodingID encodingID,
                     const PieceEncoder::Writer& write) {
    const std::vector<QStringView> slices = slicesOf(text);
    const std::vector<SavePart> parts = partsOf(slices);
    // One part written while the next is made and one waits: the write into the file costs about
    // what the encoding does, so one helper keeps it busy. More helpers made the save no sooner and
    // cost processor time, in wake-ups and in fresh memory for their slots, more than the encoding.
    std::vector<std::optional<QByteArray>> made(kPipelineSlots);
    // Each slot's memory, used again part after part: mapping fresh 4 KiB pages costs more than
    // encoding into them, much more on a virtual machine that maps each through its host.
    qsizetype most = 0;
    for (const SavePart& part : parts)
        most = std::max(most, part.units);
    const qsizetype slotBytes = (lineBreaksID == LineBreakID::CRLF ? 2 : 1) * most * 3 + 2;
    const Memory::SlotBlock memory(std::size_t(slotBytes), made.size());
    int code = 0;
    const bool all = Parallel::makeInOrder(
        parts.size(), made.size(),
        [&](std::size_t k, std::size_t slot) {
            PieceEncoder encoder(encodingID, lineBreaksID, parts[k].units, {},
                                 PieceEncoder::Role::EncodeChecked, memory.slot(slot),
                                 qsizetype(memory.stride()));
            if (k > 0) encoder.startsInside();
            for (std::size_t i = parts[k].first; i < parts[k].end; ++i)
                if (!encoder.add(slices[i])) break;
            made[slot] = encoder.finish();
        },
        [&](std::size_t, std::size_t slot) {
            if (!made[slot])
                code = -1;
            else if (!made[slot]->isEmpty())
                code = write(made[slot]->constData(), made[slot]->size());
            made[slot].reset();
            return code == 0;
        },
        1);
    return all ? 0 : code;
}

// canHold on all cores, for a large text held unit by unit: each slice's units looked up in the
// table of the units held; a mark at the very start is no character.
bool canHoldInParallel(const TextPieces& text, EncodingID encodingID) {
    std::vector<QStringView> slices = slicesOf(text);
    if (!slices.empty() && slices.front().startsWith(QChar(0xFEFF)))
        slices.front() = slices.front().sliced(1);
    std::atomic<bool> held{true};
    Parallel::forEachPart(slices.size(), [&](std::size_t i, std::size_t) {
        if (!held.load(std::memory_order_relaxed)) return;
        const QStringView slice = slices[i];
        const bool holds =
            encodingID == EncodingID::CP932
                ? DoubleByteCodec::cp932().holdsEachUnit(slice)
                : std::all_of(slice.begin(), slice.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!holds) held = false;
    });
    return held;
}

} // namespace

std::optional<QByteArray> encodePieces(const TextPieces& text, LineBreakID lineBreaksID,
                                       EncodingID encodingID) {
    PieceEncoder encoder(encodingID, lineBreaksID, text.length);
    return encodeAll(encoder, text);
}

int encodePieces(const TextPieces& text, LineBreakID lineBreaksID, EncodingID encodingID,
                 const PieceEncoder::Writer& write, bool checked) {
    // UTF-8 is made here, a buffer at a time between the writes: its encoding costs less than the
    // kernel's copy of the bytes into the file, and a helper cost more processor time than it saved
    // (its wake-ups, its slots' fresh memory, and a copy from memory no longer in this core's
    // cache), with no earlier end on a busy machine either.
    if (checked && text.read && text.length >= kParallelUnits && cutsAnywhere(encodingID) &&
        encodingID != EncodingID::UTF8)
        return encodeInParallel(text, lineBreaksID, encodingID, write);
    PieceEncoder encoder(encodingID, lineBreaksID, text.length, write,
                         checked ? PieceEncoder::Role::EncodeChecked : PieceEncoder::Role::Encode);
    if (encodeAll(encoder, text)) return 0;
    return encoder.writeError() != 0 ? encoder.writeError() : -1;
}

bool checksAsItEncodes(EncodingID encodingID) {
    return encodingID == EncodingID::UTF8;
}

bool canHold(const TextPieces& text, EncodingID encodingID) {
    if (text.read && text.length >= kParallelUnits && holdsUnitByUnit(encodingID))
        return canHoldInParallel(text, encodingID);
    PieceEncoder encoder(encodingID, LineBreakID::Keep, text.length, {}, PieceEncoder::Role::Check);
    // A slice at a time, each a chance for the save's own window to paint: the whole text of a
    // large document takes a while to check on a busy machine, and nothing is written meanwhile.
    if (text.read)
        text.read([&encoder](QStringView piece) {
            for (qsizetype from = 0; from < piece.size(); from += kSliceUnits) {
                if (!encoder.add(piece.sliced(from, std::min(kSliceUnits, piece.size() - from))))
                    return false;
                LongWork::keepPainting();
            }
            return true;
        });
    return encoder.finish().has_value();
}

} // namespace SaveDocument
