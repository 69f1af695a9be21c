// The benchmark text: a large Japanese/English mix made deterministically in memory.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bench {

// About `bytes` of UTF-8 worth of lines mixing kana, kanji, full-width letters, ideographic
// spaces, trailing blanks, some CJK compatibility ideographs and combining marks, and English
// words separated from Japanese by blanks. The same seed gives the same text.
inline QString japaneseEnglishText(qsizetype bytes, quint32 seed = 12345) {
    static const char16_t* const pieces[] = {
        u"これは日本語の文章です。", u"カタカナとひらがな", u"漢字仮名交じり文", u"ＡＢＣ１２３",
        u"\u3000全角空白", u"テスト Test", u"東京 Tokyo", u"の text と", u"\uF900\uFA10互換漢字",
        u"e\u0301\u0301 cafe\u0301", u"が\u3099", u"English words here. ", u"数字 2024 年",
        u"（括弧） 「鉤括弧」", u"   ", u"ｶﾀｶﾅ", u"Lorem ipsum dolor sit amet, ",
    };
    constexpr int count = int(sizeof(pieces) / sizeof(pieces[0]));
    QString out;
    out.reserve(bytes / 2);
    quint32 state = seed;
    qsizetype utf8 = 0;
    while (utf8 < bytes) {
        state = state * 1664525u + 1013904223u;
        const QString piece = QString::fromUtf16(pieces[(state >> 16) % count]);
        out += piece;
        utf8 += piece.toUtf8().size();
        if (((state >> 8) & 15) == 0) {
            out += (state & 1) ? QStringLiteral("  \n") : QStringLiteral("\n");
            utf8 += 3;
        }
    }
    return out;
}

// Pure ASCII text of about `bytes` bytes.
inline QString asciiText(qsizetype bytes) {
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789.\n");
    QString out;
    out.reserve(bytes);
    while (out.size() < bytes)
        out += line;
    return out;
}

// Seconds taken by f().
template <class F> double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of `runs` runs of f(), in seconds.
template <class F> double best(F&& f, int runs = 3) {
    double fastest = 1e30;
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, seconds(f));
    return fastest;
}

// Writes a whole file; false when it cannot.
inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline void printRatio(const char* what, double ours, double baseline) {
    std::printf("%-48s ours %8.3f s  baseline %8.3f s  ratio %.3f\n", what, ours, baseline,
                baseline > 0 ? ours / baseline : 0.0);
}

// Whether `ours` took at most `goal` times the baseline's time.
inline void printGoal(double ours, double baseline, double goal) {
    std::printf("  goal: at most %.1fx the baseline's time: %s\n", goal,
                baseline > 0 && ours <= goal * baseline ? "met" : "MISSED");
}

} // namespace bench
