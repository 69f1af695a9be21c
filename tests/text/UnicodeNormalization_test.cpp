// Protected NFC: the protected classes, composition around them, the fast paths and the helpers.
#include "text/UnicodeNormalization.h"

#include "PaintCounter.h"
#include "TestSupport.h"
#include "text/LongWork.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <unicode/unorm2.h>
#include <unicode/uset.h>

#include <span>

using namespace UnicodeNormalization;

// Readable failure output.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString cp(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// Texts written with code points: U(u"e\u0301") keeps char16_t literals readable in the tables.
QString U(const char16_t* s) {
    return QString::fromUtf16(s);
}

std::string hex(const QString& s) {
    std::string out;
    for (char32_t c : s.toUcs4())
        out += QString::asprintf("%04X ", uint(c)).toStdString();
    return out;
}

bool inRanges(std::span<const CodePointRange> ranges, char32_t c) {
    for (const CodePointRange& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

qsizetype codePointCount(std::span<const CodePointRange> ranges) {
    qsizetype n = 0;
    for (const CodePointRange& r : ranges)
        n += r.last - r.first + 1;
    return n;
}

const char* const kSafetyMoreText =
    R"([\x{0340}\x{0341}\x{0343}\x{0344}\x{0374}\x{037E}\x{0387}\x{0958}-\x{095F}\x{09DC}\x{09DD})"
    R"(\x{09DF}\x{0A33}\x{0A36}\x{0A59}-\x{0A5B}\x{0A5E}\x{0B5C}\x{0B5D}\x{0F43}\x{0F4D}\x{0F52})"
    R"(\x{0F57}\x{0F5C}\x{0F69}\x{0F73}\x{0F75}\x{0F76}\x{0F78}\x{0F81}\x{0F93}\x{0F9D}\x{0FA2})"
    R"(\x{0FA7}\x{0FAC}\x{0FB9}\x{1F71}\x{1F73}\x{1F75}\x{1F77}\x{1F79}\x{1F7B}\x{1F7D}\x{1FBB})"
    R"(\x{1FBE}\x{1FC9}\x{1FCB}\x{1FD3}\x{1FDB}\x{1FE3}\x{1FEB}\x{1FEE}\x{1FEF}\x{1FF9}\x{1FFB})"
    R"(\x{1FFD}\x{2000}\x{2001}\x{2126}\x{212A}\x{212B}\x{2329}-\x{232A}\x{2ADC}\x{F900}-\x{FAFF})"
    R"(\x{FB1D}\x{FB1F}\x{FB2A}-\x{FB36}\x{FB38}-\x{FB3C}\x{FB3E}\x{FB40}\x{FB41}\x{FB43}\x{FB44})"
    R"(\x{FB46}-\x{FB4E}])";

} // namespace

TEST(UnicodeNormalization, ProtectedClassesAreExactlyTheListedEntries) {
    EXPECT_EQ(protectedRangesSafetyMore().size(), 72u);
    EXPECT_EQ(codePointCount(protectedRangesSafetyMore()), 617);
    EXPECT_EQ(protectedRangesSafety().size(), 75u);
    EXPECT_EQ(codePointCount(protectedRangesSafety()), 1174);

    const QString more = QString::fromLatin1(kSafetyMoreText);
    EXPECT_EQ(kProtectedClassSafetyMore(), more);
    EXPECT_EQ(kProtectedClassSafety(),
              more.chopped(1) +
                  QStringLiteral(R"(\x{1D15E}-\x{1D164}\x{1D1BB}-\x{1D1C0}\x{2F800}-\x{2FA1F}])"));
    EXPECT_TRUE(
        kProtectedClassSafety().startsWith(QStringLiteral(R"([\x{0340}\x{0341}\x{0343}\x{0344}\x{0374})")));
}

TEST(UnicodeNormalization, ClassTextMatchesExactlyTheEntries) {
    // Every entry's ends and their neighbours, looked for with the class text as a pattern.
    const QString safety = kProtectedClassSafety();
    for (const CodePointRange& r : protectedRangesSafety()) {
        for (char32_t c : {char32_t(r.first - 1), r.first, r.last, char32_t(r.last + 1)}) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            EXPECT_EQ(!MachStr(cp(c), safety, 0, true).isEmpty(), inRanges(protectedRangesSafety(), c))
                << hex(cp(c));
        }
    }
}

