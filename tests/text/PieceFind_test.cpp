// Searches over a text's pieces find what the matcher finds in the joined text, wherever the pieces
// and the stretches they are read in are cut, and stop when asked.
#include "text/PieceFind.h"
#include "text/forText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QString u(const char32_t* text) {
    return QString::fromUcs4(text);
}

// The text cut into pieces of `size` units (0: one piece); the strings hold the storage.
struct Cut {
    Cut(const QString& text, qsizetype size) {
        for (qsizetype at = 0; at<text.size(); at += size> 0 ? size : text.size())
            parts.push_back(text.mid(at, size > 0 ? size : text.size()));
        for (const QString& part : parts)
            pieces.append(part);
    }
    std::vector<QString> parts;
    PieceFind::Pieces pieces;
};

// What the find panel's searches give in the joined text: the first occurrence from `from` that
// ends by `end`, and the last of the occurrences taken left to right without overlap that ends by
// `limit`.
qsizetype firstIn(const QString& text, const QString& find, qsizetype from, qsizetype end,
                  Qt::CaseSensitivity cs) {
    const qsizetype hit = forText::FindMatcher(find, cs).indexIn(QStringView(text).first(end), from);
    return find.isEmpty() ? -1 : hit;
}

qsizetype lastIn(const QString& text, const QString& find, qsizetype limit, Qt::CaseSensitivity cs) {
    if (find.isEmpty()) return -1;
    const forText::FindMatcher matcher(find, cs);
    const QStringView head = QStringView(text).first(limit);
    qsizetype last = -1;
    for (qsizetype hit = matcher.indexIn(head, 0); hit >= 0; hit = matcher.indexIn(head, hit + find.size()))
        last = hit;
    return last;
}

struct SearchCase {
    const char* what;
    QString text, find;
};

} // namespace

TEST(PieceFind, FindsWhatTheMatcherFindsInTheJoinedText) {
    const QString pair = u(U"\U00010428"); // DESERET SMALL LETTER LONG I, upper case U+10400
    const QString half(QChar(0xD801));
    const SearchCase cases[] = {
        {"letter case", u(U"abcABCabc"), u(U"aBc")},
        {"across the pieces", u(U"xxabcxxABCxx"), u(U"bcx")},
        {"overlapping itself", u(U"aaaaaAa"), u(U"aa")},
        {"a border of its own", u(U"abaabababa"), u(U"aba")},
        {"nowhere", u(U"abcabc"), u(U"x")},
        {"a pair ignoring case", u(U"x\U00010400y") + pair + u(U"z"), pair},
        {"opening with half a pair", pair + u(U"ab") + u(U"\U00010400") + u(U"AB"),
         QString(pair.at(1)) + u(U"Ab")},
        // Half a pair alone is compared as itself, never as the U+FFFD a folded string makes of it.
        {"half a pair in a border of its own",
         u(U"0X") + half + u(U"\uFF21X") + half + u(U"\uFF21X") + half + u(U"\uFF21x"),
         u(U"X") + half + u(U"\uFF21X") + half},
        {"half a pair closing a border", u(U"xa") + half + u(U"a") + half + u(U"A") + half,
         u(U"a") + half + u(U"A") + half},
        {"half a pair opening a border",
         u(U"z") + pair.at(1) + u(U"a") + pair + u(U"a") + pair + u(U"a") + pair,
         pair.at(1) + u(U"A\U00010400")},
        {"empty find text", u(U"abc"), QString()},
        {"empty text", QString(), u(U"a")},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Qt::CaseSensitivity cs : {Qt::CaseInsensitive, Qt::CaseSensitive}) {
            for (const qsizetype size : {0, 1, 2, 3}) {
                const Cut cut(c.text, size);
                const qsizetype n = c.text.size();
                for (qsizetype at = 0; at <= n; ++at) {
                    SCOPED_TRACE(testing::Message()
                                 << "pieces of " << size << ", at " << at << ", cs " << cs);
                    EXPECT_EQ(PieceFind::first(cut.pieces, c.find, at, cs, nullptr),
                              firstIn(c.text, c.find, at, n, cs));
                    EXPECT_EQ(PieceFind::first(cut.pieces, c.find, 0, cs, nullptr, at),
                              firstIn(c.text, c.find, 0, at, cs));
                    EXPECT_EQ(PieceFind::lastBefore(cut.pieces, c.find, at, cs, nullptr),
                              lastIn(c.text, c.find, at, cs));
                }
            }
        }
    }
}

