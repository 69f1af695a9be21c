// The dark-appearance test on the application palette.
#include "shared/Appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace Appearance {

bool isDark() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

} // namespace Appearance
