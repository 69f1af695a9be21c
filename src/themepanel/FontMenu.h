// The cache of installed fonts that the theme panel lists: read from fontconfig once per run.
#pragma once

#include <QList>
#include <QString>

namespace FontMenu {

// One installed face: the name a theme stores and the name the list shows.
struct FontEntry {
    QString postScriptName;
    QString displayName; // the face's full name in the interface language, else its first one
};

// The cached faces, one per PostScript name, ordered by PostScript name; empty until the first
// getAllFont. Faces whose PostScript name begins with "." (hidden fonts) are never cached.
const QList<FontEntry>& fonts();

// Told at the start of a fill, before fontconfig is asked; tests watch what shows meanwhile.
class FillObserver {
public:
    virtual ~FillObserver() = default;
    virtual void fillStarting() = 0;
};

// Refills the cache from fontconfig, telling `observer` first when one is given.
void getAllFont(FillObserver* observer = nullptr);

// The display name of a face: from the cache, else asked of fontconfig; empty for an unknown name.
QString displayNameOf(const QString& postScriptName);

// Empties the cache (the state at launch).
void resetForTesting();

} // namespace FontMenu
