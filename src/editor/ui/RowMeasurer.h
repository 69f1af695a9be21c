// The rows a wrapped paragraph takes, counted without laying it out: the same breaks QTextLayout
// makes, from advances measured once per character and summed as it sums them.
#pragma once

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <QTextOption>

#include <array>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

// The tab stops of a paragraph that starts `shift` after a stop (a piece of a longer line):
// explicit ones at tabDistance - shift + k tabDistance below `reach`, then the default ones.
struct ShiftedTabs {
    double shift = 0.0; // 0: the default stops only
    double reach = 0.0;
};

// QTextLayout spends most of its time shaping and itemizing; for plain text in one font a line's
// breaks depend only on each character's advance and right bearing, Qt's own line-break
// opportunities and its rules for trailing spaces and tabs. This class replays those rules
// (QTextLine's layout with WrapAtWordBoundaryOrAnywhere, left aligned, starting at x 0) in 26.6
// fixed point, with the advances taken from QTextLayout itself for each character (or character
// with its combining marks) on first sight.
//
// The usual paragraph (plain characters and blanks of the basic plane, break opportunities its
// classes decide) is counted in one pass as its characters are read; anything else in it builds the
// units of the whole paragraph first and lays their rows out one by one.
//
// Whatever it cannot promise to count exactly it declines (rows() gives -1) and the caller lays the
// paragraph out: a font with kerning, letter or word spacing, characters drawn by a fallback font (Qt's
// boxes for those no font has among them) or joined with their twin, controls and format characters,
// complex and right-to-left scripts, marks without a plain base or of another script than their base,
// marks the font places otherwise after one script than after another, and the few row ends whose
// outcome depends on glyph details it does not know.
class RowMeasurer {
public:
    RowMeasurer(const QFont& font, double tabDistance);

    const QFont& font() const { return font_; }
    double tabDistance() const { return tabDistance_; }

    // Classes of characters whose line-break opportunities between each other are the same in every
    // context, so that a line made of them alone needs no run of Qt's line-break rules.
    enum PairClass : std::uint8_t {
        PairUnknown,
        PairIdeographic,   // kanji, kana but the small ones, full-width letters and digits, half-width kana
        PairAlphaNumeric,  // Latin, Greek and Cyrillic letters, ASCII digits
        PairClosing,       // CJK closing punctuation and brackets
        PairNoBreakBefore, // ! ? , . : ; / ) ] and CJK marks no row may start with
        PairOpening,       // narrow opening brackets
        PairOpeningWide,   // full-width and CJK opening brackets
        PairSmallKana,     // small kana and long vowel marks: no row starts with them, one may end after
    };
    static PairClass pairClassOf(char32_t c);
    // 1 for a break opportunity between the two, 0 for none, -1 when the context decides.
    static int sureBreak(PairClass before, PairClass after);

    // The rows QTextLayout makes of `text` at `wrapWidth`, or -1 when it must lay the text out.
    // `starts`, when given, receives the offset where each row starts. A reader gives kNotLearned
    // for a paragraph with something its tables do not hold yet. `uniform`, when the caller knows it,
    // is uniformKey(text, wrapWidth): the text is then not read again to find it.
    static constexpr std::uint64_t kUniformUnknown = ~std::uint64_t(0);
    int rows(QStringView text, double wrapWidth, std::vector<qsizetype>* starts = nullptr,
             std::uint64_t uniform = kUniformUnknown);

    static QList<QTextOption::Tab> tabStops(double tabDistance, ShiftedTabs tabs);
    // The natural width of `text` laid out in one row (QTextLayout's naturalTextWidth without
    // wrapping, with `tabs`), or -1 when it must lay the text out; a reader gives kNotLearned for
    // text with something its tables do not hold yet.
    double width(QStringView text, ShiftedTabs tabs = {});

    // What lets the rows of a text be known after an edit before it without laying it out again:
    // every unit a plain character of the basic plane, of one advance, script and break class with no
    // break opportunity between two of them, and a row of `wrapWidth` holding as many of them
    // whatever ink its last one has past its advance. Rows there hold the same number of units
    // wherever they start, and two texts of one key joined make a text of that key. 0 when not so.
    std::uint64_t uniformKey(QStringView text, double wrapWidth);

    // A measurer for another thread: the same font, tabs and character tables, which it only reads,
    // so that it never calls into the font database (Qt's lock there would hold the threads up, and
    // the tables are not locked). What it has not learned is left to this measurer, on its own
    // thread, while no reader runs.
    RowMeasurer reader() const;
    static constexpr int kNotLearned = -2;
    // Readers count on other threads while the thread of the measurers learns: a reader holds this
    // shared while it counts, and learning takes it alone for the moment it writes the tables.
    std::shared_mutex& tablesLock() const { return tables_->lock; }

private:
    enum Kind : std::uint8_t { Unknown, Plain, Space, Tab, Mark, Unsafe };
    struct Glyph {
        std::int32_t advance = 0; // 26.6
        std::int32_t bearing = 0; // negative right bearing, 26.6, <= 0
        std::int32_t bound = 0;   // at least minus the bearing of any of its glyphs, 26.6
        Kind kind = Unknown;
        std::uint8_t script = 0;
        std::uint8_t glyphs = 1; // how many glyphs it is shaped into
        PairClass pair = PairUnknown;
    };
    // What is known of one font's characters, shared by every measurer of that font: a text view
    // per window, one per wrap width, all look the same characters up.
    struct Tables {
        std::shared_mutex lock;
        QFont font;
        std::int32_t minRightBearing = 0; // the font's, 26.6, <= 0
        bool minRightBearingKnown = false;
        // The face the font draws with, and its names where they may be asked.
        QRawFont raw;
        QString family, style;
        std::unique_ptr<Glyph[]> bmp[256]; // pages of 256 characters, made on first use
        QHash<char32_t, Glyph> astral;
        QHash<QString, Glyph> clusters;
        // The short clusters (a base and a mark or two, the usual ones) by their UTF-16 units packed
        // into one number, so that looking one up makes no string.
        QHash<quint64, Glyph> shortClusters;
    };
    static std::shared_ptr<Tables> tablesFor(const QFont& font);

