// The module LocalizedMenu: menu texts and the interface-language code kLang.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace LocalizedMenu {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "shared/LocalizedMenu.def"
#undef TOVAREL_TEXT

// The text of File > Save: "Save" while the document in front has a file, "Save…" otherwise.
QString fileSaveText(bool documentHasFile);

// A text shown as it is in a menu ("&" would otherwise mark a mnemonic). Every menu item made from
// a name (a file, a window title, a formatting set, a window group, a theme) takes its text from
// here.
QString plainMenuText(const QString& text);
} // namespace LocalizedMenu
