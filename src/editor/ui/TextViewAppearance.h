// The text view's part that draws from the appearance it is given: tab stops and lines, substitutes.
#pragma once

#include "editor/TextAppearance.h"
#include "editor/ui/InvisiblesLayoutManager.h"
#include "editor/ui/TextViewPainter.h"
#include "shared/ThemeClass.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

namespace Other {
class AlertSink;
}

// The view's part that draws from the appearance it is given: it applies a given TextAppearance
// (writing its fields into the view's working theme copy `sc`), keeps what is drawn from it (the
// tab stops, the tab lines, the substitutes of invisible characters, the selection background),
// and the plain settings of the small text areas. The view relays out and repaints through Host
// as the settings change.
class TextViewAppearance {
public:
    // What the appearance asks of the view it belongs to.
    class Host {
    public:
        virtual void relayout() = 0;
        virtual void repaint() = 0;
        // Kerning and ligatures off over the whole text.
        virtual void turnOff() = 0;
        // The sink that shows a failed read of the invisible-character mapping.
        virtual Other::AlertSink& alertSink() = 0;

    protected:
        ~Host() = default;
    };

    // `sc` is the view's working theme copy, made when an appearance is first given without one.
    TextViewAppearance(Theme::ThemePtr& sc, Host& host, const QColor& selectedBackground);

    // The appearance given last; the defaults until one is.
    const TextAppearance& given() const { return given_; }
    // Takes `next` whole, and `sc` takes its fields. What differs from the present appearance is
    // applied, as a theme is: the font, the tab width, the tab lines colour and the background
    // together (the tab width and the tab lines colour take effect through the background, and the
    // tab stops follow the font); the insertion point and the selection colours always (the system
    // colour takes effect through the selection colour). Only a change of the font, the line
    // spacing or the tab stops lays the text out again; the rest repaints.
    void give(const TextAppearance& next);
    // False until a font was first given.
    bool hasFont() const { return fontGiven_; }

    // Tab stops and tab lines.
    void setUnlimitedTabStops();
    double tabInterval() const { return tabInterval_; }
    // Where the tab lines stand up to limit (viewport x before scrolling), empty while none are drawn.
    std::vector<double> tabLinePositions(double limit) const;

    // Plain settings of the view for the small text areas; none of them touches the given
    // appearance or `sc` but the paragraph style's line spacing.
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
    // The default paragraph style: a line spacing (the given appearance's, in `sc` too) and a tab
    // interval (tabs at every multiple).
    bool hasDefaultParagraphStyle() const { return hasParagraphStyle_; }
    void setDefaultParagraphStyle(qint64 lineSpacing, double tabInterval);
    // The selection's background as a fixed colour (the copy-on-select flash); `sc` is not touched.
    void setSelectedTextBackground(const QColor& color);
    QColor selectedTextBackground() const { return selectedBackground_; }

    // The invisible-character substitutes, their font, colour and switch.
    InvisiblesLayoutManager& invisibles() { return invisibles_; }
    const InvisiblesLayoutManager& invisibles() const { return invisibles_; }
    // The shipped substitute table and fonts, drawn in red in the given substitute font. The
    // mapping is read anew (Invisible::makeMappingDictionary), a failure shown through the host's
    // alertSink().
    void basicInvisible();

    // What a paint takes of the appearance: background, tab lines, text and selection colours.
    TextViewPaintState paintColours() const;
    // How the text is laid out in this font, line spacing and tab interval: kerning and ligatures
    // off when asked, wrapped at wrapWidth (0: not wrapped).
    LayoutConfig layoutConfig(bool kerningOff, double wrapWidth, bool measureAll) const;

private:
    // The steps of giving an appearance, each drawing from the given one.
    void applyFont();
    void applyLineSpacing();
    void applyTextColor();
    void applyInvisiblesFont();
    void applyBackground();
    void applyTabWidth();
    void drawTabLine(double interval);
    void applySelectedColor();
    Theme::ThemeClass& working();

    Theme::ThemePtr& sc_;
    Host& host_;
    InvisiblesLayoutManager invisibles_;
    TextAppearance given_;
    bool fontGiven_ = false;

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
    bool drawsBackground_ = true;
};
