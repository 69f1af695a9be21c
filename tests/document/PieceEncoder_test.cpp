// Encoding a save's text piece by piece: every way of cutting a text into pieces gives the bytes
// (or the refusal) that encoding the whole text with its line breaks converted gives.
#include "document/PieceEncoder.h"
#include "document/SaveDocument.h"

#include "editor/TextBuffer.h"
#include "shared/AtomicWrite.h"
#include "shared/EncodingTables.h"

#include "PaintCounter.h"
#include "TestSupport.h"
#include "text/LongWork.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace SaveDocument;
using E = EncodingID;
using L = LineBreakID;

// Every encoding with a writer.
constexpr EncodingID kWritten[] = {E::UTF8,  E::UTF16, E::UTF16LE,    E::UTF16BE,
                                   E::ASCII, E::CP932, E::MacJapanese};

// The text cut into the given pieces: views of the text itself, lying one right after the other as
// a loaded document's do, or with `apart`, each a copy in memory of its own (kept with the result),
// as an edited document's are. The text and cuts must outlive the result.
TextPieces cutPieces(const QString& text, const std::vector<qsizetype>& cuts, bool apart = false) {
    std::shared_ptr<std::vector<QString>> copies;
    if (apart) {
        copies = std::make_shared<std::vector<QString>>();
        qsizetype from = 0;
        for (const qsizetype cut : cuts) {
            copies->push_back(text.sliced(from, cut - from));
            from = cut;
        }
        copies->push_back(text.sliced(from));
    }
    return {text.size(), [&text, &cuts, copies](const std::function<bool(QStringView)>& piece) {
                if (copies) {
                    for (const QString& copy : *copies)
                        if (!piece(copy)) return;
                    return;
                }
                qsizetype from = 0;
                for (const qsizetype cut : cuts) {
                    if (!piece(QStringView(text).sliced(from, cut - from))) return;
                    from = cut;
                }
                piece(QStringView(text).sliced(from));
            }};
}

std::optional<QByteArray> encodeCut(const QString& text, const std::vector<qsizetype>& cuts,
                                    LineBreakID breaks, EncodingID encoding, bool apart = false) {
    return encodePieces(cutPieces(text, cuts, apart), breaks, encoding);
}

// The bytes a writer gets from the encoder of a text found holdable already.
QByteArray writtenChecked(const TextPieces& pieces, LineBreakID breaks, EncodingID encoding) {
    QByteArray written;
    const int code = encodePieces(
        pieces, breaks, encoding,
        [&written](const char* data, qint64 size) {
            written.append(data, size);
            return 0;
        },
        true);
    EXPECT_EQ(code, 0);
    return written;
}

// What the encoder of a text not checked first gives, in an encoding that checks as it encodes:
// 0, or -1 for a text it cannot hold.
int encodedUnchecked(const TextPieces& pieces, LineBreakID breaks, EncodingID encoding) {
    return encodePieces(
        pieces, breaks, encoding, [](const char*, qint64) { return 0; }, true);
}

std::optional<QByteArray> encodeWhole(const QString& text, LineBreakID breaks, EncodingID encoding) {
    return encodeText(convertLineBreaks(text, breaks), encoding);
}

QString describe(const QString& text, const std::vector<qsizetype>& cuts, LineBreakID breaks,
                 EncodingID encoding) {
    QStringList at;
    for (const qsizetype cut : cuts)
        at << QString::number(cut);
    QString units;
    for (const QChar c : text)
        units += QString::number(c.unicode(), 16) + QLatin1Char(' ');
    return QStringLiteral("units %1| cuts %2 | breaks %3 | encoding %4")
        .arg(units, at.join(QLatin1Char(',')))
        .arg(qint64(breaks))
        .arg(EncodingSetting::storedEncoding(encoding));
}

