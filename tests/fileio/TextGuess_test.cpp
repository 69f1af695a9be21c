// Encoding detection: byte-order marks, the text-encoding attribute and the guess scripts, run with
// the real perl on real files in temporary folders.
#include "fileio/TextGuess.h"

#include "shared/EncodingTables.h"
#include "shared/ExtendedAttributes.h"
#include "shared/ResourcesFolder.h"

#include "GrowingTimeOut.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <array>
#include <cerrno>

namespace {

// An answer of the detectors as the number stored for it, as the tables give them.
qint64 stored(EncodingID id) {
    return EncodingSetting::storedEncoding(id);
}

constexpr int kSample = 1 << 20; // the scripts read this much of a file

// A text in UTF-16 (unit 2) or UTF-32 (unit 4), without a byte-order mark.
QByteArray wide(const QString& text, int unit, bool bigEndian) {
    QByteArray bytes;
    const auto put = [&](char32_t value) {
        for (int i = 0; i < unit; ++i) {
            const int shift = 8 * (bigEndian ? unit - 1 - i : i);
            bytes.append(char((value >> shift) & 0xFF));
        }
    };
    if (unit == 2) {
        for (QChar c : text)
            put(c.unicode());
    } else {
        for (char32_t c : text.toUcs4())
            put(c);
    }
    return bytes;
}

QByteArray repeated(const QByteArray& head, const QByteArray& unit, qsizetype atLeast) {
    QByteArray bytes = head;
    while (bytes.size() < atLeast)
        bytes += unit;
    return bytes;
}

const QString kText = QStringLiteral("Hi 日本語のテキスト\n");
const QByteArray kCP932("\x93\xFA\x96{\x8C\xEA\x82\xCC\x83"
                        "e\x83L\x83X\x83g\x81"
                        "A\x83J\x83i\x82\xC6\x8A\xBF\x8E\x9A\x81"
                        "B\r\n"); // 日本語のテキスト、カナと漢字。
const QByteArray kEUCJP("\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA1\xA2\xA5\xAB"
                        "\xA5\xCA\xA4\xC8\xB4\xC1\xBB\xFA\xA1\xA3\r\n");
const QByteArray kISO2022JP("\x1B$BF|K\\8l$N%F%-%9%H!\"%+%J$H4A;z!#\x1B(B\r\n");

// Who named the encoding: the byte-order mark (no script runs) or one of the three scripts.
enum class By { Mark, Guess0, Guess1, Guess2 };

struct FileCase {
    const char* name;
    QByteArray bytes;
    qint64 mark;  // DetectBOM
    qint64 guess; // GuessEncoding
    By by;
};

const FileCase kFiles[] = {
    {"utf8_mark", "\xEF\xBB\xBF" + kText.toUtf8(), 1, 1, By::Mark},
    {"utf16le_mark", "\xFF\xFE" + wide(kText, 2, false), 3, 3, By::Mark},
    {"utf16be_mark", "\xFE\xFF" + wide(kText, 2, true), 4, 4, By::Mark},
    {"utf32le_mark", QByteArray("\xFF\xFE\0\0", 4) + wide(kText, 4, false), 17, 17, By::Mark},
    {"utf32be_mark", QByteArray("\0\0\xFE\xFF", 4) + wide(kText, 4, true), 18, 18, By::Mark},
    {"utf8", kText.toUtf8(), -1, 1, By::Guess0},
    {"utf16le", wide(kText, 2, false), -1, 3, By::Guess0},
    {"utf16be", wide(kText, 2, true), -1, 4, By::Guess0},
    {"utf32le", wide(kText, 4, false), -1, 17, By::Guess0},
    {"utf32be", wide(kText, 4, true), -1, 18, By::Guess0},
    {"ascii", "Plain text\twith a tab.\r\n", -1, 5, By::Guess0},
    {"empty", "", -1, 5, By::Guess0},
    {"cp932_kana_kanji", kCP932, -1, 11, By::Guess1},
    {"cp932_ibm_extension", "\xFA\x40\xFA\x41 " + kCP932, -1, 6, By::Guess2},       // ⅰⅱ
    {"macjapanese_specific", "\xFD 2024 Apple\xFE\r\x82\xA0\r", -1, 7, By::Guess2}, // © ™ あ
    // The user-defined area F040-F9FC is read by both Japanese readers: with it alone both fit.
    {"macjapanese_user_area", "\xFD\x82\xA0\xF0\x40\xF9\xFC\r", -1, 7, By::Guess2},
    {"shift_jis_user_area", "\x82\xA0\xF0\x40\r\n", -1, 11, By::Guess2},
    {"eucjp", kEUCJP, -1, 12, By::Guess1},
    {"iso2022jp", kISO2022JP, -1, 13, By::Guess1},
    // C0 controls other than NUL in text that decodes: the encoding still counts.
    {"ascii_bell", "ding\x07 dong\r\n", -1, 5, By::Guess0},
    {"utf8_controls", "\x01" + kText.toUtf8() + "\x1F\x7F", -1, 1, By::Guess0},
    {"cp932_control", "\x10" + kCP932, -1, 11, By::Guess1},
    {"macjapanese_control", "\x02\xFD 2024 Apple\xFE\r", -1, 7, By::Guess2},
    // Each byte CP932 reads as U+0080 or a private-use character tells MacJapanese on its own; as
    // the trail of a two-byte code it is no such character.
    {"macjapanese_backslash", "\x80" + kCP932, -1, 7, By::Guess2},
    {"macjapanese_no_break_space", "\xA0" + kCP932, -1, 7, By::Guess2},
    {"macjapanese_copyright", kCP932 + "\xFD", -1, 7, By::Guess2},
    {"macjapanese_trade_mark", "\xFE" + kCP932, -1, 7, By::Guess2},
    {"macjapanese_ellipsis", "\xFF" + kCP932, -1, 7, By::Guess2},
    {"cp932_trail_80_and_a0", "\xFA\x40\x81\x80\x81\xA0" + kCP932, -1, 6, By::Guess2}, // ⅰ × □
    {"binary", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20), -1, -1, By::Guess2},
    {"invalid_everywhere", "\x82\x20\xFF\xFF\x85\x40", -1, -1, By::Guess2},
    {"cp932_lone_lead_at_end", "abc\xFA", -1, -1, By::Guess2},
    // Longer than the sample, with a character cut at the sample's end.
    {"utf8_cut", repeated("", "\xE3\x81\x82", kSample + 3), -1, 1, By::Guess0},
    {"utf16le_pair_cut", repeated(QByteArray("A\0", 2), "\x3D\xD8\x01\xDE", kSample + 4), -1, 3, By::Guess0},
    {"cp932_cut_one_line", repeated("a", "\xFA\x40\x82\xA0", kSample + 4), -1, 6, By::Guess2},
    {"macjapanese_cut_cr_lines", repeated("ab", "\xFD\x82\xA0\r", kSample + 4), -1, 7, By::Guess2},
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class GuessFile : public testing::TestWithParam<FileCase> {};

TEST_P(GuessFile, DetectsTheEncoding) {
    const FileCase& c = GetParam();
    const QString path = tovtest::freshFolder(QStringLiteral("files")) + u'/' + QLatin1String(c.name);
    ASSERT_TRUE(tovtest::writeFile(path, c.bytes));

    EXPECT_EQ(stored(TextGuess::DetectBOM(path)), c.mark);
    EXPECT_EQ(stored(TextGuess::GuessEncoding(path)), c.guess);
    if (c.by == By::Mark) return;
    const QString outputs[] = {TextGuess::GuessUnicode(path), TextGuess::GuessJP1(path),
                               TextGuess::GuessJP2(path)};
    const int answering = int(c.by) - int(By::Guess0);
    for (int i = 0; i < answering; ++i)
        EXPECT_EQ(outputs[i], QString()) << "Guess" << i;
    EXPECT_FALSE(outputs[answering].isEmpty()) << "Guess" << answering;
    EXPECT_FALSE(outputs[answering].contains(u'\n'));
    if (c.guess == -1) {
        EXPECT_EQ(outputs[answering], QStringLiteral("CAN\u2018T BE GUESSED"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, GuessFile, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST(TextGuess, DetectBOMComparesTheFirstFourBytes) {
    const std::pair<QByteArray, qint64> cases[] = {
        {QByteArray("\xFF\xFE\0\0", 4), 17},
        {QByteArray("\xFF\xFE\x41\0", 4), 3},
        {QByteArray("\xFE\xFF\0\x41", 4), 4},
        {QByteArray("\0\0\xFE\xFF", 4), 18},
        {"\xEF\xBB\xBF\xFF", 1},
        {"\xEF\xBB\xBF", 1},
        {"\xFF\xFE", 3},
        {QByteArray("\xFF\xFE\0", 3), 3},
        {"\xFE\xFF", 4},
        {"\xEF\xBB", -1},
        {"\xFF", -1},
        {QByteArray("\0\0\xFE", 3), -1},
        {QByteArray("\0\0\xFF\xFE", 4), -1},
        {"A", -1},
        {"", -1},
        {"x\xEF\xBB\xBF", -1},
    };
    const QString folder = tovtest::freshFolder(QStringLiteral("marks"));
    int n = 0;
    for (const auto& [bytes, id] : cases) {
        const QString path = folder + QStringLiteral("/%1.txt").arg(n++);
        ASSERT_TRUE(tovtest::writeFile(path, bytes));
        EXPECT_EQ(stored(TextGuess::DetectBOM(path)), id) << bytes.toHex().constData();
    }
    EXPECT_EQ(stored(TextGuess::DetectBOM(folder + u"/gone.txt")), -1);
    EXPECT_EQ(stored(TextGuess::DetectBOM(folder)), -1);
    EXPECT_EQ(stored(TextGuess::DetectBOM(QString())), -1);
}

const QByteArray kAttribute("user.com.apple.TextEncoding");

TEST(TextGuess, DetectEAReadsTheNameBeforeTheSemicolon) {
    const QString folder = tovtest::freshFolder(QStringLiteral("attributes"));
    const QString plain = folder + u"/plain.txt";
    ASSERT_TRUE(tovtest::writeFile(plain, "text"));
    EXPECT_EQ(stored(TextGuess::DetectEA(plain)), -1);
    EXPECT_EQ(stored(TextGuess::DetectEA(folder + u"/gone.txt")), -1);
    if (XAttr::set(plain, kAttribute, "utf-8;134217984") == ENOTSUP)
        GTEST_SKIP() << "the test file system keeps no user attributes";

    const std::pair<QByteArray, qint64> cases[] = {
        {"utf-8;134217984", 1},
        {"x-mac-japanese;1", 7},
        {"cp932;1056", 6},
        {"SHIFT_JIS;2561", 19},
        {"shift_jis;2561", 19},
        {"UTF-16LE;", 3},
        {"us-ascii;1536", 5},
        {"euc-jp;2336", 12},
        {"utf-8", -1}, // no ";": not a value of the attribute, the guess decides
        {"cp932", -1}, // the same
        {"utf-8\n", -1},
        {" utf-8;1", -1},
        {"klingon;1", -1},
        {";134217984", -1},
        {"", -1},
        {"utf-8;1;2", 1},
        {"\xFF\xFE;1", -1},
    };
    for (const auto& [value, id] : cases) {
        ASSERT_EQ(XAttr::set(plain, kAttribute, value), 0);
        EXPECT_EQ(stored(TextGuess::DetectEA(plain)), id) << value.constData();
    }
}

// Names that a shell would split, expand or read as options reach the scripts whole.
TEST(TextGuess, AnyFileNameReachesTheScriptsAsOnePath) {
    const QString folder = tovtest::freshFolder(QStringLiteral("names"));
    const QString names[] = {
        QStringLiteral("with  blanks .txt"),
        QStringLiteral("it's \"quoted\".txt"),
        QStringLiteral("$(touch pwned) `touch pwned`; *.txt"),
        QStringLiteral("-dash.txt"),
        QStringLiteral("--"),
    };
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder)); // relative names: the leading dash reaches perl as is
    for (const QString& name : names) {
        ASSERT_TRUE(tovtest::writeFile(name, kText.toUtf8()));
        EXPECT_EQ(stored(TextGuess::GuessEncoding(name)), 1) << name.toStdString();
        EXPECT_EQ(stored(TextGuess::GuessEncoding(folder + u'/' + name)), 1) << name.toStdString();
    }
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(folder + u"/pwned"));
}

// Guess scripts of the test's own in a temporary Resources folder. Each leaves "<script>.ran"
// beside itself, so the test sees which ran.
class FakeScripts : public testing::Test {
protected:
    void SetUp() override {
        resources = tovtest::freshFolder(QStringLiteral("Resources"));
        QDir().mkpath(resources + u"/Perl");
        Bundle::setResourcesFolder(resources);
        file = tovtest::freshFolder(QStringLiteral("doc")) + u"/doc.txt";
        ASSERT_TRUE(tovtest::writeFile(file, "text"));
    }
    void TearDown() override {
        Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
        TextGuess::setScriptTimeoutMs(20000);
    }
    // nullptr: the script is missing.
    void install(const std::array<const char*, 3>& bodies) {
        for (int i = 0; i < 3; ++i) {
            QFile::remove(script(i) + u".ran");
            QFile::remove(script(i));
            if (!bodies[i]) continue;
            const QByteArray mark("open(my $mark, '>', \"$0.ran\") or die; close $mark;\n");
            ASSERT_TRUE(tovtest::writeFile(script(i), mark + bodies[i]));
        }
    }
    QString script(int i) const { return resources + QStringLiteral("/Perl/Guess%1.pl").arg(i); }
    std::array<bool, 3> ran() const {
        return {QFile::exists(script(0) + u".ran"), QFile::exists(script(1) + u".ran"),
                QFile::exists(script(2) + u".ran")};
    }

    QString resources;
    QString file;
};

TEST_F(FakeScripts, TheFirstScriptThatPrintsSomethingDecides) {
    struct Case {
        std::array<const char*, 3> bodies;
        qint64 guess;
        std::array<bool, 3> ran; // the scripts that must have run: the one that decides and those before
    };
    const Case cases[] = {
        {{"print 'UTF-16LE'", "print 'ShiftJIS'", "print 'CP932'"}, 3, {true, false, false}},
        {{"", "print 'ShiftJIS'", "print 'CP932'"}, 11, {true, true, false}},
        {{"", "print 'EUC-JP'", "print 'CP932'"}, 12, {true, true, false}},
        {{"", "", "print \"CAN\\xE2\\x80\\x98T BE GUESSED\""}, -1, {true, true, true}},
        {{"", "", ""}, -1, {true, true, true}},
        {{"print \"UTF-8\\n\"", "print 'CP932'", ""}, -1, {true, false, false}}, // a line break
        {{"print 'utf8 '", "print 'CP932'", ""}, -1, {true, false, false}},      // a blank
        {{"print \"\\xFF\\xFE garbage\"", "print 'CP932'", ""}, -1, {true, false, false}},
        {{"print 'Auto'", "", ""}, 0, {true, false, false}},
        {{"print 'UTF-8'; exit 3", "print 'CP932'", ""}, 6, {true, true, false}}, // failure: nothing
        {{"die 'broken'", "print 'MacJapanese'", ""}, 7, {true, true, false}},
        {{"print 'UTF-8'; kill 'KILL', $$", "print 'Shift JIS'", ""}, 11, {true, true, false}},
        {{nullptr, "print 'utf-16'", ""}, 2, {false, true, false}},
        {{nullptr, nullptr, "print 'x-mac-japanese'"}, 7, {false, false, true}},
        {{nullptr, nullptr, nullptr}, -1, {false, false, false}},
    };
    for (const Case& c : cases) {
        install(c.bodies);
        const std::string label = std::string(c.bodies[0] ? c.bodies[0] : "(missing)") + " / " +
                                  (c.bodies[1] ? c.bodies[1] : "(missing)");
        EXPECT_EQ(stored(TextGuess::GuessEncoding(file)), c.guess) << label;
        // The scripts start side by side: those after the one that decides may have begun too.
        for (int i = 0; i < 3; ++i) {
            if (c.ran[i]) {
                EXPECT_TRUE(ran()[i]) << label << " script " << i;
            }
        }
    }
}

TEST_F(FakeScripts, RunnersReturnTheOutputUntrimmed) {
    install({"print \"UTF-8\\n\"", "print \"CAN\\xE2\\x80\\x98T\"", "exit 1"});
    EXPECT_EQ(TextGuess::GuessUnicode(file), QStringLiteral("UTF-8\n"));
    EXPECT_EQ(TextGuess::GuessJP1(file), QStringLiteral("CAN\u2018T"));
    EXPECT_EQ(TextGuess::GuessJP2(file), QString());
}

TEST_F(FakeScripts, AByteOrderMarkRunsNoScript) {
    install({"print 'UTF-8'", "print 'UTF-8'", "print 'UTF-8'"});
    ASSERT_TRUE(tovtest::writeFile(file, QByteArray("\xFF\xFE\0\0", 4)));
    EXPECT_EQ(stored(TextGuess::GuessEncoding(file)), 17);
    EXPECT_EQ(ran(), (std::array<bool, 3>{false, false, false}));
}

TEST_F(FakeScripts, TheScriptGetsThePathAsItsOnlyArgument) {
    install(
        {"print 'UTF-16BE' if @ARGV == 1 && -f $ARGV[0] && $ARGV[0] =~ /doc\\.txt\\z/", "print 'CP932'", ""});
    EXPECT_EQ(stored(TextGuess::GuessEncoding(file)), 4);
}

TEST_F(FakeScripts, AScriptPastTheTimeOutIsKilledAndCountsAsPrintingNothing) {
    // The time-out is also the time both scripts have to start, and the second to answer: it grows
    // until they did. The first one's output never counts.
    int guess = -1;
    EXPECT_TRUE(tovtest::withGrowingTimeOut([&](int timeoutMs) {
        install({"$| = 1; print 'UTF-16BE'; sleep 600; print 'X'", "print 'CP932'", ""});
        TextGuess::setScriptTimeoutMs(timeoutMs);
        EXPECT_EQ(TextGuess::scriptTimeoutMs(), timeoutMs);
        guess = stored(TextGuess::GuessEncoding(file));
        return guess == 4 || (guess == 6 && ran()[0] && ran()[1]);
    }));
    EXPECT_EQ(guess, 6);
    EXPECT_TRUE(ran()[0] && ran()[1]);
}

TEST(TextGuess, WithoutPerlTheGuessFails) {
    const QString path = tovtest::freshFolder(QStringLiteral("noperl")) + u"/doc.txt";
    ASSERT_TRUE(tovtest::writeFile(path, kText.toUtf8()));
    const QByteArray pathVariable = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tovtest::freshFolder(QStringLiteral("emptybin"))));
    EXPECT_EQ(TextGuess::GuessUnicode(path), QString());
    EXPECT_EQ(TextGuess::GuessJP2(path), QString());
    EXPECT_EQ(stored(TextGuess::GuessEncoding(path)), -1);
    // The guess tells why: the opening then says that perl is missing, not that the encoding is.
    const TextGuess::GuessResult guess = TextGuess::Guess(path);
    EXPECT_EQ(stored(guess.code), -1);
    EXPECT_EQ(guess.stop, TextGuess::GuessStop::PerlMissing);
    qputenv("PATH", pathVariable);
    EXPECT_EQ(stored(TextGuess::GuessEncoding(path)), 1);
    EXPECT_EQ(TextGuess::Guess(path).stop, TextGuess::GuessStop::None);
}

} // namespace
