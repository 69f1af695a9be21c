// Reading and writing Theme.xml, DefaultTheme.xml and ".theme" files.
#include "themes/ThemeFile.h"
#include "shared/AppSupport.h"
#include "shared/DataFile.h"
#include "shared/IndentedXml.h"
#include "shared/ResourcesFolder.h"
#include "text/forNSColor.h"
#include "themes/Theme.h"

#include <QLocale>

#include <cmath>

namespace Theme {
namespace {

// The field elements in file order, which is not the order of the record's fields.
enum Field {
    // The enumerator's value is both its index into kFieldNames and the position of the field's
    // child within a set element.
    kID,
    kName,
    kFontName,
    kFontSize,
    kLineSpacing,
    kInvisiblesFontID,
    kTabWidthCount,
    kTabWidthBase,
    kTextColor,
    kBackColor,
    kInsertionPointColor,
    kSelectColor,
    kInvisiblesColor,
    kTabLinesColor,
    kSelectColorUseSystem,
    kShowInvisibles,
    kShowTabLines,
    kParentThemeID,
    kFieldCount
};

// The names are indexed by Field, so their order must follow the enum.
const char* const kFieldNames[kFieldCount] = {"ID",
                                              "Name",
                                              "FontName",
                                              "FontSize",
                                              "LineSpacing",
                                              "InvisiblesFontID",
                                              "TabWidthCount",
                                              "TabWidthBase",
                                              "TextColor",
                                              "BackColor",
                                              "InsertionPointColor",
                                              "SelectColor",
                                              "InvisiblesColor",
                                              "TabLinesColor",
                                              "SelectColorUseSystem",
                                              "ShowInvisibles",
                                              "ShowTabLines",
                                              "ParentThemeID"};

QString realText(double value) {
    // This gives the shortest text that reads back to the same double: 12.0 is written as "12" and
    // 10.5 as "10.5".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A decimal text as a real; 0 for a text that is not a finite number.
double realValue(const QString& text) {
    bool ok = false;
    // The C locale always reads '.' as the decimal point, whatever the user's locale. Trimming
    // accepts whitespace around the value. "inf" parses but is not finite, so it gives 0.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

qint64 integerValue(const QString& text) {
    // For example, "7.9" gives 7 and "abc" gives 0.
    return truncateToInteger(realValue(text));
}

} // namespace

XmlElement ThemeToSetElement(const ThemeClass& theme) {
    // The texts are filled by Field index, so the order of the assignments below does not matter;
    // only the enum fixes the file order.
    QString texts[kFieldCount];
    texts[kID] = theme.ID;
    texts[kName] = theme.Name;
    texts[kFontName] = theme.FontName;
    texts[kFontSize] = realText(theme.FontSize);
    texts[kLineSpacing] = QString::number(theme.LineSpacing);
    texts[kInvisiblesFontID] = QString::number(theme.InvisiblesFontID);
    texts[kTabWidthCount] = QString::number(theme.TabWidthCount);
    texts[kTabWidthBase] = QString::number(theme.TabWidthBase);
    texts[kTextColor] = forNSColor::ColorToString(theme.TextColor);
    texts[kBackColor] = forNSColor::ColorToString(theme.BackColor);
    texts[kInsertionPointColor] = forNSColor::ColorToString(theme.InsertionPointColor);
    texts[kSelectColor] = forNSColor::ColorToString(theme.SelectColor);
    texts[kInvisiblesColor] = forNSColor::ColorToString(theme.InvisiblesColor);
    texts[kTabLinesColor] = forNSColor::ColorToString(theme.TabLinesColor);
    texts[kSelectColorUseSystem] = Other::BooleanToString(theme.SelectColorUseSystem);
    texts[kShowInvisibles] = Other::BooleanToString(theme.ShowInvisibles);
    texts[kShowTabLines] = Other::BooleanToString(theme.ShowTabLines);
    texts[kParentThemeID] = theme.ParentThemeID;

    // The set element has no text of its own; each field becomes a child element that carries a
    // value.
    XmlElement set{QStringLiteral("set"), {}, false, {}};
    for (int k = 0; k < kFieldCount; ++k)
        set.children.append(XmlElement{QString::fromLatin1(kFieldNames[k]), {}, true, texts[k]});
    return set;
}

ThemePtr SetElementToTheme(const XmlElement& set) {
    auto theme = std::make_shared<ThemeClass>();
    // Fields are read by position, not by element name: the k-th child fills field k whatever its
    // name is. Children past kFieldCount are ignored, and fields with no child keep the record's
    // default-constructed values.
    for (int k = 0; k < kFieldCount && k < set.children.size(); ++k) {
        const XmlElement& field = set.children[k];
        // A child without a value leaves its field at the default.
        if (!field.hasValue) continue;
        const QString& text = field.value;
        switch (k) {
        case kID:
            theme->ID = text;
            break;
        case kName:
            theme->Name = text;
            break;
        case kFontName:
            theme->FontName = text;
            break;
        case kFontSize:
            // Numeric fields go through realValue and integerValue, so malformed text becomes 0
            // instead of failing the read.
            theme->FontSize = realValue(text);
            break;
        case kLineSpacing:
            theme->LineSpacing = integerValue(text);
            break;
        case kInvisiblesFontID:
            theme->InvisiblesFontID = integerValue(text);
            break;
        case kTabWidthCount:
            theme->TabWidthCount = integerValue(text);
            break;
        case kTabWidthBase:
            theme->TabWidthBase = integerValue(text);
            break;
        case kTextColor:
            // The colour fields are parsed by forNSColor::StringToColor, the counterpart of
            // ColorToString in ThemeToSetElement.
            theme->TextColor = forNSColor::StringToColor(text);
            break;
        case kBackColor:
            theme->BackColor = forNSColor::StringToColor(text);
            break;
        case kInsertionPointColor:
            theme->InsertionPointColor = forNSColor::StringToColor(text);
            break;
        case kSelectColor:
            theme->SelectColor = forNSColor::StringToColor(text);
            break;
        case kInvisiblesColor:
            theme->InvisiblesColor = forNSColor::StringToColor(text);
            break;
        case kTabLinesColor:
            theme->TabLinesColor = forNSColor::StringToColor(text);
            break;
        case kSelectColorUseSystem:
            // The boolean fields use Other::StringToBoolean, the counterpart of BooleanToString in
            // ThemeToSetElement.
            theme->SelectColorUseSystem = Other::StringToBoolean(text);
            break;
        case kShowInvisibles:
            theme->ShowInvisibles = Other::StringToBoolean(text);
            break;
        case kShowTabLines:
            theme->ShowTabLines = Other::StringToBoolean(text);
            break;
        case kParentThemeID:
            theme->ParentThemeID = text;
            break;
        }
    }
    return theme;
}

QString getThemesFile() {
    return Other::userDataFile(QStringLiteral("Theme.xml"));
}

QString getDefaultThemesFile() {
    return Bundle::resourcePath(QStringLiteral("DefaultTheme.xml"));
}

void ReadThemeXMLFile(Other::AlertSink& sink) {
    // ALL is cleared first, so a failed or null read leaves the list empty and not stale.
    ALL.clear();
    // A zero-byte file stands for an empty list.
    const XmlDocument doc = DataFile::readUserOrDefault(sink, getThemesFile(), getDefaultThemesFile()).doc;
    if (doc.isNull()) return;
    // Each child of the root becomes one record, with separators included and in file order. IDs
    // are not checked for uniqueness here.
    for (const XmlElement& set : doc.documentElement().children)
        ALL.append(SetElementToTheme(set));
}

bool SaveThemeXMLFile(Other::AlertSink& sink) {
    const QString path = getThemesFile();
    QByteArray bytes; // an empty list is a zero-byte file
    if (!ALL.isEmpty()) {
        XmlElement root{QStringLiteral("Theme"), {}, false, {}};
        for (const ThemePtr& theme : std::as_const(ALL))
            root.children.append(ThemeToSetElement(theme ? *theme : ThemeClass()));
        QString error;
        const XmlDocument doc = XmlDocument::fromElement(root, &error);
        // When the document cannot be built, nothing is written and the file on disk keeps its old
        // contents.
        if (doc.isNull()) {
            DataFile::reportXmlError(sink, error, path);
            return false;
        }
        bytes = doc.toBytes();
    }
    // A nonzero code from DataFile::write is reported to the sink, and the save returns false.
    if (const int code = DataFile::write(path, bytes); code != 0) {
        DataFile::reportSaveError(sink, code, path);
        return false;
    }
    return true;
}

bool SaveThemeXMLFileSingle(Other::AlertSink& sink, const QString& path, const ThemeClass& theme) {
    // An empty path returns false without raising any alert.
    if (path.isEmpty()) return false;
    // The single set is wrapped in a Theme root, the same shape as Theme.xml with one entry, which
    // ReadThemeXMLFileSingle reads back.
    return Other::SaveIndentedXMLElement(
        sink, XmlElement{QStringLiteral("Theme"), {ThemeToSetElement(theme)}, false, {}}, path);
}

ThemePtr ReadThemeXMLFileSingle(Other::AlertSink& sink, const QString& path) {
    const XmlDocument doc = DataFile::read(sink, path, DataFile::Source::Other);
    // A null document or a root with no children gives null. Only the first set is read, and any
    // others in the file are ignored.
    if (doc.isNull()) return nullptr;
    const XmlElement root = doc.documentElement();
    if (root.children.isEmpty()) return nullptr;
    return SetElementToTheme(root.children.first());
}

} // namespace Theme
