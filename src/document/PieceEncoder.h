// Encoding a text given piece by piece (a document's storage, chunk by chunk) with its line breaks
// converted on the way: the bytes a save writes, without a whole copy of the text in between.
#pragma once

#include "shared/EncodingID.h"
#include "shared/LineBreakID.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class DoubleByteCodec;

namespace SaveDocument {

// A text read in consecutive pieces. `read` calls its argument with each piece in order and stops
// when it returns false; the views stay valid while the text does not change.
struct TextPieces {
    qsizetype length = 0;
    std::function<void(const std::function<bool(QStringView)>&)> read;
};

// The whole string as one piece; the string must outlive the result.
TextPieces piecesOf(const QString& text);

// Gives, piece after piece, the bytes that encodeText(convertLineBreaks(whole text)) gives at once.
// A piece may end anywhere: inside a surrogate pair, between CR and LF, or inside a run of
// characters one code stands for; such a seam is carried over to the next piece.
class PieceEncoder {
public:
    // Takes the bytes as they come, about a MiB at a time; returns 0, or a code (an errno value of
    // a failed write) that stops the encoding.
    using Writer = std::function<int(const char* data, qint64 size)>;

    // What the encoder does: makes the bytes; only finds whether the encoding can hold the text
    // (no bytes, finish() gives empty ones); or makes the bytes of a text found holdable already,
    // without reading them back.
    enum class Role { Encode, Check, EncodeChecked };

    // encodingID 1 to 7; lineBreaksID as convertLineBreaks takes it; `length` the text's length in
    // units, for the room the bytes get (the bytes grow if it was too small). With a writer, the
    // bytes go to it instead of being kept, and the encoder holds only a small buffer.
    // `room`, `roomSize`: memory the caller keeps, which the bytes (without a writer) are made in
    // while they fit, in place of a buffer of the encoder's own; finish() then gives them without
    // a copy, valid while that memory is.
    PieceEncoder(EncodingID encodingID, LineBreakID lineBreaksID, qsizetype length, Writer write = {},
                 Role role = Role::Encode, char* room = nullptr, qsizetype roomSize = 0);

    // False when the text cannot be held in the encoding or the writer failed: stop.
    bool add(QStringView piece);
    // The bytes (none left with a writer), or none when the text cannot be held (a lone surrogate
    // at the end included) or the writer failed.
    std::optional<QByteArray> finish();
    // The writer's code that stopped the encoding, or 0.
    int writeError() const { return writeError_; }
    // The pieces to come are not the beginning of the text: a U+FEFF at their start is no mark.
    void startsInside() { started_ = true; }

private:
    qsizetype safeCut(QStringView piece) const;
    bool addSlice(QStringView piece);
    bool encodeRun(QStringView run);
    bool encodeLines(QStringView run);
    bool flush();
    QStringView convertBreaks(QStringView run);
    uchar* room(qsizetype units);
    uchar* bytes() { return room_ ? reinterpret_cast<uchar*>(room_) : reinterpret_cast<uchar*>(out_.data()); }

    EncodingID encodingID_;
    LineBreakID lineBreaksID_;
    const DoubleByteCodec* codec_ = nullptr; // CP932 and MacJapanese
    int bytesPerUnit_ = 2;                   // the most bytes one unit of converted text becomes
    Writer write_;
    Role role_;
    int writeError_ = 0;
    QByteArray out_;
    char* room_ = nullptr; // the caller's memory the bytes are made in, while they fit
    qsizetype roomSize_ = 0;
    qsizetype used_ = 0;
    QString carry_;   // the units after the last seam that could not be cut
    QString scratch_; // a run with its line breaks converted
    bool started_ = false;
    bool afterCR_ = false; // the last unit converted was a CR
    bool failed_ = false;
};

// The bytes of the whole text (PieceEncoder).
std::optional<QByteArray> encodePieces(const TextPieces& text, LineBreakID lineBreaksID,
                                       EncodingID encodingID);
// The same bytes handed to `write` as they come; 0, the writer's code, or -1 when the text cannot
// be held in the encoding. `checked`: canHold said yes for this very text, or the encoding is one
// that checksAsItEncodes, so the bytes are not read back.
int encodePieces(const TextPieces& text, LineBreakID lineBreaksID, EncodingID encodingID,
                 const PieceEncoder::Writer& write, bool checked = false);
// Whether encodePieces would give bytes, found without keeping any.
bool canHold(const TextPieces& text, EncodingID encodingID);
// Whether encodePieces finds a text the encoding cannot hold as it makes the bytes, `checked` or
// not, so that no check of the whole text is needed before them: UTF-8, in which only a lone
// surrogate has no form. Bytes handed to the writer before it is found are then not the text's.
bool checksAsItEncodes(EncodingID encodingID);

} // namespace SaveDocument