// A long text is read a stretch at a time: an occurrence is found wherever it lies against the
// stretches' ends and the pieces' (a document's chunks), a short find text and a long one, which is
// read in shorter stretches.
TEST(PieceFind, FindsAnOccurrenceWhereverItLiesInALongText) {
    const QString pair = u(U"\U00010428");
    const QString longFind = u(U"\U00010400") + QString(300, QLatin1Char('c'));
    const SearchCase cases[] = {
        {"short", QString(), u(U"NeEdLe")},
        {"a pair", QString(), u(U"\U00010400")},
        {"long", QString(), longFind},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString placed = c.find.toLower();
        const QString text(600 * 1024, QLatin1Char('b'));
        // Around the ends of the stretches of either length, and the last place in the text.
        const qsizetype m = placed.size();
        const qsizetype places = PieceFind::placesPerStretch(c.find.size());
        // The ends of the first stretches forward and backward, of a piece, and of the text.
        const qsizetype backward = text.size() - c.find.size() - places + 1;
        for (const qsizetype end :
             {places, 2 * places, backward, backward - places, qsizetype(100 * 2048), text.size()}) {
            // Cut by the end before, inside and after the occurrence.
            for (const qsizetype before : {m + 1, m, m - 1, m / 2 + 1, m / 2, qsizetype(2), qsizetype(1),
                                           qsizetype(0), qsizetype(-1)}) {
                const qsizetype at = end - before;
                if (at + m > text.size()) continue;
                QString placedText = text;
                placedText.replace(at, placed.size(), placed);
                const Cut cut(placedText, 2048);
                const qsizetype where =
                    firstIn(placedText, c.find, 0, placedText.size(), Qt::CaseInsensitive);
                ASSERT_GE(where, 0);
                EXPECT_EQ(PieceFind::first(cut.pieces, c.find, 0, Qt::CaseInsensitive, nullptr), where) << at;
                EXPECT_EQ(PieceFind::first(cut.pieces, c.find, where + 1, Qt::CaseInsensitive, nullptr), -1)
                    << at;
                EXPECT_EQ(PieceFind::lastBefore(cut.pieces, c.find, placedText.size(), Qt::CaseInsensitive,
                                                nullptr),
                          lastIn(placedText, c.find, placedText.size(), Qt::CaseInsensitive))
                    << at;
            }
        }
    }
}

TEST(PieceFind, AStoppedSearchSaysSo) {
    const QString text(1024 * 1024, QLatin1Char('a'));
    const Cut cut(text, 2048);
    const std::atomic<bool> stop{true};
    EXPECT_EQ(PieceFind::first(cut.pieces, u(U"b"), 0, Qt::CaseInsensitive, &stop), PieceFind::kStopped);
    EXPECT_EQ(PieceFind::lastBefore(cut.pieces, u(U"b"), text.size(), Qt::CaseInsensitive, &stop),
              PieceFind::kStopped);
    EXPECT_EQ(PieceFind::lastBefore(cut.pieces, u(U"aa"), text.size(), Qt::CaseInsensitive, &stop),
              PieceFind::kStopped);
    const std::atomic<bool> go{false};
    EXPECT_EQ(PieceFind::first(cut.pieces, u(U"b"), 0, Qt::CaseInsensitive, &go), -1);
}
