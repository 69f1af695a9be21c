// Font lookup by PostScript or family name with fallbacks, the system fonts, and font identity.
#include "text/NSFont.h"

#include "text/PointSize.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

namespace NSFont {

namespace {

const char* const kJapaneseFamily = "Noto Sans CJK JP";

// The font every unknown name falls back to before the system font.
const char* const kFallbackName = "HiraKakuProN-W3";

// Mac font names that documents and themes carry, with the installed family that stands in for each
// when no font of that name is installed (a shipped file in Resources/Fonts, once activated, wins).
struct StandIn {
    const char* name;
    const char* family;
};
constexpr StandIn kStandIns[] = {
    {"HiraKakuProN-W3", "Noto Sans CJK JP"},    {"SourceHanCodeJP-Regular", "Noto Sans Mono CJK JP"},
    {"Invisibles1-R", "DejaVu Sans"},           {"Invisibles2-R", "DejaVu Sans Mono"},
    {"Invisibles3-R", "Noto Sans CJK JP"},      {"Invisibles4-R", "DejaVu Serif"},
    {"Invisibles5-R", "Noto Sans Mono CJK JP"}, {"InvisiblesFindPanel-R", "DejaVu Sans Mono"},
};

// One installed face, as Qt's font matching asks for it.
struct Face {
    QString family;
    QString style; // empty: the family's regular face
    int weight = QFont::Normal;
    QFont::Style slant = QFont::StyleNormal;
};

struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FcFontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// The installed family spelt as Qt lists it, or an empty text.
QString installedFamily(const QString& name) {
    if (name.isEmpty()) return {};
    const QStringList families = QFontDatabase::families();
    const qsizetype i = families.indexOf(name); // exact spelling first
    if (i >= 0) return families.at(i);
    for (const QString& family : families)
        if (family.compare(name, Qt::CaseInsensitive) == 0) return family;
    return {};
}

QString fcString(FcPattern* pattern, const char* object, int index) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// The family Qt lists a fontconfig face under. A family installed by more than one foundry (a
// Type 1 and an OpenType copy of the same fonts) is listed once per foundry as "Family [foundry]",
// and never under its plain name: the face's own foundry first, then any.
QString installedFamilyOfFace(const QString& family, const QString& foundry) {
    if (const QString plain = installedFamily(family); !plain.isEmpty()) return plain;
    if (!foundry.isEmpty())
        if (const QString own = installedFamily(family + QStringLiteral(" [") + foundry + QLatin1Char(']'));
            !own.isEmpty())
            return own;
    const QString prefix = family + QStringLiteral(" [");
    for (const QString& listed : QFontDatabase::families())
        if (listed.startsWith(prefix, Qt::CaseInsensitive) && listed.endsWith(QLatin1Char(']'))) return listed;
    return {};
}

bool isTypeOne(FcPattern* font) {
    return fcString(font, FC_FONTFORMAT, 0) == QLatin1String("Type 1");
}

// fontconfig lists faces whose PostScript name matches ignoring case; only an exact name counts.
std::optional<Face> faceByPostScriptName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(utf8.constData()));
    std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(FcObjectSetBuild(
        FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_FOUNDRY, FC_FONTFORMAT,
        static_cast<char*>(nullptr)));
    if (!objects) return std::nullopt;
    std::unique_ptr<FcFontSet, FcFontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts) return std::nullopt;
    // A face installed both as Type 1 and as OpenType is taken in its OpenType copy, which carries
    // the name table the font's identity is read from.
    QList<FcPattern*> candidates;
    QList<FcPattern*> typeOne;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        if (fcString(font, FC_POSTSCRIPT_NAME, 0) != name) continue;
        (isTypeOne(font) ? typeOne : candidates).append(font);
    }
    candidates += typeOne;
    for (FcPattern* font : std::as_const(candidates)) {
        Face face;
        // A face may carry several family names; take the one Qt's database lists it under.
        const QString foundry = fcString(font, FC_FOUNDRY, 0);
        for (int k = 0; face.family.isEmpty(); ++k) {
            const QString family = fcString(font, FC_FAMILY, k);
            if (family.isEmpty()) break;
            face.family = installedFamilyOfFace(family, foundry);
        }
        if (face.family.isEmpty()) continue;
        face.style = fcString(font, FC_STYLE, 0);
        int weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) == FcResultMatch)
            face.weight = qBound(1, FcWeightToOpenType(weight), 1000);
        int slant = FC_SLANT_ROMAN;
        if (FcPatternGetInteger(font, FC_SLANT, 0, &slant) == FcResultMatch)
            face.slant = slant == FC_SLANT_ROMAN     ? QFont::StyleNormal
                         : slant == FC_SLANT_OBLIQUE ? QFont::StyleOblique
                                                     : QFont::StyleItalic;
        return face;
    }
    return std::nullopt;
}

// The PostScript name of a family's regular face as fontconfig knows it (upright, the weight
// nearest to regular, an OpenType copy before a Type 1 one); empty when there is no such family.
QString regularFaceOfFamily(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
    if (!pattern) return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(
        FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_WEIGHT, FC_SLANT, FC_FONTFORMAT, static_cast<char*>(nullptr)));
    if (!objects) return {};
    std::unique_ptr<FcFontSet, FcFontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts) return {};
    QString best;
    int bestCost = std::numeric_limits<int>::max();
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        const int cost = (slant == FC_SLANT_ROMAN ? 0 : 100000) + std::abs(weight - FC_WEIGHT_REGULAR) * 2 +
                         (isTypeOne(font) ? 1 : 0);
        const QString ps = fcString(font, FC_POSTSCRIPT_NAME, 0);
        if (ps.isEmpty() || cost >= bestCost) continue;
        best = ps;
        bestCost = cost;
    }
    return best;
}