// Texts whose seams matter: surrogate pairs, CR LF and lone breaks, a leading mark, characters
// one encoding or another cannot hold (é and U+00A5 in CP932, あ in ASCII, an emoji in the
// Japanese encodings), best-fit codes, MacJapanese runs that one code stands for (complete and
// cut short), and lone surrogates in the middle and at the end.
const QString kTexts[] = {
    QStringLiteral("a\U0001F600b\U0001F600"),
    QStringLiteral("line1\r\nline2\rline3\nline4"),
    QStringLiteral("\r\n"),
    QStringLiteral("\r"),
    QStringLiteral("\n\r"),
    QStringLiteral("\r\r\n\n\r"),
    QStringLiteral("\uFEFFabc\r\n"),
    QStringLiteral("\uFEFF"),
    QStringLiteral("日本語\r\nテキスト\n\u3000全角"),
    QStringLiteral("caf\u00E9\r\n"),
    QStringLiteral("\u00A5100\n"),
    QStringLiteral("\u3042\r\n\u2460\r"),
    QStringLiteral("A\uF862XIII\r\nB\u2026\uF87F\u2026x\uFF4D\uF87F"),
    QStringLiteral("\uF861XIV\uF860XV\uF862XII"),
    QStringLiteral("\u2474\uF87F\n\r\n"),
    QString(u'a') + QChar(0xD800) + QStringLiteral("b"),
    QStringLiteral("ab") + QChar(0xD83D),
    QChar(0xDC00) + QStringLiteral("x\r"),
    QStringLiteral("a") + QChar(0xD800) + QStringLiteral("\r\nb") + QChar(0xD83D) + QStringLiteral("\n"),
    // Lone surrogates where the UTF-8 writer takes its blocks of units.
    QStringLiteral("0123456789abcdef") + QChar(0xDC00) + QStringLiteral("あいうえお0123456789"),
    QStringLiteral("日本語テキスト日本語テキスト") + QChar(0xD800),
    QStringLiteral("plain"),
};

TEST(PieceEncoder, EveryCutGivesTheWholeTextsBytes) {
    for (const QString& text : kTexts)
        for (const EncodingID encoding : kWritten)
            for (const LineBreakID breaks : {L::LF, L::CRLF, L::CR, L::Keep}) {
                const std::optional<QByteArray> whole = encodeWhole(text, breaks, encoding);
                // One cut anywhere, two cuts anywhere, and pieces of one unit each.
                std::vector<std::vector<qsizetype>> cutLists;
                for (qsizetype a = 0; a <= text.size(); ++a) {
                    cutLists.push_back({a});
                    for (qsizetype b = a; b <= text.size(); ++b)
                        cutLists.push_back({a, b});
                }
                std::vector<qsizetype> units;
                for (qsizetype a = 1; a < text.size(); ++a)
                    units.push_back(a);
                cutLists.push_back(units);
                for (const std::vector<qsizetype>& cuts : cutLists)
                    for (const bool apart : {false, true}) {
                        SCOPED_TRACE(describe(text, cuts, breaks, encoding).toStdString() +
                                     (apart ? " | apart" : ""));
                        EXPECT_EQ(encodeCut(text, cuts, breaks, encoding, apart), whole);
                        EXPECT_EQ(canHold(cutPieces(text, cuts, apart), encoding), whole.has_value());
                        if (whole) {
                            EXPECT_EQ(writtenChecked(cutPieces(text, cuts, apart), breaks, encoding), *whole);
                        } else if (checksAsItEncodes(encoding)) {
                            EXPECT_EQ(encodedUnchecked(cutPieces(text, cuts, apart), breaks, encoding), -1);
                        }
                    }
            }
}