TEST(UnicodeNormalization, EveryProtectedCharacterSurvives) {
    const QString stop = U(u"\u3002");
    int changedByPlainNFC = 0;
    for (const CodePointRange& r : protectedRangesSafety()) {
        for (char32_t c = r.first; c <= r.last; ++c) {
            const QString text = cp(c) + stop;
            EXPECT_EQ(NFC_Safety(text), text) << hex(text);
            if (inRanges(protectedRangesSafetyMore(), c)) {
                EXPECT_EQ(NFC_SafetyMore(text), text) << hex(text);
            }
            changedByPlainNFC += NFC(text) != text;
        }
    }
    EXPECT_GT(changedByPlainNFC, 900); // the test means something: plain NFC changes most of them
}

TEST(UnicodeNormalization, SafetyClassHoldsEveryCharacterThatNFCChangesAlone) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const QString text = cp(c);
        if (NFC(text) != text) {
            EXPECT_TRUE(inRanges(protectedRangesSafety(), c)) << hex(text);
        }
    }
}

TEST(UnicodeNormalization, ComposesAroundProtectedCharacters) {
    enum Which { Safety, More, Plain };
    struct Case {
        Which which;
        const char16_t* in;
        const char16_t* out;
    };
    // clang-format off
    const Case cases[] = {
        {Plain, u"", u""},
        {Safety, u"", u""},
        {More, u"", u""},
        {Plain, u"e\u0301", u"\u00E9"},
        {Safety, u"e\u0301", u"\u00E9"},
        {More, u"e\u0301", u"\u00E9"},
        {Safety, u"\uF91D\u3002", u"\uF91D\u3002"},
        {More, u"\uF91D\u3002", u"\uF91D\u3002"},
        {Plain, u"\uF91D\u3002", u"\u6B04\u3002"},
        {Safety, u"\U0002F800\u3002", u"\U0002F800\u3002"},
        {More, u"\U0002F800\u3002", u"\u4E3D\u3002"},
        {Safety, u"\u2126\u3002\u212B\u3002", u"\u2126\u3002\u212B\u3002"},
        {More, u"\u2126\u3002\u212B\u3002", u"\u2126\u3002\u212B\u3002"},
        {Plain, u"\u2126\u3002\u212B\u3002", u"\u03A9\u3002\u00C5\u3002"},
        // protection is by exact code point, not by letter case
        {Safety, u"k\u0301 \u00E5\u0301 \u03C9\u0301", u"\u1E31 \u01FB \u03CE"},
        // decomposed kana and Hangul compose; a protected character elsewhere stays
        {Safety, u"\u304B\u3099\u3001\uF91D\u3001\u30CF\u309A", u"\u304C\u3001\uF91D\u3001\u30D1"},
        {More, u"\u1100\u1161\u11A8\uF91D", u"\uAC01\uF91D"},
        // several occurrences of two protected characters all come back in place
        {Safety, u"\uF91D a \u2126 e\u0301 \uF91D\u2126\uF91D", u"\uF91D a \u2126 \u00E9 \uF91D\u2126\uF91D"},
        // a combining mark right after a protected character stays where it is
        {Safety, u"\uF91D\u0301\u3002", u"\uF91D\u0301\u3002"},
        {Safety, u"\u2126\u0301", u"\u2126\u0301"},
        {Plain, u"\u2126\u0301", u"\u038F"},
        {More, u"\u212B\u0301x", u"\u212B\u0301x"},
        // nothing composes across a protected character, and a protected mark does not compose
        {Safety, u"e\uF91D\u0301", u"e\uF91D\u0301"},
        {Safety, u"a\u0340", u"a\u0340"},
        {Plain, u"a\u0340", u"\u00E0"},
        // the marks after a protected character are still put in canonical order
        {Safety, u"\uF91D\u0301\u0323", u"\uF91D\u0323\u0301"},
        // supplementary characters
        {Safety, u"\U0002000B\u3099\U0001D15E", u"\U0002000B\u3099\U0001D15E"},
        {More, u"\U0001D15E\u3002", u"\U0001D157\U0001D165\u3002"},
        {Plain, u"\U0001D160", u"\U0001D158\U0001D165\U0001D16E"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const QString in = U(c.in);
        const QString got = c.which == Safety ? NFC_Safety(in)
                            : c.which == More ? NFC_SafetyMore(in)
                                              : NFC(in);
        EXPECT_EQ(got, U(c.out)) << "form " << c.which << " of " << hex(in) << "gave " << hex(got);
    }
}

// ICU's own filtered normaliser over the characters outside a class: the reference for the forms.
static QString icuFiltered(std::span<const CodePointRange> kept, const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    USet* others = uset_openEmpty();
    for (const CodePointRange& r : kept)
        uset_addRange(others, UChar32(r.first), UChar32(r.last));
    uset_complement(others);
    uset_freeze(others);
    UNormalizer2* filtered = unorm2_openFiltered(unorm2_getNFCInstance(&status), others, &status);
    QString out(text.size() * 3 + 16, Qt::Uninitialized);
    const int32_t length =
        unorm2_normalize(filtered, reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()),
                         reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
    unorm2_close(filtered);
    uset_close(others);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(U_SUCCESS(status) ? length : 0);
    return out;
}

TEST(UnicodeNormalization, FormsComposeAsICUsFilteredNormaliser) {
    // Random texts over starters, marks (one protected), jamo, kana, protected letters and
    // ideographs, supplementary characters and lone surrogates; the same seed every run.
    const std::u16string pieces[] = {u"a",          u"e",          u"\u0301", u"\u0323",     u"\u0340",
                                     u"\u0387",     u"\u1100",     u"\u1161", u"\u11A8",     u"\u304B",
                                     u"\u3099",     u"\u309A",     u"\u30CF", u"\uF91D",     u"\u2126",
                                     u"\u212B",     u"\u0958",     u"\r\n",   u"\U0002F800", u"\U0001D15E",
                                     u"\U0001D160", u"\U0001D165", u"\xD800", u"\xDC00"};
    quint32 state = 7;
    const auto next = [&state](quint32 bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    QList<QString> texts;
    for (int i = 0; i < 3000; ++i) {
        QString text;
        for (quint32 k = next(24); k > 0; --k) {
            const std::u16string& piece = pieces[next(std::size(pieces))];
            text += QStringView(piece.data(), qsizetype(piece.size()));
        }
        texts << text;
    }
    // One text longer than the pieces ICU is given, with marks around every piece's end.
    QString longText;
    while (longText.size() < (3 << 20))
        longText += texts[next(texts.size())] + QString(next(300), QLatin1Char('x'));
    texts << longText;
    for (const QString& text : texts) {
        EXPECT_EQ(NFC_Safety(text), icuFiltered(protectedRangesSafety(), text)) << hex(text.left(64));
        EXPECT_EQ(NFC_SafetyMore(text), icuFiltered(protectedRangesSafetyMore(), text)) << hex(text.left(64));
    }
}

// The composer looks at blocks of 64 units at once and hands the normaliser only the stretches
// around units it may change, joined when fewer than a few dozen units lie between: every kind of
// unit at every place around a block's edge, and two of them at every distance around that join,
// on fillers that compose with a following mark or not, against ICU's filtered normaliser.
TEST(UnicodeNormalization, ComposesAtEveryPlaceAroundBlockEdges) {
    const std::u16string probes[] = {
        u"\uF91D",       u"\U0002F800", u"\U0001D15E",   u"\U0002000B",   u"e\u0301",      u"\u0301",
        u"\u304B\u3099", u"\u3099",     u"\u309A\u309B", u"\u302A",       u"\u3029\u3030", u"\u0300",
        u"\u02FF\u0340", u"\uFE20",     u"\uFE1F\uFE30", u"\u1100\u1161", u"\uAC00\u11A8", u"\u03B1\u0301",
        u"\u0410",       u"\xD800",     u"\xDC00",       u"\u212B",       u"\u2126\u0301", u"\r\n",
    };
    const char16_t fillers[] = {u'x', u'\u304B', u'\u6F22', u'\u03B1'};
    const auto check = [](const QString& text) {
        const QString safety = icuFiltered(protectedRangesSafety(), text);
        EXPECT_EQ(NFC_Safety(text), safety) << hex(text);
        EXPECT_EQ(NFC_SafetyMore(text), icuFiltered(protectedRangesSafetyMore(), text)) << hex(text);
        EXPECT_EQ(NFC(text), icuFiltered({}, text)) << hex(text);
        QString out = QStringLiteral("left as it was");
        if (NFC_SafetyInto(text, out))
            EXPECT_EQ(out, safety) << hex(text);
        else
            EXPECT_EQ(text, safety) << hex(text);
    };
    for (const char16_t filler : fillers) {
        for (const std::u16string& probe : probes) {
            const QString p = QString::fromStdU16String(probe);
            for (qsizetype at : {0, 1, 55, 60, 61, 62, 63, 64, 65, 66, 120, 126, 127, 128, 129, 150}) {
                QString text(160, QChar(filler));
                text.insert(at, p);
                check(text);
                check(text.left(at + p.size())); // the probe last, in the short block at the end
            }
            // Two probes with n fillers between them, the first ending in one block.
            for (qsizetype n = 18; n <= 30; ++n) {
                QString text(200, QChar(filler));
                text.insert(70 + n, p);
                text.insert(60, p);
                check(text);
            }
        }
    }
}

TEST(UnicodeNormalization, LoneSurrogatesStayAndNeverCrash) {
    struct Case {
        QString in, safety, plain;
    };
    const QChar high(char16_t(0xD87E)), low(char16_t(0xDC00)), other(char16_t(0xD800));
    // clang-format off
    const Case cases[] = {
        {QString(other), QString(other), QString(other)},
        {QString(high), QString(high), QString(high)},
        {U(u"e\u0301") + high, U(u"\u00E9") + high, U(u"\u00E9") + high},
        {QString(high) + U(u"\u0301"), QString(high) + U(u"\u0301"), QString(high) + U(u"\u0301")},
        {QString(low) + U(u"e\u0301"), QString(low) + U(u"\u00E9"), QString(low) + U(u"\u00E9")},
        {U(u"\uF91D") + low + high + U(u"\uF91D\u0301"), U(u"\uF91D") + low + high + U(u"\uF91D\u0301"),
         U(u"\u6B04") + low + high + U(u"\u6B04\u0301")},
        // U+2F800 right after a lone high surrogate
        {QString(high) + high + low, QString(high) + high + low, QString(high) + U(u"\u4E3D")},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(NFC_Safety(c.in), c.safety) << hex(c.in);
        EXPECT_EQ(NFC(c.in), c.plain) << hex(c.in);
        // the wider class keeps U+F91D; names compose U+2F800
        EXPECT_EQ(NFC_SafetyMore(c.in), c.in.contains(QChar(u'\uF91D')) ? c.safety : c.plain) << hex(c.in);
    }
}

TEST(UnicodeNormalization, TextThatNeedsNoWorkIsReturnedWithoutCopying) {
    for (const QString& text : {QStringLiteral("plain ASCII text, punctuation too!\n\t~"),
                                U(u"caf\u00E9 \u00FC\u00DF"),                     // below U+0300 only
                                U(u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3002"), // already composed
                                U(u"\uF91D\u3002")}) {                            // protected only
        const QString result = NFC_Safety(text);
        EXPECT_EQ(result, text);
        EXPECT_EQ(result.constData(), text.constData()) << hex(text);
    }
    const QString ascii = QStringLiteral("abc");
    EXPECT_EQ(NFC(ascii).constData(), ascii.constData());
    EXPECT_EQ(NFC_SafetyMore(ascii).constData(), ascii.constData());
}

TEST(UnicodeNormalization, LongTextsComposeAcrossInternalPieces) {
    // ICU gets the text in pieces of about a million units: pairs that compose must not be torn
    // apart at a piece's end, and a text that grows must get room for it.
    for (qsizetype at : {(1 << 20) - 2, (1 << 20) - 1, 1 << 20, (1 << 20) + 1}) {
        QString text(3 << 20, QLatin1Char('a'));
        text[at] = QChar(u'\u3042');
        text[at + 1] = QChar(u'\u304B');
        text[at + 2] = QChar(u'\u3099');
        QString expected = text;
        expected.replace(at + 1, 2, QChar(u'\u304C'));
        EXPECT_EQ(NFC_Safety(text), expected) << at;
    }
    QString marks = QStringLiteral("e") + QString(1 << 21, QChar(u'\u0301'));
    EXPECT_EQ(NFC(marks), QChar(u'\u00E9') + QString((1 << 21) - 1, QChar(u'\u0301')));

    QString growing, grown;
    for (int i = 0; i < 700000; ++i) {
        growing += U(u"\U0001D160");
        grown += U(u"\U0001D158\U0001D165\U0001D16E");
    }
    EXPECT_EQ(NFC(growing), grown);
    EXPECT_EQ(NFC_SafetyMore(growing), grown); // the filtered normaliser grows the same way
    EXPECT_EQ(NFC_Safety(growing), growing);
}

// Composing a long text inside long work gives the work's windows chances to paint on the way, in
// the check of what changes and in the writing of the result.
TEST(UnicodeNormalization, ALongTextComposesWithChancesToPaint) {
    const QString block = QString(1000, QLatin1Char('a'));
    // A pair to compose in every block; and a kept ideograph in every block, the pair at the end
    // only.
    for (const bool everyBlock : {true, false}) {
        SCOPED_TRACE(everyBlock ? "a pair in every block" : "a kept ideograph in every block");
        QString text, expected;
        for (int i = 0; i < 4000; ++i) {
            text += block + (everyBlock ? U(u"\u304B\u3099") : U(u"\uF91D"));
            expected += block + (everyBlock ? U(u"\u304C") : U(u"\uF91D"));
        }
        text += U(u"\u304B\u3099");
        expected += U(u"\u304C");
        QString composed;
        tovtest::PaintCounter counter;
        LongWork::run(counter, QStringLiteral("Work"), false, [&] { composed = NFC_Safety(text); });
        EXPECT_EQ(composed, expected);
        EXPECT_GE(counter.pumps, 10);
    }
}

// Stretches a megabyte long, each handed out whole (nothing to compose for millions of units), still
// give chances to paint as they are gone through: by the units, not only by the calls.
TEST(UnicodeNormalization, LongStretchesComposeWithChancesToPaint) {
    const QString plain(12 << 20, QChar(u'\u3042'));
    struct Case {
        const char* name;
        QString text, expected;
    };
    const Case cases[] = {
        {"a pair first", U(u"\u304B\u3099") + plain, U(u"\u304C") + plain},
        {"a pair last", plain + U(u"\u304B\u3099"), plain + U(u"\u304C")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString composed;
        tovtest::PaintCounter counter;
        LongWork::run(counter, QStringLiteral("Work"), false, [&] { composed = NFC_Safety(c.text); });
        EXPECT_TRUE(composed == c.expected);
        EXPECT_GE(counter.paints, 10);
    }
}

TEST(UnicodeNormalization, ANormaliserThatGivesNothingLeavesTheText) {
    const QString text = U(u"e\u0301\uF91D");
    EXPECT_EQ(composeWith(nullptr, text), text);
    EXPECT_EQ(Form(QStringLiteral("NFD"), text), text);
    EXPECT_EQ(Form(QString(), text), text);
    EXPECT_EQ(Form(QStringLiteral("nfc"), text), U(u"\u00E9\u6B04"));
    UErrorCode status = U_ZERO_ERROR;
    EXPECT_EQ(composeWith(unorm2_getNFCInstance(&status), text), U(u"\u00E9\u6B04"));
}

TEST(UnicodeNormalization, GetUUIDGivesFreshUppercaseUUIDs) {
    const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString a = GetUUID(), b = GetUUID();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(UnicodeNormalization, MatchingHelpers) {
    struct Case {
        const char16_t* subject;
        const char16_t* pattern;
        qint64 position;
        bool caseSensitive;
        const char16_t* match; // MachStr
        bool oneLine;          // Mach_TreatAsOneLIne
    };
    // clang-format off
    const Case cases[] = {
        {u"abc\ndef", u"^d..", 0, true, u"def", false},
        {u"abc\ndef", u"^abc\\ndef$", 0, true, u"abc\ndef", true},
        {u"a1b2", u"\\d", 2, true, u"2", true},
        {u"\U0002000Bx\U0002000By", u"[a-z]", 2, true, u"y", true},
        {u"ABC", u"b", 0, false, u"B", true},
        {u"ABC", u"b", 0, true, u"", false},
        {u"abc", u"c", 4, true, u"", false},
        {u"", u"a", 0, true, u"", false},
        {u"abc", u"", 0, true, u"", false},
        {u"\u65E5\u672C e\u0301", u"^[\\w\\s]+$", 0, true, u"", false},
        {u"plain words_1\n", u"^[\\w\\s]+$", 0, true, u"plain words_1\n", true},
    };
    // clang-format on
    tovtest::RecordingTextErrors failures;
    for (const Case& c : cases) {
        const QString subject = U(c.subject), pattern = U(c.pattern);
        EXPECT_EQ(MachStr(subject, pattern, c.position, c.caseSensitive), U(c.match))
            << hex(subject) << hex(pattern);
        EXPECT_EQ(Mach_TreatAsOneLIne(subject, pattern, c.position, c.caseSensitive, failures), c.oneLine)
            << hex(subject) << hex(pattern);
    }
    EXPECT_EQ(MachStr(U(u"x\uF91Dy\u2126"), kProtectedClassSafety(), 0, true), U(u"\uF91D"));
    EXPECT_TRUE(failures.messages.isEmpty());
}

TEST(UnicodeNormalization, BadPatternIsReportedOnlyByTheWholeTextTest) {
    tovtest::RecordingTextErrors failures;
    EXPECT_EQ(MachStr(QStringLiteral("abc"), QStringLiteral("("), 0, true), QString());
    EXPECT_TRUE(failures.messages.isEmpty());
    EXPECT_FALSE(Mach_TreatAsOneLIne(QStringLiteral("abc"), QStringLiteral("("), 0, true, failures));
    ASSERT_EQ(failures.messages.size(), 1);
    EXPECT_TRUE(failures.messages[0].startsWith(QStringLiteral("RegEx error: \n")));
    EXPECT_GT(failures.messages[0].size(), 14);
}
