// One-pass replace-all, with and without letter case, and text widths.
#include "CancellingHost.h"
#include "text/LongWork.h"
#include "text/NSFont.h"
#include "text/forText.h"

#include <QFontInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

QString u(const char32_t* text) {
    return QString::fromUcs4(text);
}

struct ReplaceCase {
    const char* what;
    QString source, find, replacement;
    QString caseless; // ReplaceFastAll
    QString exact;    // ReplaceFastAllB
};

} // namespace

TEST(forText, ReplaceAllTable) {
    const QString smile = u(U"\U0001F600");
    const ReplaceCase cases[] = {
        {"letter case", u(U"Apple apple APPLE"), u(U"apple"), u(U"pear"), u(U"pear pear pear"),
         u(U"Apple pear APPLE")},
        {"overlapping finds", u(U"aaa"), u(U"aa"), u(U"b"), u(U"ba"), u(U"ba")},
        {"at start and end", u(U",a,"), u(U","), u(U";"), u(U";a;"), u(U";a;")},
        {"whole text", u(U"abc"), u(U"ABC"), u(U"x"), u(U"x"), u(U"abc")},
        {"no occurrence", u(U"abc"), u(U"d"), u(U"x"), u(U"abc"), u(U"abc")},
        {"find longer than source", u(U"ab"), u(U"abc"), u(U"x"), u(U"ab"), u(U"ab")},
        {"empty replacement removes", u(U"a-b-c"), u(U"-"), QString(), u(U"abc"), u(U"abc")},
        {"replacement holds the find", u(U"aXa"), u(U"a"), u(U"aa"), u(U"aaXaa"), u(U"aaXaa")},
        {"replacement never case-adjusted", u(U"ABC"), u(U"b"), u(U"xY"), u(U"AxYC"), u(U"ABC")},
        {"empty source", QString(), u(U"a"), u(U"b"), QString(), QString()},
        {"empty source and find", QString(), QString(), u(U"b"), QString(), QString()},
        {"empty find keeps text", u(U"abc"), QString(), u(U"x"), u(U"abc"), u(U"abc")},
        {"non-ASCII case", u(U"Äpfel äpfel"), u(U"ÄPFEL"), u(U"x"), u(U"x x"), u(U"Äpfel äpfel")},
        {"Japanese", u(U"日本語と日本"), u(U"日本"), u(U"にほん"), u(U"にほん語とにほん"),
         u(U"にほん語とにほん")},
        {"astral find", u(U"a\U0001F600b\U0001F600"), smile, u(U"!"), u(U"a!b!"), u(U"a!b!")},
        {"astral replacement", u(U"a-b"), u(U"-"), smile, u(U"a\U0001F600b"), u(U"a\U0001F600b")},
        {"text around astral", u(U"\U0001F600a\U0001F600"), u(U"a"), u(U"b"), u(U"\U0001F600b\U0001F600"),
         u(U"\U0001F600b\U0001F600")},
        {"no normalization", u(U"e\u0301 \u00E9"), u(U"\u00E9"), u(U"E"), u(U"e\u0301 E"), u(U"e\u0301 E")},
        {"CR LF", u(U"a\r\nb\r\n"), u(U"\r\n"), u(U"\n"), u(U"a\nb\n"), u(U"a\nb\n")},
        // The second half of a pair found alone, ignoring case as exactly (U+10400 has a case).
        {"find opens with a low surrogate", u(U"a\U00010400x\U00010400x"), QString(QChar(0xDC00)) + u(U"x"),
         QString(QChar(0xDC00)) + u(U"Z"), u(U"a\U00010400Z\U00010400Z"), u(U"a\U00010400Z\U00010400Z")},
        {"low surrogate then letter case", u(U"\U00010400X \U00010428x"), QString(QChar(0xDC00)) + u(U"x"),
         u(U"-"), QString(QChar(0xD801)) + u(U"- \U00010428x"), u(U"\U00010400X \U00010428x")},
        {"NUL removed", QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0), QString(QChar(0)),
         QString(), u(U"ab"), u(U"ab")},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(forText::ReplaceFastAll(c.source, c.find, c.replacement), c.caseless) << c.what;
        EXPECT_EQ(forText::ReplaceFastAllB(c.source, c.find, c.replacement), c.exact) << c.what;
    }
}