// Pieces that lie one right after the other in memory are encoded together, up to a slice of them
// at a time: a surrogate pair or a CR LF across the seam of two of them, where such a slice ends or
// inside one, is one character or one break, and a lone surrogate there refuses the UTF-8 bytes.
TEST(PieceEncoder, PiecesOneAfterAnotherGiveTheWholeTextsBytes) {
    constexpr qsizetype kPiece = TextBuffer::kLoadChunk;
    constexpr qsizetype kSlice = 64 * 1024; // the most encoded in one go
    QString base;
    for (int i = 0; base.size() < 2 * kSlice + 3 * kPiece; ++i)
        base += QStringLiteral("行%1 line あいう\n").arg(i);
    std::vector<qsizetype> cuts;
    for (qsizetype at = kPiece; at < base.size(); at += kPiece)
        cuts.push_back(at);
    // Two units put over the last unit of a piece and the first of the next.
    const QString across[] = {
        QStringLiteral("\U0001F600"),
        QStringLiteral("\r\n"),
        QString(QChar(0xD800)) + QLatin1Char('x'),
        QLatin1Char('x') + QChar(0xDC00),
    };
    for (const qsizetype seam : {kSlice - kPiece, kSlice, kSlice + kPiece, 2 * kSlice})
        for (const QString& units : across) {
            QString text = base;
            text.replace(seam - 1, 2, units);
            for (const EncodingID encoding : {E::UTF8, E::UTF16LE})
                for (const LineBreakID breaks : {L::LF, L::CRLF, L::Keep}) {
                    SCOPED_TRACE(QStringLiteral("seam %1 units %2 %3 breaks %4 encoding %5")
                                     .arg(seam)
                                     .arg(int(units[0].unicode()), 0, 16)
                                     .arg(int(units[1].unicode()), 0, 16)
                                     .arg(qint64(breaks))
                                     .arg(EncodingSetting::storedEncoding(encoding))
                                     .toStdString());
                    const std::optional<QByteArray> whole = encodeWhole(text, breaks, encoding);
                    EXPECT_TRUE(encodeCut(text, cuts, breaks, encoding) == whole);
                    if (whole) {
                        EXPECT_TRUE(writtenChecked(cutPieces(text, cuts), breaks, encoding) == *whole);
                    } else if (checksAsItEncodes(encoding)) {
                        EXPECT_EQ(encodedUnchecked(cutPieces(text, cuts), breaks, encoding), -1);
                    }
                }
        }
}

// The check before a save goes over the whole text: inside long work it gives the work's own window
// chances to paint on the way, in every encoding, whether the text is held or not.
TEST(PieceEncoder, ALongCheckGivesChancesToPaint) {
    const QString japanese = QStringLiteral("日本語の text\n").repeated(100000);
    const QString ascii = QStringLiteral("plain text\n").repeated(100000);
    struct Case {
        EncodingID encoding;
        const QString& text;
        QString end; // what follows the text
        bool held;
    };
    const Case cases[] = {
        {E::UTF8, japanese, {}, true},
        {E::UTF16, japanese, {}, true},
        {E::UTF16LE, japanese, {}, true},
        {E::UTF16BE, japanese, {}, true},
        {E::CP932, japanese, {}, true},
        {E::MacJapanese, japanese, {}, true},
        {E::ASCII, ascii, {}, true},
        {E::UTF8, japanese, QString(QChar(0xD800)), false}, // a lone surrogate at the very end
        {E::CP932, japanese, QStringLiteral("\u00A5"), false},
        {E::ASCII, ascii, QStringLiteral("\u00E9"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("encoding %1 held %2")
                         .arg(EncodingSetting::storedEncoding(c.encoding))
                         .arg(c.held)
                         .toStdString());
        const QString text = c.text + c.end;
        bool held = !c.held;
        tovtest::PaintCounter counter;
        LongWork::run(counter, QStringLiteral("Save"), false,
                      [&] { held = canHold(piecesOf(text), c.encoding); });
        EXPECT_EQ(held, c.held);
        EXPECT_GE(counter.paints, 10);
    }
}

TEST(PieceEncoder, EmptyTextAndUnknownEncoding) {
    EXPECT_EQ(encodeCut(QString(), {}, L::LF, E::UTF8), QByteArray());
    EXPECT_EQ(encodeCut(QString(), {}, L::CRLF, E::UTF16), QByteArray());
    EXPECT_EQ(encodeCut(QStringLiteral("a"), {}, L::LF, EncodingSetting::encodingFromStored(99)),
              std::nullopt);
}

TEST(PieceEncoder, BytesMadeInTheCallersMemoryAreExact) {
    // The bytes are made in memory the caller keeps while they fit, and go on in the encoder's own
    // buffer once more text comes than the length it was told: either way they are the whole text's.
    const QString text = QStringLiteral("あいう abc\r\nえお\U0001F600\n").repeated(50);
    const struct {
        EncodingID encodingID;
        LineBreakID lineBreaksID;
        qsizetype told; // the length the encoder is told
    } cases[] = {
        {E::UTF8, L::LF, text.size()}, {E::UTF8, L::CRLF, text.size()}, {E::UTF16BE, L::CR, text.size()},
        {E::UTF8, L::LF, 10},          {E::UTF8, L::CRLF, 3},           {E::UTF16LE, L::LF, 1},
    };
    for (const auto& c : cases) {
        std::vector<char> memory(std::size_t(text.size()) * 6 + 2, '\xA5');
        const qsizetype roomSize = (c.lineBreaksID == L::CRLF ? 2 : 1) * c.told * 3 + 2;
        PieceEncoder encoder(c.encodingID, c.lineBreaksID, c.told, {}, PieceEncoder::Role::EncodeChecked,
                             memory.data(), roomSize);
        for (qsizetype from = 0; from < text.size(); from += 7)
            ASSERT_TRUE(
                encoder.add(QStringView(text).sliced(from, std::min<qsizetype>(7, text.size() - from))));
        const std::optional<QByteArray> bytes = encoder.finish();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, *encodePieces(piecesOf(text), c.lineBreaksID, c.encodingID))
            << c.encodingID << " " << c.lineBreaksID << " " << c.told;
        EXPECT_TRUE(std::all_of(memory.begin() + roomSize, memory.end(), [](char b) { return b == '\xA5'; }))
            << "written past the caller's memory";
    }
}