std::optional<Face> faceByFamily(const QString& name) {
    const QString family = installedFamily(name);
    if (!family.isEmpty()) return Face{family, {}, QFont::Normal, QFont::StyleNormal};
    // A family Qt lists only per foundry: its regular face, found by its PostScript name.
    if (const QString ps = regularFaceOfFamily(name); !ps.isEmpty()) return faceByPostScriptName(ps);
    return std::nullopt;
}

std::optional<Face> resolveUncached(const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    if (auto face = faceByPostScriptName(name)) return face;
    if (auto face = faceByFamily(name)) return face;
    for (const StandIn& standIn : kStandIns)
        if (name == QLatin1String(standIn.name)) return faceByFamily(QString::fromLatin1(standIn.family));
    return std::nullopt;
}

// The theme panel asks for the same few names again and again; the answers only change when the
// application adds or removes fonts.
std::optional<Face> resolve(const QString& name) {
    static QHash<QString, std::optional<Face>> cache;
    static bool watching = false;
    if (!watching && qGuiApp) {
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { cache.clear(); });
        watching = true;
    }
    const auto it = cache.constFind(name);
    if (it != cache.constEnd()) return *it;
    const std::optional<Face> face = resolveUncached(name);
    cache.insert(name, face);
    return face;
}

// A stored size bounded; the regular system size for a size that is not above 0.
double sizeOrDefault(double size) {
    const double points = boundedPointSize(size);
    return points > 0 ? points : systemFontSize();
}

void addJapaneseFallback(QFont& font) {
    const QString japanese = QString::fromLatin1(kJapaneseFamily);
    const QString family = font.family();
    if (family.compare(japanese, Qt::CaseInsensitive) == 0)
        font.setFamilies({family});
    else
        font.setFamilies({family, japanese});
}

QFont fontForFace(const Face& face, double size) {
    QFont font(face.family);
    if (!face.style.isEmpty()) font.setStyleName(face.style);
    font.setWeight(QFont::Weight(face.weight));
    font.setStyle(face.slant);
    PointSize::apply(font, sizeOrDefault(size));
    addJapaneseFallback(font);
    return font;
}

// Name ID 6 of the OpenType 'name' table: UTF-16BE on the Unicode and Windows platforms, a
// single-byte text on the Macintosh platform (PostScript names are printable ASCII).
QString postScriptNameFromNameTable(const QByteArray& table) {
    const auto u16 = [&table](qsizetype at) -> int {
        return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : -1;
    };
    const int count = u16(2);
    const int storage = u16(4);
    if (count < 0 || storage < 0) return {};
    QString macName;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        const int platform = u16(record), encoding = u16(record + 2), nameId = u16(record + 6);
        const int length = u16(record + 8), offset = u16(record + 10);
        if (offset < 0 || nameId != 6) continue;
        const qsizetype start = qsizetype(storage) + offset;
        if (start + length > table.size()) continue;
        if (platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10))) {
            QString name;
            for (qsizetype at = start; at + 1 < start + length; at += 2)
                name.append(QChar(char16_t(u16(at))));
            if (!name.isEmpty()) return name;
        } else if (platform == 1 && macName.isEmpty()) {
            macName = QString::fromLatin1(table.constData() + start, length);
        }
    }
    return macName;
}

} // namespace

double boundedPointSize(double size) {
    if (!(size > 0)) return 0.0;
    return std::clamp(size, kMinPointSize, kMaxPointSize);
}

QString japaneseFamily() {
    return QString::fromLatin1(kJapaneseFamily);
}

// The sizes every panel and sheet was laid out for, whatever the desktop's own font size.
double systemFontSize() {
    return 13.0;
}

double smallSystemFontSize() {
    return 11.0;
}

QFont getSystemFont(double size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    PointSize::apply(font, sizeOrDefault(size));
    addJapaneseFallback(font);
    return font;
}

QFont getSmallSystemFont() {
    return getSystemFont(smallSystemFontSize());
}

QFont getSystemFontDefault() {
    return getSystemFont(systemFontSize());
}

QFont getNSFont(const QString& name, double size) {
    std::optional<Face> face = resolve(name);
    if (!face) face = resolve(QString::fromLatin1(kFallbackName));
    if (!face) return getSystemFont(size);
    return fontForFace(*face, size);
}

QFont withoutKerningAndLigatures(const QFont& font) {
    QFont out = font;
    out.setKerning(false);
    // Qt 6.4 cannot switch one OpenType feature off, and switching shaping off (PreferNoShaping)
    // would also leave marks unplaced and variation selectors as missing glyphs. Its shaper leaves
    // the liga, clig, dlig and hlig features off whenever a letter spacing is set, except in the
    // scripts that need them; a spacing of 100 per cent adds nothing to any advance.
    out.setLetterSpacing(QFont::PercentageSpacing, 100.0);
    return out;
}

QString postScriptName(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return {};
    return postScriptNameFromNameTable(raw.fontTable("name"));
}

} // namespace NSFont
