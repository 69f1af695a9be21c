// Each constant of LocalizedMenu looks its text up under "LocalizedMenu.<name>".
#include "shared/LocalizedMenu.h"

namespace LocalizedMenu {
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("LocalizedMenu", name, english)
#include "shared/LocalizedMenu.def"
#undef TOVAREL_TEXT

QString fileSaveText(bool documentHasFile) {
    return documentHasFile ? kSave() : kSaveMenu();
}

QString plainMenuText(const QString& text) {
    QString plain = text;
    return plain.replace(u'&', QStringLiteral("&&"));
}
} // namespace LocalizedMenu