// A document's storage as the save reads it: the buffer's pieces of a large edited text, with a
// surrogate pair and a CR LF put across the places where its pieces meet.
TEST(PieceEncoder, BufferPiecesGiveTheWholeTextsBytes) {
    QString text;
    for (int i = 0; text.size() < 3 * TextBuffer::kMaxChunk; ++i)
        text += QStringLiteral("行%1 line\r\n").arg(i);
    TextBuffer buffer;
    buffer.setText(text);
    // Edits that make pieces of several sizes.
    for (qsizetype at = 100; at < 3 * TextBuffer::kMaxChunk; at += 997) {
        ASSERT_TRUE(buffer.replace(at, 0, QString(TextBuffer::kMaxChunk / 3, QChar(u'x'))));
        ASSERT_TRUE(buffer.replace(at, 0, QStringLiteral("\U0001F600\r\n\r")));
    }
    std::vector<qsizetype> seams;
    QString joined;
    buffer.forEachPiece([&](QStringView piece) {
        joined += piece;
        seams.push_back(joined.size());
        return true;
    });
    ASSERT_EQ(joined, buffer.text());
    ASSERT_GT(seams.size(), 3u);
    // A pair, then a CR LF, where pieces met.
    ASSERT_TRUE(buffer.replace(seams[0] - 1, 2, QStringLiteral("\U0001F600")));
    ASSERT_TRUE(buffer.replace(seams[1] - 1, 2, QStringLiteral("\r\n")));
    const QString whole = buffer.text();
    const TextPieces pieces{buffer.length(), [&buffer](const std::function<bool(QStringView)>& piece) {
                                buffer.forEachPiece(piece);
                            }};
    for (const EncodingID encoding : kWritten)
        for (const LineBreakID breaks : {L::LF, L::CRLF, L::CR, L::Keep}) {
            SCOPED_TRACE(QStringLiteral("breaks %1 encoding %2")
                             .arg(qint64(breaks))
                             .arg(EncodingSetting::storedEncoding(encoding))
                             .toStdString());
            EXPECT_EQ(encodePieces(pieces, breaks, encoding), encodeWhole(whole, breaks, encoding));
        }
}

// A text of several MiB: its bytes go to a writer a buffer at a time, and a save writes them.
QString largeText() {
    QString text;
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
        text += QStringLiteral("行%1 line \U0001F600\r\nnext\r").arg(i);
    return text;
}

