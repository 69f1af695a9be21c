// The text view's look: font, colours, tab stops and lines, and the invisible-character substitutes.
#pragma once

#include "editor/ui/InvisiblesLayoutManager.h"
#include "editor/ui/TextViewPainter.h"
#include "shared/ThemeClass.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

// The appearance properties (the `my…` ones, each written into the view's working theme copy `sc`
// as well), the plain settings of the small text areas, and what is drawn from both. The view
// relays out and repaints through Host as the settings change.
class TextViewAppearance {
public:
    // What the appearance asks of the view it belongs to.
    class Host {
    public:
        virtual void relayout() = 0;
        virtual void repaint() = 0;
        // Kerning and ligatures off over the whole text.
        virtual void turnOff() = 0;

    protected:
        ~Host() = default;
    };

    // `sc` is the view's working theme copy, made when the setters first find none.
    TextViewAppearance(Theme::ThemePtr& sc, Host& host, const QColor& selectedBackground);

    // The appearance properties; each setter also writes its value into `sc`.
    QFont myFont() const { return mmyFont; }
    // A font the user picked: `sc` takes its own PostScript name and its size.
    void setMyFont(const QFont& font);
    // The font a theme names: the view draws the font found for that name and size (a stand-in for
    // a font that is not installed, at a bounded size) while `sc` keeps the name and the size as the
    // theme gives them.
    void setMyFont(const QString& name, double size);
    // The name and size `sc` took from the last setMyFont.
    QString myFontName() const { return mmyFontName; }
    double myFontSize() const { return mmyFontSize; }
    // False until myFont was first set.
    bool hasMyFont() const { return fontSet_; }
    qint64 myLineSpacing() const { return mmyLineSpacing; }
    void setMyLineSpacing(qint64 spacing);
    Color myTextColor() const { return mmyTextColor; }
    void setMyTextColor(Color color);
    Color myBackgraundColor() const { return mmyBackgraundColor; }
    void setMyBackgraundColor(Color color);
    Color myInsertionPointColor() const { return mmyInsertionPointColor; }
    void setMyInsertionPointColor(Color color);
    Color myInvisiblesColor() const { return mmyInvisiblesColor; }
    void setMyInvisiblesColor(Color color);
    Color mySelectedColor() const { return mmySelectedColor; }
    void setMySelectedColor(Color color);
    Color myTabLinesColor() const { return mmyTabLinesColor; }
    void setMyTabLinesColor(Color color);
    bool myUseSystemColor() const { return mmyUseSystemColor; }
    void setMyUseSystemColor(bool use);
    bool myShowInvisibles() const { return mmyShowInvisibles1; }
    void setMyShowInvisibles(bool show);
    bool myShowTabLines() const { return mmyShowTabLines; }
    void setMyShowTabLines(bool show);
    qint64 myTabWidthBase() const { return mmyTabWidthBase; }
    void setMyTabWidthBase(qint64 base);
    qint64 myTabWidthCount() const { return mmyTabWidthCount; }
    void setMyTabWidthCount(qint64 count);
    qint64 myInvisiblesFontID() const { return mmyInvisiblesFontID; }
    void setMyInvisiblesFontID(qint64 id);

    // Tab stops and tab lines.
    void setUnlimitedTabStops();
    void setMyTabWidth(qint64 base, qint64 count);
    void updateMyTabWidth();
    void drawTabLine(double interval);
    double tabInterval() const { return tabInterval_; }
    // Where the tab lines stand up to limit (viewport x before scrolling), empty while none are drawn.
    std::vector<double> tabLinePositions(double limit) const;

    // Plain settings of the view for the small text areas; none of them touches `sc`.
    QFont textFont() const { return viewFont_; }
    void setTextFont(const QFont& font);
    void setTextColor(const QColor& color);
    void setBackgroundColor(const QColor& color);
    void setInsertionPointColor(const QColor& color);
    QColor textColor() const { return textColor_; }
    QColor backgroundColor() const { return background_; }
    QColor insertionPointColor() const { return caretColor_; }
    // Off: the view paints no background, so its holder's shows through.
    void setDrawsBackground(bool draws);
    bool drawsBackground() const { return drawsBackground_; }
    // The default paragraph style: a line spacing and a tab interval (tabs at every multiple).
    bool hasDefaultParagraphStyle() const { return hasParagraphStyle_; }
    void setDefaultParagraphStyle(qint64 lineSpacing, double tabInterval);
    // The selection's background as a fixed colour (the copy-on-select flash); `sc` is not touched.
    void setSelectedTextBackground(const QColor& color);
    QColor selectedTextBackground() const { return selectedBackground_; }

    // The invisible-character substitutes, their font, colour and switch.
    InvisiblesLayoutManager& invisibles() { return invisibles_; }
    const InvisiblesLayoutManager& invisibles() const { return invisibles_; }
    // The shipped substitute table and fonts, drawn in red.
    void basicInvisible();

    // What a paint takes of the appearance: background, tab lines, text and selection colours.
    TextViewPaintState paintColours() const;
    // How the text is laid out in this font, line spacing and tab interval: kerning and ligatures
    // off when asked, wrapped at wrapWidth (0: not wrapped).
    LayoutConfig layoutConfig(bool kerningOff, double wrapWidth, bool measureAll) const;

private:
    // Sets the drawn font and what `sc` records of it.
    void applyMyFont(const QFont& font, const QString& name, double size);
    Theme::ThemeClass& working();

    Theme::ThemePtr& sc_;
    Host& host_;
    InvisiblesLayoutManager invisibles_;
    QString substituteFontName_ = QStringLiteral("Invisibles1-R");

    // Stored appearance values.
    qint64 mmyLineSpacing = 0;
    QFont mmyFont;
    QString mmyFontName;
    double mmyFontSize = 0.0;
    Color mmyTextColor{0x000000};
    Color mmyBackgraundColor{0xFFFFFF};
    Color mmyInsertionPointColor{0x000000};
    Color mmyInvisiblesColor{0xFF0000};
    bool mmyShowInvisibles1 = true;
    bool mmyShowTabLines = false;
    qint64 mmyTabWidthBase = 0;
    qint64 mmyTabWidthCount = 4;
    Color mmyTabLinesColor{0xE5E5E5};
    Color mmySelectedColor{0x000000};
    bool mmyUseSystemColor = false;
    qint64 mmyInvisiblesFontID = 1;

    // What is applied to the view.
    QFont viewFont_;
    QColor textColor_ = Qt::black;
    QColor background_ = Qt::white;
    QColor caretColor_ = Qt::black;
    QColor selectedBackground_;
    double tabInterval_ = 28.0;
    bool hasParagraphStyle_ = false;
    // The tab-line background: lines every drawnTabInterval_ from drawnTabOffset_ (0: plain).
    double drawnTabInterval_ = 0.0;
    double drawnTabOffset_ = 9.0;
    QColor tabLinesColorDrawn_;
    bool fontSet_ = false;
    bool drawsBackground_ = true;
};