// A find text of one unit, found exactly, at the edges of the runs of units that are compared at
// once: side by side, far apart, first and last, and half of a pair.
TEST(forText, ReplaceAllOfOneUnitFoundExactly) {
    const QString run(37, QLatin1Char('x'));
    const struct {
        const char* what;
        QString source, find, replacement, exact;
    } cases[] = {
        {"side by side", u(U"--a---"), u(U"-"), u(U"+"), u(U"++a+++")},
        {"far apart", u(U"\u301C") + run + u(U"\u301C") + run + run + u(U"\u301C"), u(U"\u301C"),
         u(U"\uFF5E"), u(U"\uFF5E") + run + u(U"\uFF5E") + run + run + u(U"\uFF5E")},
        {"letter case kept", u(U"aAaA"), u(U"a"), u(U"b"), u(U"bAbA")},
        {"the unit alone", u(U"\u2212"), u(U"\u2212"), u(U"\uFF0D"), u(U"\uFF0D")},
        {"half of a pair", u(U"a\U0001F600b"), QString(QChar(0xD83D)), u(U"x"),
         u(U"ax") + QChar(0xDE00) + u(U"b")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forText::ReplaceFastAllB(c.source, c.find, c.replacement), c.exact) << c.what;
}

TEST(forText, ReplaceAllHandlesLargeTextsWithManyOccurrences) {
    // 10 MiB of UTF-16 with an occurrence every six units: one pass keeps this quick.
    const qsizetype units = 10 * 1024 * 1024 / 2;
    QString source;
    source.reserve(units);
    while (source.size() + 6 <= units)
        source.append(QStringLiteral("Apple "));
    const qsizetype count = source.size() / 6;

    const QString caseless = forText::ReplaceFastAll(source, QStringLiteral("APPLE"), QStringLiteral("pear"));
    EXPECT_EQ(caseless.size(), count * 5);
    EXPECT_TRUE(caseless.startsWith(QStringLiteral("pear pear ")));
    EXPECT_EQ(caseless.count(QStringLiteral("pear")), count);

    const QString exact = forText::ReplaceFastAllB(source, QStringLiteral(" "), QString());
    EXPECT_EQ(exact.size(), count * 5);
    EXPECT_EQ(forText::ReplaceFastAllB(source, QStringLiteral("APPLE"), QStringLiteral("x")), source);
}

// A long text is searched a stretch at a time: an occurrence is found wherever it lies against
// the stretches' ends (the matcher's, ignoring case, and the one of a find text that opens with
// half a pair), exactly where the search of the whole text in one piece finds it.
TEST(forText, AnOccurrenceIsFoundWhereverItLiesInALongText) {
    const qsizetype units = 3 * 1024 * 1024;
    const QString pair = u(U"\U00010428"); // DESERET SMALL LETTER LONG I, upper case U+10400
    const struct {
        const char* what;
        QString find, placed;
        Qt::CaseSensitivity cs;
    } cases[] = {
        {"exact", u(U"needle"), u(U"needle"), Qt::CaseSensitive},
        {"one unit", u(U"\u301C"), u(U"\u301C"), Qt::CaseSensitive},
        {"ignoring case", u(U"NeEdLe"), u(U"needle"), Qt::CaseInsensitive},
        {"a pair ignoring case", u(U"x\U00010400y"), u(U"X") + pair + u(U"Y"), Qt::CaseInsensitive},
        {"opening with half a pair", QString(pair.at(1)) + u(U"Ab"), pair + u(U"ab"), Qt::CaseInsensitive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const forText::FindMatcher matcher(c.find, c.cs);
        const qsizetype into = c.placed.size() - c.find.size(); // where the find text starts in it
        ASSERT_EQ(matcher.indexIn(c.placed, 0), into);
        QString text(units, QLatin1Char('a'));
        const QString filler(c.placed.size(), QLatin1Char('a'));
        // The places around each power of two from 64 Ki units on: any stretch of such a size ends
        // at one of them.
        for (qsizetype power = 64 * 1024; power < units; power *= 2) {
            for (qsizetype at = power - qsizetype(c.placed.size()); at <= power + 1; ++at) {
                text.replace(at, c.placed.size(), c.placed);
                const qsizetype where = at + into;
                EXPECT_EQ(matcher.indexIn(text, 0), where) << "at " << at;
                EXPECT_EQ(matcher.indexIn(text, where), where) << "at " << at;
                EXPECT_EQ(matcher.indexIn(text, where + 1), -1) << "at " << at;
                text.replace(at, c.placed.size(), filler);
            }
        }
    }
}

// Searched backwards a stretch at a time, an occurrence is found wherever it lies against the
// stretches' ends, exactly where the search of the whole text in one piece finds it: the last that
// ends at or before the limit, surrogate pairs and a find text opening with half a pair included.
TEST(forText, TheLastOccurrenceIsFoundWhereverItLiesInALongText) {
    const qsizetype units = 1024 * 1024;
    const QString pair = u(U"\U00010428"); // DESERET SMALL LETTER LONG I, upper case U+10400
    const struct {
        const char* what;
        QString find, placed;
        Qt::CaseSensitivity cs;
    } cases[] = {
        {"exact", u(U"needle"), u(U"needle"), Qt::CaseSensitive},
        {"one unit", u(U"\u301C"), u(U"\u301C"), Qt::CaseSensitive},
        {"ignoring case", u(U"NeEdLe"), u(U"needle"), Qt::CaseInsensitive},
        {"a pair ignoring case", u(U"x\U00010400y"), u(U"X") + pair + u(U"Y"), Qt::CaseInsensitive},
        {"opening with half a pair", QString(pair.at(1)) + u(U"Ab"), pair + u(U"ab"), Qt::CaseInsensitive},
        {"ending with half a pair", u(U"Ab") + QString(pair.at(0)), u(U"ab") + pair, Qt::CaseInsensitive},
        {"letters that fold alike", u(U"\u212A\u03C2\u017F"), u(U"k\u03A3S"), Qt::CaseInsensitive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const forText::FindMatcher matcher(c.find, c.cs);
        const qsizetype n = c.find.size();
        const qsizetype into = c.placed.size() - n - (c.find.back().isHighSurrogate() ? 1 : 0);
        ASSERT_EQ(matcher.lastIndexIn(c.placed, c.placed.size()), into);
        QString text(units, QLatin1Char('a'));
        const QString filler(c.placed.size(), QLatin1Char('a'));
        // The places around each power of two from 64 Ki units on, counted from the limit (the
        // text's end) as a backward search counts its stretches, and from the start: any stretch
        // of such a size ends at one of them.
        for (qsizetype power = 64 * 1024; power < units; power *= 2) {
            for (const qsizetype cut : {units - power, power}) {
                for (qsizetype at = cut - 2 * qsizetype(c.placed.size()) - 1; at <= cut + 1; ++at) {
                    text.replace(at, c.placed.size(), c.placed);
                    const qsizetype where = at + into;
                    EXPECT_EQ(matcher.lastIndexIn(text, units), where) << "at " << at;
                    EXPECT_EQ(matcher.lastIndexIn(text, where + n), where) << "at " << at;
                    EXPECT_EQ(matcher.lastIndexIn(text, where + n - 1), -1) << "at " << at;
                    text.replace(at, c.placed.size(), filler);
                }
            }
        }
    }
}

namespace {

// The last occurrence before each limit, at and around the text's start and end, is where
// lastIndexOf finds it in the text up to the limit, ignoring case and exactly.
void expectLastAsLastIndexOf(const QString& text, const QString& find) {
    for (const Qt::CaseSensitivity cs : {Qt::CaseInsensitive, Qt::CaseSensitive}) {
        const forText::FindMatcher matcher(find, cs);
        for (qsizetype limit = 0; limit <= text.size() + 1; ++limit) {
            // Searched from the last place where an occurrence may start: from the view's end,
            // Qt 6.4 looks for a find text of one unit at the unit past it too.
            const qsizetype upTo = std::min(limit, text.size()), from = upTo - find.size();
            const qsizetype expected =
                from < 0 ? -1 : QStringView(text).first(upTo).lastIndexOf(find, from, cs);
            ASSERT_EQ(matcher.lastIndexIn(text, limit), expected)
                << "limit " << limit << (cs == Qt::CaseInsensitive ? " ignoring case" : " exactly");
        }
    }
}

} // namespace

// Ignoring case, the letters that fold to the same letter are one, and only those: the forms of
// sigma, the Kelvin sign, the long s, a letter beyond the basic plane in both of its cases (a pair
// whose second half folds with its first), never the dotted and dotless i of Turkish, ß and "ss",
// nor a kana whose code ends in the byte of a Latin letter.
TEST(forText, TheLastOccurrenceIgnoringCaseIsWhereLastIndexOfFindsIt) {
    const QString longFind = QString(150, QLatin1Char('a')) + u(U"\u212A") + QString(150, QLatin1Char('B'));
    const struct {
        const char* what;
        QString text, find;
    } cases[] = {
        {"sigma forms", u(U"\u03A3\u03B1\u03C2 \u03C3\u03B1\u03C3 \u03C2\u0391\u03A3"),
         u(U"\u03C3\u03B1\u03C2")},
        {"final sigma alone", u(U"\u03A3\u03C3\u03C2x"), u(U"\u03C2")},
        {"Kelvin sign", u(U"K k \u212A kelvin \u212Aelvin"), u(U"\u212AELVIN")},
        {"Kelvin sign found as k", u(U"\u212A k K"), u(U"k")},
        {"dotless and dotted i", u(U"I \u0131 i \u0130 I\u0307"), u(U"\u0131")},
        {"dotted capital I", u(U"I \u0131 i \u0130 I\u0307"), u(U"\u0130")},
        {"i", u(U"I \u0131 i \u0130 I\u0307"), u(U"i")},
        {"long s", u(U"\u017Fun Sun sun"), u(U"SUN")},
        {"sharp s is not ss", u(U"stra\u00DFe strasse"), u(U"\u00DF")},
        {"ss is not sharp s", u(U"stra\u00DFe"), u(U"ss")},
        {"a pair in both cases", u(U"\U00010400\U00010428\U00010400x"), u(U"\U00010428")},
        {"a pair then a letter", u(U"\U00010400X\U00010428x\U00010400y"), u(U"\U00010428X")},
        {"a letter then a pair", u(U"x\U00010400 X\U00010428 X\U00010401"), u(U"x\U00010428")},
        {"the pair of another plane", u(U"\U0001E900\U0001E922 \U0001E922"), u(U"\U0001E900")},
        {"a pair's first half", u(U"\U00010400a\U00010428A"), QString(QChar(0xD801))},
        {"ending with a pair's first half", u(U"a\U00010400 A\U00010428"), u(U"a") + QChar(0xD801)},
        {"half a pair inside", u(U"a\U00010400b A") + QChar(0xDC00) + u(U"B"),
         u(U"A") + QChar(0xDC00) + u(U"B")},
        {"kana ending in a letter's byte", u(U"\u3071q\u3051Q\u3071"), u(U"Q")},
        {"one unit at the start and the end", u(U"Abca"), u(U"a")},
        {"overlapping occurrences", u(U"aAaAa"), u(U"AAa")},
        {"the whole text", u(U"Tovarel"), u(U"tOVAREL")},
        {"longer than the text", u(U"abc"), u(U"ABCD")},
        {"nothing to find in", QString(), u(U"a")},
        {"longer than a skip reaches",
         QString(40, QLatin1Char('a')) + longFind.toLower() + u(U"x") + longFind.toUpper() +
             QString(40, QLatin1Char('b')),
         longFind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectLastAsLastIndexOf(c.text, c.find);
    }
}

// Texts made at random from letters with case, the foldings above and halves of pairs, searched
// for pieces of themselves with their letters' case changed: the same as lastIndexOf, every time.
TEST(forText, TheLastOccurrenceInRandomTextsIsWhereLastIndexOfFindsIt) {
    QStringList pieces;
    for (const char32_t c :
         std::u32string_view(U"aAkK\u212AsS\u017F\u03C3\u03C2\u03A3iI\u0131\u0130\u00DF\u3071q"
                             U"\U00010400\U00010428\U0001E900\U0001E922"))
        pieces.append(QString::fromUcs4(&c, 1));
    for (const char16_t half : {char16_t(0xD801), char16_t(0xDC00), char16_t(0xDC28)})
        pieces.append(QString(QChar(half)));
    const qsizetype count = pieces.size();
    std::mt19937 random(20241216);
    const auto below = [&](qsizetype n) { return qsizetype(random() % std::uint32_t(n)); };
    for (int round = 0; round < 10000; ++round) {
        QString text;
        for (qsizetype i = below(24); i > 0; --i)
            text += pieces[below(count)];
        QString find;
        if (text.isEmpty() || below(4) == 0) {
            for (qsizetype i = 1 + below(3); i > 0; --i)
                find += pieces[below(count)];
        } else {
            const qsizetype start = below(text.size());
            find = text.sliced(start, 1 + below(std::min<qsizetype>(5, text.size() - start)));
            for (QChar& c : find) {
                if (below(2) == 0) c = below(2) == 0 ? c.toUpper() : c.toLower();
            }
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        // A find text that opens with the second half of a pair is found otherwise ignoring case.
        if (find.front().isLowSurrogate()) {
            const forText::FindMatcher exact(find, Qt::CaseSensitive);
            ASSERT_EQ(exact.lastIndexIn(text, text.size()), text.lastIndexOf(find));
            continue;
        }
        expectLastAsLastIndexOf(text, find);
    }
}

TEST(forText, TextWidthMeasuresInTheFontAndItsJapaneseFallback) {
    const QFont japanese = NSFont::getNSFont(QStringLiteral("NotoSansCJKjp-Regular"), 12);
    const double em = QFontInfo(japanese).pixelSize();
    EXPECT_EQ(forText::textWidth(QString(), japanese), 0.0);
    // Ideographs are one em wide.
    EXPECT_NEAR(forText::textWidth(QStringLiteral("日本語"), japanese), 3 * em, 0.5);
    // A Latin font draws kanji from the Japanese fallback, at the same size.
    const QFont latin = NSFont::getNSFont(QStringLiteral("DejaVuSans"), 12);
    EXPECT_NEAR(forText::textWidth(QStringLiteral("日本"), latin), 2 * em, 0.5);
    // Widths follow the size and the length of the text.
    const double small = forText::textWidth(QStringLiteral("abcabc"), latin);
    EXPECT_GT(small, 0.0);
    EXPECT_NEAR(forText::textWidth(QStringLiteral("abcabcabcabc"), latin), 2 * small, 1.0);
    EXPECT_NEAR(
        forText::textWidth(QStringLiteral("abcabc"), NSFont::getNSFont(QStringLiteral("DejaVuSans"), 24)),
        2 * small, 1.5);
}

namespace {

// A text of NUL units in memory that nothing has read yet: the kernel maps a page of it only once
// it is read, so that the pages mapped tell how much of it a search read.
class UnreadText {
public:
    explicit UnreadText(qsizetype units)
        : bytes_(std::size_t(units) * sizeof(char16_t)),
          memory_(mmap(nullptr, bytes_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
    ~UnreadText() {
        if (memory_ != MAP_FAILED) munmap(memory_, bytes_);
    }
    UnreadText(const UnreadText&) = delete;
    UnreadText& operator=(const UnreadText&) = delete;

    bool mapped() const { return memory_ != MAP_FAILED; }
    QStringView text() const {
        return QStringView(static_cast<const char16_t*>(memory_), qsizetype(bytes_ / sizeof(char16_t)));
    }
    // The bytes of the text that have been read (whole pages, or the huge pages a read may map).
    qint64 bytesRead() const {
        const long page = sysconf(_SC_PAGESIZE);
        std::vector<unsigned char> resident((bytes_ + std::size_t(page) - 1) / std::size_t(page));
        if (mincore(memory_, bytes_, resident.data()) != 0) return -1;
        qint64 pages = 0;
        for (const unsigned char r : resident)
            pages += r & 1;
        return pages * page;
    }

private:
    std::size_t bytes_;
    void* memory_;
};

} // namespace

// A cancel ends a search of a long text within a few stretches of it, wherever the search runs:
// forwards and backwards, exactly and ignoring case, on the main thread (cancelled at its first
// pump) and beside it (cancelled before it reads), of a text of 64 MiB that holds no occurrence.
TEST(forText, ACancelEndsASearchWithinAFewStretchesOfALongText) {
    const QString pair = u(U"\U00010428");
    const struct {
        const char* what;
        QString find;
        Qt::CaseSensitivity cs;
        bool backward;
    } cases[] = {
        {"exact", u(U"needle"), Qt::CaseSensitive, false},
        {"one unit", u(U"\u301C"), Qt::CaseSensitive, false},
        {"ignoring case", u(U"NeEdLe"), Qt::CaseInsensitive, false},
        {"opening with half a pair", QString(pair.at(1)) + u(U"Ab"), Qt::CaseInsensitive, false},
        {"backward exact", u(U"needle"), Qt::CaseSensitive, true},
        {"backward ignoring case", u(U"NeEdLe"), Qt::CaseInsensitive, true},
        {"backward opening with half a pair", QString(pair.at(1)) + u(U"Ab"), Qt::CaseInsensitive, true},
    };
    constexpr qsizetype kUnits = qsizetype(32) << 20;
    constexpr qint64 kMostRead = qint64(8) << 20; // an eighth of the text: huge pages and stretches
    const int pumpInterval = LongWork::pumpIntervalMs();
    LongWork::setPumpIntervalMs(0);
    for (const bool beside : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (beside ? " beside the main thread" : " on the main thread"));
            const UnreadText unread(kUnits);
            ASSERT_TRUE(unread.mapped());
            const forText::FindMatcher matcher(c.find, c.cs);
            const auto search = [&] {
                return c.backward ? matcher.lastIndexIn(unread.text(), kUnits)
                                  : matcher.indexIn(unread.text(), 0);
            };
            tovtest::CancellingHost host;
            bool cancelled = false;
            qsizetype found = -2;
            try {
                const LongWork::Scope scope(host, QStringLiteral("Finding"), true);
                if (beside) {
                    LongWork::readBeside([&] {
                        LongWork::current()->cancel();
                        found = search();
                    });
                } else {
                    found = search();
                }
            } catch (const LongWork::Cancelled&) {
                cancelled = true;
            }
            EXPECT_TRUE(cancelled) << "found " << found;
            EXPECT_LE(unread.bytesRead(), kMostRead);
            if (!beside) {
                EXPECT_EQ(host.pumps, 1);
            }
        }
    }
    LongWork::setPumpIntervalMs(pumpInterval);
}
