// The form an opened text takes: a large text composed in parts on several cores must come out as
// composing it whole gives, whether its parts shrink, grow or stay as they are.
#include "document/OpenedTextForm.h"

#include "shared/forPlefs.h"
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
    forPlefs::pOpenConposite = true;
    forPlefs::pOpenReplaceAllWithLF = false;
    constexpr qsizetype kUnits = 12 * 1024 * 1024;
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"unchanged", largeText(kUnits, QString(), QString(), 0)},
        {"shrinks", largeText(kUnits, QStringLiteral(u"cafe\u0301 か\u3099"), QString(), 0)},
        // Every part after the first moves up unchanged.
        {"shrinks once, early", largeText(kUnits, QString(), QStringLiteral(u"cafe\u0301").repeated(50), 0.01)},
        // U+01D5 U+031B composes to three units: the text grows in its first part, or late.
        {"grows early",
         largeText(kUnits, QStringLiteral(u"e\u0301"), QStringLiteral(u"\u01D5\u031B").repeated(100), 0.01)},
        {"grows late", largeText(kUnits, QString(), QStringLiteral(u"\u01D5\u031B"), 0.9)},
        {"no line feed", QStringLiteral(u"e\u0301").repeated(kUnits / 2)},
    };
    for (const auto& c : cases) {
        const QString whole = UnicodeNormalization::NFC_Safety(c.text);
        QString copy = c.text;
        const QString parts = OpenedTextForm::prepare(std::move(copy));
        EXPECT_EQ(parts.size(), whole.size()) << c.name;
        EXPECT_TRUE(parts == whole) << c.name;
    }
    // A text another string still holds is left as it was.
    const QString held = cases[1].text;
    const QString before = held;
    OpenedTextForm::prepare(held);
    EXPECT_TRUE(held == before);
    forPlefs::pOpenConposite = composite;
    forPlefs::pOpenReplaceAllWithLF = toLF;
}