TEST(PieceEncoder, WriterGetsTheBytesInParts) {
    const QString text = largeText();
    for (const EncodingID encoding : {E::UTF8, E::UTF16BE}) {
        SCOPED_TRACE(encoding);
        QByteArray written;
        int parts = 0;
        const int code = encodePieces(piecesOf(text), L::CRLF, encoding, [&](const char* data, qint64 size) {
            written.append(data, size);
            ++parts;
            return 0;
        });
        EXPECT_EQ(code, 0);
        EXPECT_GT(parts, 2);
        EXPECT_EQ(written, encodeWhole(text, L::CRLF, encoding));
    }
    // A writer that fails stops the encoding with its code; a text that cannot be held gives -1.
    int calls = 0;
    EXPECT_EQ(encodePieces(piecesOf(text), L::LF, E::UTF8,
                           [&](const char*, qint64) {
                               ++calls;
                               return ENOSPC;
                           }),
              ENOSPC);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(encodePieces(piecesOf(text), L::LF, E::CP932, [](const char*, qint64) { return 0; }), -1);
}

TEST(PieceEncoder, SaveOfALargeTextWritesTheWholeTextsBytes) {
    const QString dir = tovtest::freshFolder(QStringLiteral("pieces-save"));
    const QString file = dir + QStringLiteral("/large.txt");
    const QString text = largeText();
    for (const EncodingID encoding : {E::UTF8, E::UTF16}) {
        SCOPED_TRACE(encoding);
        const SaveResult r =
            saveFile(tovtest::installedAlerts(), text, file, nullptr, {encoding, L::LF, false});
        ASSERT_EQ(r.status, SaveStatus::Saved);
        EXPECT_EQ(tovtest::readFile(file), encodeWhole(text, L::LF, encoding));
    }
}

// A check of a text of millions of units, shared among the cores, says what the whole text's
// encoding says: a character the encoding cannot hold near the end, a mark at the start (dropped)
// or inside (a character like any other), a surrogate pair across the buffer's pieces.
TEST(PieceEncoder, LargeChecksAgreeWithTheWholeText) {
    QString base;
    while (base.size() < 4 * 1024 * 1024 + 4096) // just past the length checked on all cores
        base += QStringLiteral("日本語のテキスト text\r\n");
    const QString texts[] = {
        base,
        base + QStringLiteral("caf\u00E9"),
        QStringLiteral("\uFEFF") + base,
        base.left(3 * 1024 * 1024) + QStringLiteral("\uFEFF") + base.left(2 * 1024 * 1024),
        base.left(2049) + QStringLiteral("\U0001F600") + base,
        QStringLiteral("plain ascii\n").repeated(500000),
        base + QStringLiteral("\u00A5"), // a best-fit code: it reads back as another character
        base.left(3 * 1024 * 1024) + QChar(0xD800) + base.left(2 * 1024 * 1024),
        base.left(3 * 1024 * 1024) + QStringLiteral("\uE000\uE757") + base.left(2 * 1024 * 1024), // user area
    };
    for (const QString& text : texts) {
        TextBuffer buffer;
        buffer.setText(text);
        const TextPieces pieces{buffer.length(), [&buffer](const std::function<bool(QStringView)>& piece) {
                                    buffer.forEachPiece(piece);
                                }};
        for (const EncodingID encoding : {E::CP932, E::ASCII}) {
            SCOPED_TRACE(QStringLiteral("length %1 encoding %2")
                             .arg(text.size())
                             .arg(EncodingSetting::storedEncoding(encoding))
                             .toStdString());
            EXPECT_EQ(canHold(pieces, encoding), encodeText(text, encoding).has_value());
            EXPECT_EQ(canHold(piecesOf(text), encoding), encodeText(text, encoding).has_value());
        }
    }
}

