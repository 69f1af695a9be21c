// The text view's row count against one QTextLayout of the line, for lines of mixed scripts in the
// fonts the tests install.
#include "FuzzTargets.h"

#include "editor/ui/RowMeasurer.h"
#include "text/NSFont.h"

#include <QGuiApplication>
#include <QTextLayout>

#include <map>
#include <memory>
#include <vector>

namespace FuzzTargets {

namespace {

const char16_t kLoneHigh[] = {0xD800, 0};
const char16_t kLoneLow[] = {0xDC00, 0};

// What a line is made of: the scripts the count takes in and those it leaves to a layout, marks
// of their own script and of none, brackets, punctuation, numbers, blanks and tabs, characters no
// installed font draws (Syriac, Thaana), surrogate pairs, controls and format characters.
const char16_t* const kPieces[] = {
    u"a",          u"Z",          u"word",       u"0",          u"12",         u":",      u".",
    u",",          u"!",          u"?",          u"[",          u"]",          u"(",      u")",
    u"{",          u"\"",         u"'",          u"-",          u"/",          u" ",      u"  ",
    u"\t",         u"\u00A0",     u"\u3000",     u"\u200B",     u"\u00AD",     u"\u2014", u"\u2026",
    u"\u00E9",     u"\u0301",     u"\u0308",     u"\u03B1",     u"\u0431",     u"\u0483", u"\u6F22",
    u"\u5B57",     u"\u3042",     u"\u3083",     u"\u30A2",     u"\u30FC",     u"\u3001", u"\u3002",
    u"\u300C",     u"\u300D",     u"\uFF08",     u"\uFF21",     u"\uFF11",     u"\uFF76", u"\uFF9E",
    u"\u3099",     u"\uAC00",     u"\u0710",     u"\u0731",     u"\u0730",     u"\u0780", u"\u07A6",
    u"\u07CA",     u"\u07EB",     u"\u0628",     u"\u064E",     u"\u05D0",     u"\u05B8", u"\u0E01",
    u"\u0E31",     u"\u0915",     u"\u093F",     u"\u094D",     u"\u1000",     u"\u1780", u"\u10D0",
    u"\u0F40",     u"\u1200",     u"\u13A0",     u"\u1820",     u"\u2028",     u"\u202E", u"\u200D",
    u"\uFE0F",     u"\uFFFD",     u"\uFFFC",     u"\uE000",     u"\u0378",     u"\u0000", u"\u0007",
    u"\u001B",     u"\U00020BB7", u"\U0001F600", u"\U000E0100", u"\U0001F1EF", kLoneHigh, kLoneLow,
    u"\U00010400", u"\U0001D11E", u"\U0001E900",
};
constexpr qsizetype kPieceCount = qsizetype(sizeof(kPieces) / sizeof(kPieces[0]));

QString lineOf(QByteArrayView bytes) {
    QString line;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        if (b >= 0xF0 && i + 2 < bytes.size()) {
            const char32_t c =
                std::min<char32_t>(0x10FFFF, char32_t(b & 0x0F) << 16 | char32_t(quint8(bytes[i + 1])) << 8 |
                                                 quint8(bytes[i + 2]));
            i += 2;
            if (c < 0x10000) {
                line += QChar(char16_t(c)); // a surrogate stays alone
            } else {
                line += QChar(QChar::highSurrogate(c));
                line += QChar(QChar::lowSurrogate(c));
            }
            continue;
        }
        if (b == u'\t' || (b >= 0x20 && b < 0x7F))
            line += QChar(char16_t(b));
        else
            line += QString::fromUtf16(kPieces[b % kPieceCount]);
    }
    return line;
}

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "rows_fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the process
}

// The fonts the view may measure with: its own font names, Liberation's three faces and a Type 1
// font of the URW set, a family. The two low bits of the first byte pick one of the first four,
// with bit 4 set one of the others.
const char* const kFontNames[] = {"HiraKakuProN-W3", "DejaVu Sans",     "DejaVu Sans Mono", "Nimbus Sans",
                                  "Liberation Mono", "Liberation Sans", "Liberation Serif"};
constexpr int kFontCount = int(sizeof(kFontNames) / sizeof(kFontNames[0]));
constexpr int kTypeOneFont = 3;

int fontIndex(quint8 pick) {
    return ((pick & 3) | ((pick >> 2) & 4)) % kFontCount;
}

quint8 withFont(quint8 pick, int font) {
    return quint8((pick & ~0x13) | (font & 3) | ((font & 4) << 2));
}

