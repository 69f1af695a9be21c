// The files shipped in Resources that are read at run time: button and toolbar pictures (SVG) and
// the default invisible-character mapping. Each accessor reads its whole file once, on its first
// call, and returns the same bytes, untouched, for the rest of the run (empty when it could not be
// read then).
#pragma once

#include <QByteArray>
#include <QStringList>

namespace BundleResources {

// The add/remove button halves, light appearance.
QByteArray Add();
QByteArray AddDisabled();
QByteArray AddPressed();
QByteArray Remove();
QByteArray RemoveDisabled();
QByteArray RemovePressed();
// Their dark-appearance twins.
QByteArray DMAdd();
QByteArray DMAddDisabled();
QByteArray DMAddPressed();
QByteArray DMRemove();
QByteArray DMRemoveDisabled();
QByteArray DMRemovePressed();
// The settings and advance buttons, light and dark.
QByteArray Setting();
QByteArray DMSetting();
QByteArray Advance();
QByteArray DMAdvance();
// The switch bar's menu button and the preferences window's toolbar icons.
QByteArray HamburgerButton();
QByteArray iconopen();
QByteArray iconsave();
QByteArray iconnew();
// The default invisible-character mapping text.
QByteArray DefaultInvisibleCharMapping();

// Hands a code point to the outside code-point application.
void setUnicodeChecker(const QStringList& parameters);

// Forgets every cached file, so that the next call of each accessor reads its file again.
void resetCachesForTesting();

} // namespace BundleResources