    struct Unit {
        std::int32_t advance;
        std::int32_t bearing;
        Kind kind;
        std::uint8_t glyphs;
        PairClass pair;
        bool lineBreak;          // a break opportunity before it
        bool itemStart;          // QTextLayout starts a new item here
        std::int32_t itemFirst;  // first unit of its item
        std::int32_t glyphStart; // index of its first glyph in its item
    };
    struct Row {
        qsizetype end = 0; // unit after the row, trailing blanks included
        bool tooWide = false;
        bool unsure = false;
        bool notLearned = false; // a reader met what it cannot look up
    };

    // What is known of a character: looked up in place for the usual ones, else learned (a reader
    // gets a glyph of kind Unknown instead).
    const Glyph& glyphOf(char32_t c) {
        if (c < 0x10000) {
            const Glyph* page = tables_->bmp[c >> 8].get();
            if (page && page[c & 0xFF].kind != Unknown) return page[c & 0xFF];
        }
        return learnGlyph(c);
    }
    const Glyph& learnGlyph(char32_t c);
    Glyph classify(char32_t c);
    Glyph measure(const QString& text, Kind kind);
    // A base with its marks measured, or Unsafe where a line would shape them otherwise.
    Glyph measureCluster(const QString& cluster);
    bool standsAlone(const QString& text, const Glyph& glyph);
    bool shapedAlikeInEveryScript(const QString& text);
    // What is known of a base with its marks; null for a reader when it has not been learned.
    const Glyph* clusterOf(QStringView cluster);
    enum class Built { Yes, Declined, NotLearned };
    Built buildUnits(QStringView text);
    // buildUnits for rows() and width(): 0 once the units are built, else what they give back (-1
    // declined, kNotLearned).
    int unitsOrRefusal(QStringView text);
    // Qt's line-break opportunities within `text`: found(offset) for each, in order, until it answers
    // false (and so does this).
    template <class Found> bool forEachLineBreak(QStringView text, Found&& found);
    bool findBreaks(QStringView text);
    Row layRow(qsizetype from, bool anywhere, std::int32_t width) const;
    // The usual paragraph counted in one pass, without units: the count rows() would give, or 0 when
    // something in it needs the whole way (buildUnits and layRow) to decide.
    int quickRows(QStringView text, std::int32_t width, std::vector<qsizetype>* starts);
    // One pass with the break opportunities between word units taken from their classes (kNeedsBreaks
    // when the context decides one and the paragraph does not fit whole), or with Qt's: `breaks`, one
    // flag for each UTF-16 unit.
    static constexpr int kNeedsBreaks = -3;
    template <bool kQtBreaks>
    int quickPass(QStringView text, std::int32_t width, std::vector<qsizetype>* starts,
                  const std::uint8_t* breaks = nullptr);
    struct UnitReader;
    struct QuickPass;
    struct UnitBuilder;
    struct RowReplay;
    // sureBreak for every pair of classes, looked up for each pair of units.
    using SureBreaks = std::array<std::array<std::int8_t, PairSmallKana + 1>, PairSmallKana + 1>;
    static const SureBreaks& sureBreakTable();
    std::int32_t tabWidth(std::int32_t x) const;
    std::int32_t tabWidth(std::int64_t x, ShiftedTabs tabs) const;
    // A right bearing not yet looked up (QTextLayout uses the same marker, 1/64).
    static constexpr std::int32_t kNotCalculated = 1;
    // The font's minimum right bearing; kNotCalculated (never a bearing) for a reader that has not
    // got it.
    std::int32_t minRightBearing() const;

    QFont font_;
    double tabDistance_;
    bool enabled_ = false;
    bool reader_ = false;  // only reads the tables
    std::int32_t tab_ = 0; // tab distance in 26.6
    std::shared_ptr<Tables> tables_;

    // Per call, kept to spare allocations.
    std::vector<Unit> units_;
    std::vector<std::int32_t> starts_; // each unit's offset in the text
    std::int64_t maxBearing_ = 0;
    // The largest sum of the advances of a start of the paragraph (tabs not counted).
    std::int64_t widest_ = 0;
    bool hasTab_ = false;
    bool sureBreaks_ = true; // every break opportunity between two word units is set
    std::vector<std::uint8_t> breakBuffer_;
    std::vector<std::uint8_t> breakFlags_;
};