// Texts of millions of units found holdable are encoded in parts on all cores and written in order:
// the bytes are those of the whole text encoded at once, with line breaks of every kind, surrogate
// pairs, a mark and user-area characters at the edges of the buffer's pieces and of the parts (a CR
// at a part's end and its LF in the next), in each encoding a part may be cut anywhere in.
TEST(PieceEncoder, LargeChecksAndEncodingsInPartsGiveTheWholeTextsBytes) {
    QString base;
    for (int i = 0; base.size() < 5 * 1024 * 1024; ++i)
        base += QStringLiteral("行%1 日本語 text\r\nＡＢＣ\rｶﾀｶﾅ\n\uE000 plain words here\r\n").arg(i);
    QString edges = base;
    // A CR or a high surrogate just before every place a slice of 64 K units could end.
    for (qsizetype at = 65536 - 1; at + 2 < edges.size(); at += 65536 * 3)
        edges.replace(at, 2, QStringLiteral("\r\n"));
    for (qsizetype at = 2 * 65536 - 1; at + 2 < edges.size(); at += 65536 * 5)
        edges.replace(at, 2, QStringLiteral("\U0001F600"));
    // A lone surrogate deep inside, in the parts: one encoding that checks as it encodes finds it.
    const QString lone = base.left(3 * 1024 * 1024) + QChar(0xDC00) + base.left(2 * 1024 * 1024);
    const QString texts[] = {base, QStringLiteral("\uFEFF") + base, edges,
                             QStringLiteral("\r").repeated(4 * 1024 * 1024 + 3), lone};
    for (const QString& text : texts) {
        TextBuffer buffer;
        buffer.setText(text);
        for (qsizetype at = 1000; at < text.size(); at += 777777)
            ASSERT_TRUE(buffer.replace(at, 0, QStringLiteral("\r")));
        const QString whole = buffer.text();
        const TextPieces pieces{buffer.length(), [&buffer](const std::function<bool(QStringView)>& piece) {
                                    buffer.forEachPiece(piece);
                                }};
        for (const EncodingID encoding : {E::UTF8, E::UTF16, E::UTF16LE, E::UTF16BE, E::CP932, E::ASCII}) {
            const bool held = encodeText(whole, encoding).has_value();
            EXPECT_EQ(canHold(pieces, encoding), held) << encoding;
            if (!held) {
                if (checksAsItEncodes(encoding)) {
                    for (const LineBreakID breaks : {L::LF, L::CRLF, L::CR, L::Keep})
                        EXPECT_EQ(encodedUnchecked(pieces, breaks, encoding), -1) << qint64(breaks);
                }
                continue;
            }
            for (const LineBreakID breaks : {L::LF, L::CRLF, L::CR, L::Keep}) {
                SCOPED_TRACE(QStringLiteral("length %1 breaks %2 encoding %3")
                                 .arg(whole.size())
                                 .arg(qint64(breaks))
                                 .arg(EncodingSetting::storedEncoding(encoding))
                                 .toStdString());
                EXPECT_TRUE(writtenChecked(pieces, breaks, encoding) == encodeWhole(whole, breaks, encoding));
            }
        }
    }
}

// A writer that fails stops the parts: its code is returned, and nothing more is written.
TEST(PieceEncoder, FailingWriterStopsTheParts) {
    const QString text = QStringLiteral("日本語 text\r\n").repeated(600000);
    for (const EncodingID encoding : {E::UTF8, E::CP932}) {
        int calls = 0;
        EXPECT_EQ(encodePieces(
                      piecesOf(text), L::CRLF, encoding,
                      [&](const char*, qint64) { return ++calls == 2 ? ENOSPC : 0; }, true),
                  ENOSPC);
        EXPECT_EQ(calls, 2);
    }
}

} // namespace

namespace {

// A text of about five million units without surrogates, in a buffer of pieces.
QString millionsOfUnits() {
    QString text;
    for (int i = 0; text.size() < 5 * 1024 * 1024; ++i)
        text += QStringLiteral("行%1 日本語のテキスト plain text\n").arg(i);
    return text;
}

TextPieces piecesOfBuffer(const TextBuffer& buffer) {
    return {buffer.length(),
            [&buffer](const std::function<bool(QStringView)>& piece) { buffer.forEachPiece(piece); }};
}

} // namespace

