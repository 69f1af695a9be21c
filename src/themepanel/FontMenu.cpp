// The font cache on fontconfig.
#include "themepanel/FontMenu.h"

#include "shared/Localization.h"

#include <fontconfig/fontconfig.h>

#include <QHash>

#include <algorithm>
#include <memory>

namespace FontMenu {

namespace {

QList<FontEntry> cache;

struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FcFontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

QString fcString(FcPattern* pattern, const char* object, int index) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// A face lists its full names with their languages side by side; the interface language's name
// wins, else the first one. Some faces list their PostScript name among them too, which is no name
// to show while there is another. A face without a full name shows its PostScript name.
QString fullName(FcPattern* font, const QString& language, const QString& postScriptName) {
    QString first;
    QString inLanguage;
    for (int i = 0;; ++i) {
        const QString name = fcString(font, FC_FULLNAME, i);
        if (name.isEmpty()) break;
        if (name == postScriptName) continue;
        if (first.isEmpty()) first = name;
        const QString lang = fcString(font, FC_FULLNAMELANG, i);
        if (inLanguage.isEmpty() && (lang.compare(language, Qt::CaseInsensitive) == 0 ||
                                     lang.startsWith(language + QLatin1Char('-'), Qt::CaseInsensitive)))
            inLanguage = name;
    }
    return inLanguage.isEmpty() ? first : inLanguage;
}

// Every face fontconfig lists, or only those with `postScriptName`.
QList<FontEntry> listFaces(const QString& postScriptName) {
    QList<FontEntry> faces;
    std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
    if (!pattern) return faces;
    const QByteArray utf8 = postScriptName.toUtf8();
    if (!postScriptName.isEmpty())
        FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME,
                           reinterpret_cast<const FcChar8*>(utf8.constData()));
    std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(
        FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FULLNAME, FC_FULLNAMELANG, static_cast<char*>(nullptr)));
    if (!objects) return faces;
    std::unique_ptr<FcFontSet, FcFontSetDeleter> set(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!set) return faces;
    const QString language = Localization::interfaceLanguage();
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        const QString ps = fcString(font, FC_POSTSCRIPT_NAME, 0);
        if (ps.isEmpty() || ps.startsWith(QLatin1Char('.'))) continue;
        // fontconfig matches PostScript names ignoring case; a lookup wants the exact one.
        if (!postScriptName.isEmpty() && ps != postScriptName) continue;
        const QString name = fullName(font, language, ps);
        faces.append({ps, name.isEmpty() ? ps : name});
    }
    return faces;
}

} // namespace

const QList<FontEntry>& fonts() {
    return cache;
}

void getAllFont(FillObserver* observer) {
    if (observer) observer->fillStarting();
    QList<FontEntry> faces = listFaces(QString());
    // fontconfig's order depends on the folders scanned; the list is kept by name. The same face
    // installed twice (a Type 1 and an OpenType copy) is one entry.
    std::stable_sort(faces.begin(), faces.end(), [](const FontEntry& a, const FontEntry& b) {
        return a.postScriptName < b.postScriptName;
    });
    faces.erase(std::unique(faces.begin(), faces.end(),
                            [](const FontEntry& a, const FontEntry& b) {
                                return a.postScriptName == b.postScriptName;
                            }),
                faces.end());
    cache = faces;
}

QString displayNameOf(const QString& postScriptName) {
    if (postScriptName.isEmpty()) return {};
    const auto it =
        std::lower_bound(cache.cbegin(), cache.cend(), postScriptName,
                         [](const FontEntry& e, const QString& n) { return e.postScriptName < n; });
    if (it != cache.cend() && it->postScriptName == postScriptName) return it->displayName;
    const QList<FontEntry> faces = listFaces(postScriptName);
    return faces.isEmpty() ? QString() : faces.first().displayName;
}

void resetForTesting() {
    cache.clear();
}

} // namespace FontMenu