// The font of every input when TOVAREL_ROWS_FONT names one of kFontNames (a run spends its time on
// that font alone), else -1: each input picks its own.
int fontOfTheRun() {
    static const int font = [] {
        const QByteArray name = qgetenv("TOVAREL_ROWS_FONT");
        if (name.isEmpty()) return -1;
        for (int i = 0; i < kFontCount; ++i)
            if (name == kFontNames[i]) return i;
        fprintf(stderr, "rows: TOVAREL_ROWS_FONT names none of the fonts of the harness: %s\n",
                name.constData());
        abort();
    }();
    return font;
}

// A font of kFontNames, at the sizes a user picks, kerning and ligatures off as the view has them.
QFont fontFor(quint8 pick) {
    static const double sizes[] = {9.0, 12.0, 17.5, 30.0};
    const int index = fontIndex(pick);
    const double size = sizes[(pick / 4) % 4];
    QFont font;
    if (index == kTypeOneFont) {
        font = QFont(QString::fromLatin1(kFontNames[index]));
        font.setPointSizeF(size);
    } else {
        font = NSFont::getNSFont(QString::fromLatin1(kFontNames[index]), size);
    }
    return NSFont::withoutKerningAndLigatures(font);
}

std::vector<qsizetype> layoutStarts(const QString& line, const QFont& font, double tab, double width) {
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tab);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<qsizetype> starts;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        starts.push_back(row.textStart());
    }
    layout.endLayout();
    if (starts.empty()) starts.push_back(0);
    return starts;
}

double naturalWidth(const QString& line, const QFont& font, double tab) {
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tab);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine row = layout.createLine();
    row.setLineWidth(1e7);
    layout.endLayout();
    return row.naturalTextWidth();
}

QString listOf(const std::vector<qsizetype>& starts) {
    QString out;
    for (const qsizetype start : starts)
        out += QString::number(start) + u' ';
    return out;
}

// The properties of rows() for the font, size and tab distance `pick`.
QString rowsIn(quint8 pick, QByteArrayView data) {
    static const double tabs[] = {24.0, 7.5, 48.0, 33.25};
    const double tab = tabs[pick >> 6];
    const double width = 1.0 + double(quint8(data[1]) | quint8(data[2]) << 8) / 32.0;
    const QString line = lineOf(data.sliced(3));
    // One measurer per font and tab distance, as the view keeps one: what it learned from earlier
    // lines stays in its tables.
    static std::map<int, std::pair<QFont, std::unique_ptr<RowMeasurer>>> measurers;
    // Their tables grow with every character and cluster met: a long run starts afresh now and
    // then, within the fuzzer's memory limit.
    static int runs = 0;
    if (++runs % 50000 == 0) measurers.clear();
    auto& [font, measurer] = measurers[pick];
    if (!measurer) {
        font = fontFor(pick & 0x3F);
        measurer = std::make_unique<RowMeasurer>(font, tab);
    }

    std::vector<qsizetype> starts;
    const int counted = measurer->rows(line, width, &starts);
    if (counted >= 0) {
        const std::vector<qsizetype> expected = layoutStarts(line, font, tab, width);
        if (counted != int(expected.size()) || starts != expected)
            return QStringLiteral("%1 %2 at %3: %4 rows, at %5; QTextLayout's at %6")
                .arg(font.family())
                .arg(font.pointSizeF())
                .arg(width)
                .arg(counted)
                .arg(listOf(starts), listOf(expected));
    }
    // A reader on this thread reads only what its owner learned, and counts the same where it counts.
    RowMeasurer reader = measurer->reader();
    std::vector<qsizetype> readerStarts;
    const int read = reader.rows(line, width, &readerStarts);
    if (read >= 0 && (counted < 0 ? read != int(layoutStarts(line, font, tab, width).size())
                                  : read != counted || readerStarts != starts))
        return QStringLiteral("a reader counts %1 rows where its owner counts %2").arg(read).arg(counted);
    const double measured = measurer->width(line);
    if (measured >= 0 && measured != naturalWidth(line, font, tab))
        return QStringLiteral("%1 %2: width %3, QTextLayout's %4")
            .arg(font.family())
            .arg(font.pointSizeF())
            .arg(measured)
            .arg(naturalWidth(line, font, tab));
    return {};
}

} // namespace

QString rows(QByteArrayView data) {
    if (data.size() < 3) return {};
    ensureApplication();
    const int fontOfRun = fontOfTheRun();
    if (fontOfRun < 0) return rowsIn(quint8(data[0]), data);
    const quint8 pick = withFont(quint8(data[0]), fontOfRun);
    const QString broke = rowsIn(pick, data);
    if (broke.isEmpty()) return broke;
    // Replayed from the corpus an input picks its own font.
    return broke + QStringLiteral(" (kept in the corpus, the input's first byte is 0x%1)")
                       .arg(pick, 2, 16, QLatin1Char('0'));
}

} // namespace FuzzTargets