// The parts of a large save, made on a helper thread (UTF-8 a buffer at a time on the calling
// thread), are together the whole text's bytes.
TEST(PieceEncoder, PartsOfALargeSaveAreTheWholeTextsBytes) {
    TextBuffer buffer;
    buffer.setText(millionsOfUnits());
    for (qsizetype at = 1000; at < buffer.length(); at += 999999)
        ASSERT_TRUE(buffer.replace(at, 0, QStringLiteral("\U0001F600")));
    const QString whole = buffer.text();
    for (const EncodingID encoding : {E::UTF8, E::CP932, E::UTF16LE})
        for (const LineBreakID breaks : {L::LF, L::CRLF}) {
            if (encoding == E::CP932 && !canHold(piecesOfBuffer(buffer), encoding)) continue;
            SCOPED_TRACE(QStringLiteral("breaks %1 encoding %2")
                             .arg(qint64(breaks))
                             .arg(EncodingSetting::storedEncoding(encoding))
                             .toStdString());
            QByteArray written;
            const int code = encodePieces(
                piecesOfBuffer(buffer), breaks, encoding,
                [&](const char* data, qint64 size) {
                    written.append(data, size);
                    return 0;
                },
                true);
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(written == encodeWhole(whole, breaks, encoding));
        }
}

// A lone surrogate anywhere in a large text refuses its UTF-8 save, found as the bytes are made:
// at the first unit and the last, and on either side of the places where the text's slices and
// parts end. The old file keeps its bytes and no new file is left. A surrogate pair whose halves
// lie in two pieces of the buffer, at those places too, is saved.
TEST(PieceEncoder, LoneSurrogatesAtThePartsEdgesRefuseALargeSave) {
    const QString dir = tovtest::freshFolder(QStringLiteral("pieces-lone"));
    const QString file = dir + QStringLiteral("/doc.txt");
    const QByteArray old("old \xE3\x81\x82");
    const QString base = millionsOfUnits();
    const qsizetype last = base.size() - 1;
    constexpr qsizetype kSlice = 64 * 1024;
    constexpr qsizetype kPart = 1024 * 1024;
    const qsizetype places[] = {0,     1,         kSlice - 1,    kSlice,    kSlice + 1, kPart - 1,
                                kPart, kPart + 1, 2 * kPart - 1, 2 * kPart, last - 1,   last};
    for (const qsizetype at : places)
        for (const char16_t surrogate : {char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00)}) {
            SCOPED_TRACE(QStringLiteral("unit %1 at %2").arg(int(surrogate), 0, 16).arg(at).toStdString());
            ASSERT_TRUE(tovtest::writeFile(file, old));
            TextBuffer buffer;
            buffer.setText(base);
            ASSERT_TRUE(buffer.replace(at, 1, QString(QChar(surrogate))));
            tovtest::RecordingAlertSink sink;
            const SaveResult r = saveFile(tovtest::installedAlerts(), piecesOfBuffer(buffer), file, nullptr,
                                          {E::UTF8, L::LF, false});
            EXPECT_EQ(r.status, SaveStatus::Garbled);
            EXPECT_EQ(sink.alerts.size(), 1);
            EXPECT_EQ(tovtest::readFile(file), old);
            EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList{QStringLiteral("doc.txt")});
        }
    TextBuffer buffer;
    buffer.setText(base);
    // The first end of a piece at or past each place: a pair put across it.
    std::vector<qsizetype> ends;
    qsizetype end = 0;
    buffer.forEachPiece([&](QStringView piece) {
        end += piece.size();
        ends.push_back(end);
        return true;
    });
    std::vector<qsizetype> seams;
    for (const qsizetype at : {kSlice, kPart, 2 * kPart}) {
        const qsizetype seam = *std::lower_bound(ends.begin(), ends.end(), at);
        ASSERT_TRUE(buffer.replace(seam - 1, 1, QString(QChar(0xD83D))));
        ASSERT_TRUE(buffer.replace(seam, 1, QString(QChar(0xDE00))));
        seams.push_back(seam);
    }
    end = 0;
    int split = 0;
    buffer.forEachPiece([&](QStringView piece) {
        end += piece.size();
        split += std::count(seams.begin(), seams.end(), end) != 0 && piece.back().isHighSurrogate();
        return true;
    });
    ASSERT_EQ(split, 3);
    const SaveResult r =
        saveFile(tovtest::installedAlerts(), piecesOfBuffer(buffer), file, nullptr, {E::UTF8, L::LF, false});
    ASSERT_EQ(r.status, SaveStatus::Saved);
    EXPECT_TRUE(tovtest::readFile(file) == buffer.text().toUtf8());
}
