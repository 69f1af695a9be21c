// The substitute table the text views draw invisible characters with, and the Invisible module's
// operations that fill it and activate the shipped substitute fonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>

// Code point to substitute text, with the font, colour and show switch the view paints them in.
// While shown, a character with an entry is painted as its substitute over its own place; a
// substitute of one blank paints nothing.
class InvisiblesLayoutManager {
public:
    void setSubstitute(char32_t codePoint, const QString& substitute) {
        table_.insert(codePoint, substitute);
    }
    // The substitute that paints something visible, or null when there is none.
    const QString* visibleSubstitute(char32_t codePoint) const;
    QString substitute(char32_t codePoint) const { return table_.value(codePoint); }

    QFont font;
    QColor color = Qt::red;
    bool show = false;
    bool usesFontLeading = true;

private:
    QHash<char32_t, QString> table_;
};

namespace Invisible {

// A table holding the blanked default characters and the present mapping's rows in use.
InvisiblesLayoutManager makeNewNSLayoutManager();

// Applies the present mapping's rows in use; nothing when no mapping is loaded or it has no rows.
void setInvisiblesMapping(InvisiblesLayoutManager& manager);

// Blanks tab, line feed, carriage return, space, no-break space and ideographic space.
void removeInvisiblesMappingDefault(InvisiblesLayoutManager& manager);

// Makes the font file "<name>.otf" beside the executable, else in Resources/Fonts, available to
// this process. Nothing happens when neither file exists; the result is not looked at.
void FontActivateLocal(const QString& fontName);

} // namespace Invisible
