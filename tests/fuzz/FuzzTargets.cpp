#include "FuzzTargets.h"

#include "fileio/Codecs.h"
#include "fileio/EncodingTables.h"
#include "fileio/TextGuess.h"
#include "formatting/FormattingXml.h"
#include "shared/Alerts.h"
#include "text/PcreRegex.h"
#include "text/forRegExMBSGeneral.h"

#include <QByteArray>

#include <chrono>

namespace FuzzTargets {

namespace {

// A decoder must refuse or give well-formed UTF-16 that its encoder takes back.
QString checkDecoded(const char* name, const std::optional<QString>& text) {
    if (text && !Codecs::isWellFormed(*text))
        return QStringLiteral("%1 decoded to ill-formed UTF-16").arg(name);
    return {};
}

// The pieces of an input: a first byte picks the split, the rest is cut in three UTF-8 texts.
struct Pieces {
    QString a, b, c;
    quint8 flags = 0;
};

Pieces cut(QByteArrayView data) {
    Pieces p;
    if (data.isEmpty()) return p;
    p.flags = quint8(data[0]);
    const QByteArrayView rest = data.sliced(1);
    // A NUL byte separates the pieces, so a fuzzer's dictionary entries stay whole.
    const qsizetype first = rest.indexOf('\0');
    const qsizetype second = first < 0 ? -1 : rest.sliced(first + 1).indexOf('\0');
    if (first < 0) {
        p.a = QString::fromUtf8(rest);
        return p;
    }
    p.a = QString::fromUtf8(rest.first(first));
    if (second < 0) {
        p.b = QString::fromUtf8(rest.sliced(first + 1));
        return p;
    }
    p.b = QString::fromUtf8(rest.sliced(first + 1, second));
    p.c = QString::fromUtf8(rest.sliced(first + 1 + second + 1));
    return p;
}

class SilentAlerts : public Other::AlertSink {
public:
    Other::AlertButton showAlert(const Other::AlertRequest&) override { return Other::AlertButton::None; }
};

} // namespace

QString codecs(QByteArrayView data) {
    QString broke;
    const auto note = [&](const QString& what) {
        if (broke.isEmpty() && !what.isEmpty()) broke = what;
    };

    const std::optional<QString> utf8 = Codecs::decodeUTF8(data);
    note(checkDecoded("UTF-8", utf8));
    if (utf8 && utf8->toUtf8() != data) note(QStringLiteral("UTF-8 did not encode back to its bytes"));

    for (const bool big : {false, true}) {
        const std::optional<QString> utf16 = Codecs::decodeUTF16(data, big);
        note(checkDecoded(big ? "UTF-16BE" : "UTF-16LE", utf16));
        if (!utf16) continue;
        const QByteArrayView mark = big ? QByteArrayView("\xFE\xFF", 2) : QByteArrayView("\xFF\xFE", 2);
        const QByteArrayView body = data.startsWith(mark) ? data.sliced(2) : data;
        const std::optional<QByteArray> back = Codecs::encodeUTF16(*utf16, big);
        if (!back || *back != body) note(QStringLiteral("UTF-16 did not encode back to its bytes"));
    }

    bool ascii = true;
    for (const char byte : data)
        ascii = ascii && quint8(byte) < 0x80;
    const std::optional<QByteArray> asciiBack = Codecs::encodeASCII(QString::fromLatin1(data));
    if (ascii != asciiBack.has_value() || (asciiBack && *asciiBack != data))
        note(QStringLiteral("ASCII refused or changed plain ASCII"));

    const std::optional<QString> cp932 = Codecs::decodeCP932(data);
    note(checkDecoded("CP932", cp932));
    if (cp932) {
        if (!Codecs::cp932DecodesTo(data, *cp932)) note(QStringLiteral("CP932 decode and its test disagree"));
        // Duplicate codes re-encode to Perl's pick, which must decode to the same text.
        const std::optional<QByteArray> back = Codecs::encodeCP932(*cp932);
        if (!back || Codecs::decodeCP932(*back) != cp932) note(QStringLiteral("CP932 did not round-trip"));
    }

    const std::optional<QString> mac = Codecs::decodeMacJapanese(data);
    note(checkDecoded("MacJapanese", mac));
    if (mac) {
        if (!Codecs::macJapaneseDecodesTo(data, *mac))
            note(QStringLiteral("MacJapanese decode and its test disagree"));
        const std::optional<QByteArray> back = Codecs::encodeMacJapanese(*mac);
        if (!back || Codecs::decodeMacJapanese(*back) != mac)
            note(QStringLiteral("MacJapanese did not round-trip"));
    }

    const qint64 bom = TextGuess::DetectBOMInBytes(data);
    const bool hasMark = data.startsWith("\xEF\xBB\xBF") || data.startsWith(QByteArrayView("\xFF\xFE", 2)) ||
                         data.startsWith(QByteArrayView("\xFE\xFF", 2)) ||
                         data.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4));
    if ((bom != EncodingID::NotDetermined) != hasMark) note(QStringLiteral("byte-order mark misread"));
    return broke;
}

QString controlChars(QByteArrayView data) {
    const QString text = QString::fromUtf8(data);
    const QString decoded = Formatting::ControlCharDecode(text);
    if (!Codecs::isWellFormed(decoded)) return QStringLiteral("decoding made ill-formed UTF-16");
    const QString encoded = Formatting::ControlCharEncode(text);
    if (!text.contains(QStringLiteral("<#\u2613")) && Formatting::ControlCharDecode(encoded) != text)
        return QStringLiteral("decode(encode(text)) is not the text");
    return {};
}

QString replaceAll(QByteArrayView data) {
    static SilentAlerts silent;
    Other::setAlertSink(&silent); // a pattern that does not compile is reported, not shown
    const Pieces p = cut(data);
    PcreOptions options;
    options.caseless = p.flags & 1;
    options.multiline = !(p.flags & 2);
    // A small budget: a pattern that backtracks without end must stop, not hang the run.
    PcreBudget::setAllowance(PcreAllowance{std::chrono::milliseconds(20), 64});
    const QString result = forRegExMBSGeneral::ReplaceAllWithOptions(p.c, p.a, p.b, options);
    PcreBudget::setAllowance(PcreAllowance{});
    if (!Codecs::isWellFormed(result)) return QStringLiteral("replace-all made ill-formed UTF-16");
    return {};
}

} // namespace FuzzTargets
