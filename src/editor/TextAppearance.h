// The look a text view is given as one value: font, line spacing, colours, tab width and invisibles.
#pragma once

#include "shared/ThemeClass.h"
#include "text/forNSColor.h"

#include <QFont>
#include <QString>

// The appearance properties of the document's text view, as one value: callers copy the view's
// present appearance, change what they mean to and give it back whole; the view compares it with
// the one it holds, applies what differs and writes the fields into its working theme copy. The
// defaults are those of a view that was given none.
struct TextAppearance {
    // The font drawn, with the name and size the working theme records for it.
    QFont myFont;
    QString myFontName;
    double myFontSize = 0.0;
    qint64 myLineSpacing = 0;
    Color myTextColor{0x000000};
    Color myBackgraundColor{0xFFFFFF};
    Color myInsertionPointColor{0x000000};
    Color myInvisiblesColor{0xFF0000};
    // The selection's background, unless myUseSystemColor asks for the system's.
    Color mySelectedColor{0x000000};
    Color myTabLinesColor{0xE5E5E5};
    bool myUseSystemColor = false;
    bool myShowInvisibles = true;
    bool myShowTabLines = false;
    qint64 myTabWidthBase = 0; // 0 "1/2em", 1 "1em", 2 "Space"
    qint64 myTabWidthCount = 4;
    // Which shipped substitute font draws the invisible characters.
    qint64 myInvisiblesFontID = 1;

    bool operator==(const TextAppearance&) const = default;

    // The font a theme names: the font found for that name and size is drawn (a stand-in for a font
    // that is not installed, at a bounded size) while the name and the size stay as given.
    void setFont(const QString& name, double size);
    // A font the user picked, recorded by its own PostScript name (its family when it has none) and
    // its size.
    void setFont(const QFont& picked);
    // The substitute font of myInvisiblesFontID.
    QString substituteFontName() const;

    // The appearance a theme describes, and the theme's appearance fields written from this one
    // (its name, IDs and parent are left alone).
    static TextAppearance of(const Theme::ThemeClass& theme);
    void writeTo(Theme::ThemeClass& theme) const;
};
