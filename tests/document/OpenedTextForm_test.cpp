// The form an opened text takes: a large text composed in parts on several cores must come out as
// composing it whole gives, whether its parts shrink, grow or stay as they are.
#include "document/OpenedTextForm.h"

#include "PaintCounter.h"

#include "document/LineTools.h"

#include "shared/forPlefs.h"
#include "text/LongWork.h"
#include "text/UnicodeNormalization.h"

#include <gtest/gtest.h>

namespace {

// About `units` units of lines holding `piece` every so often, `special` once near `at` (a share of
// the text), the rest plain Japanese and ASCII.
QString largeText(qsizetype units, const QString& piece, const QString& special, double at) {
    const QString plain = QStringLiteral(u"日本語の文章 and English words\n");
    QString text;
    text.reserve(units + 64);
    qsizetype n = 0;
    while (text.size() < units) {
        text += plain;
        if (!piece.isEmpty() && ++n % 997 == 0) text += piece + QLatin1Char('\n');
        if (!special.isEmpty() && text.size() >= qsizetype(double(units) * at) &&
            text.size() < qsizetype(double(units) * at) + plain.size())
            text += special;
    }
    return text;
}

} // namespace

TEST(OpenedTextForm, LargeTextsComposeInPartsAsWhole) {
    const bool composite = forPlefs::pOpenConposite, toLF = forPlefs::pOpenReplaceAllWithLF;
    constexpr qsizetype kUnits = 5 * 1024 * 1024; // ten parts and more
    QString crlf = largeText(kUnits, QStringLiteral(u"café\r\rが"), QString(), 0);
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"unchanged", largeText(kUnits, QString(), QString(), 0)},
        {"shrinks", largeText(kUnits, QStringLiteral(u"café が"), QString(), 0)},
        // Every part after the first moves up unchanged.
        {"shrinks once, early", largeText(kUnits, QString(), QStringLiteral(u"café").repeated(50), 0.01)},
        // U+01D5 U+031B composes to three units: the text grows in its first part, or late.
        {"grows early", largeText(kUnits, QStringLiteral(u"é"), QStringLiteral(u"Ư̈̄").repeated(100), 0.01)},
        {"grows late", largeText(kUnits, QString(), QStringLiteral(u"Ư̈̄"), 0.9)},
        {"no line feed", QStringLiteral(u"é").repeated(kUnits / 2)},
        // Line breaks made LF part by part: CR LF (each part ends after its LF) and lone CRs,
        // in parts that compose and in parts that do not.
        {"CR LF and lone CR", crlf},
        {"lone CRs only", QStringLiteral(u"é\r日本語\r").repeated(kUnits / 6)},
        {"CR LF, grows late", largeText(kUnits, QStringLiteral("\r\r\n"), QStringLiteral(u"Ư̈̄"), 0.9)},
        // One long line, cut before ASCII characters: marks after them, texts that grow, lone CRs
        // and CR LF at every place of the repeated text, so that every kind of unit meets a cut.
        {"one line, marks", QStringLiteral(u"abc \u00e9 \u00eb\u0301x ").repeated(kUnits / 12)},
        {"one line, grows", QStringLiteral(u"a \u01d5\u031bb\u0301").repeated(kUnits / 6)},
        {"one line, lone CRs", QStringLiteral(u"ab\rc\u00e9\r\r").repeated(kUnits / 7)},
        {"one line, then lines of CR LF", QStringLiteral(u"x\u0301yz").repeated(kUnits / 4) +
                                              QStringLiteral(u"ab\r\nc\u00e9\r\n").repeated(kUnits / 20)},
        {"one line of digits", QStringLiteral("0123456789").repeated(kUnits / 5)},
    };
    for (const bool composeIt : {true, false}) {
        for (const bool lineFeeds : {false, true}) {
            if (!composeIt && !lineFeeds) continue;
            forPlefs::pOpenConposite = composeIt;
            forPlefs::pOpenReplaceAllWithLF = lineFeeds;
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message()
                             << c.name << (composeIt ? ", composed" : "") << (lineFeeds ? ", LF" : ""));
                QString whole = composeIt ? UnicodeNormalization::NFC_Safety(c.text) : c.text;
                if (lineFeeds) whole = LineTools::toLF(whole);
                QString copy(c.text.constData(), c.text.size());
                const QString parts = OpenedTextForm::prepare(std::move(copy));
                EXPECT_EQ(parts.size(), whole.size());
                EXPECT_TRUE(parts == whole);
                if (lineFeeds) {
                    // A text another string still holds is left as it was.
                    const QString held = c.text;
                    const QString again = OpenedTextForm::prepare(held);
                    EXPECT_TRUE(held.constData() == c.text.constData() && held == c.text);
                    EXPECT_TRUE(again == whole);
                }
            }
        }
    }
    forPlefs::pOpenConposite = composite;
    forPlefs::pOpenReplaceAllWithLF = toLF;
}

// In long work a text that grows late moves what it made so far in slices, with chances to paint
// between them: it comes out as composing it whole gives.
TEST(OpenedTextForm, ATextThatGrowsInLongWorkComposesAsWhole) {
    const bool composite = forPlefs::pOpenConposite, toLF = forPlefs::pOpenReplaceAllWithLF;
    forPlefs::pOpenConposite = true;
    forPlefs::pOpenReplaceAllWithLF = true;
    const QString text = largeText(5 * 1024 * 1024, QStringLiteral("\r\n"), QStringLiteral(u"Ư̈̄"), 0.9);
    const QString whole = LineTools::toLF(UnicodeNormalization::NFC_Safety(text));
    QString parts;
    tovtest::PaintCounter counter;
    LongWork::run(counter, QStringLiteral("Open"), false,
                  [&] { parts = OpenedTextForm::prepare(QString(text.constData(), text.size())); });
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(parts.size(), whole.size());
    EXPECT_TRUE(parts == whole);
    forPlefs::pOpenConposite = composite;
    forPlefs::pOpenReplaceAllWithLF = toLF;
}
