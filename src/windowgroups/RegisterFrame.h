// Window groups: named layouts of the document window and the six tool panels, and the file
// RegisterFrame.xml that keeps them.
#pragma once

#include "shared/XmlDocument.h"

#include <QList>
#include <QString>

#include <memory>

namespace Other {
class AlertSink;
}

namespace RegisterFrame {

// One window of a group: its frame in stored form (origin at the bottom-left of the primary
// screen, y upward, so Y is the bottom edge) and whether it is to be shown.
struct FrameClass {
    QString Kind; // "Document", "ThemePanel", … ; any other text passes through
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    QString Visible = QStringLiteral("0"); // "1" shows the window; any other text hides it
    bool operator==(const FrameClass&) const = default;
};

// One group: its windows in the order they are written and applied, and its name (neither unique
// nor required).
struct WindowGroupClass {
    QList<FrameClass> Frames;
    QString Name;
    bool operator==(const WindowGroupClass&) const = default;
};

// Groups are shared by the list that read them, menu items and the sheet's rows.
using WindowGroupPtr = std::shared_ptr<WindowGroupClass>;

// RegisterFrame.xml in the application support folder; the folders on the way are made when
// missing, the file is neither tested nor made. Empty when the data folder cannot be found.
QString getFile();

// The groups in the file, in file order. A missing or zero-byte file gives none, silently; a file
// that does not read gives none after the "XML error: " message (shown through `sink`), each
// time, and is kept from being overwritten by the next save.
QList<WindowGroupPtr> ReadFile(Other::AlertSink& sink);

// Replaces the file with `groups`; an empty list removes it (a file that did not read is set
// aside instead). A failure shows "XML error: " or "Save error: " through `sink` and leaves the
// old file as it was. Returns whether the file now holds the list.
bool SaveFile(Other::AlertSink& sink, const QList<WindowGroupPtr>& groups);

// The file's form, by element position: the root's child elements are the groups, theirs the
// frames; element names are not looked at, a missing attribute reads as "" (a number as 0).
QList<WindowGroupPtr> groupsFromElement(const XmlElement& root);
// The document element the file is written from: "register" > "group" name > "frame" kind,
// visible, x, y, width, height. Texts XML cannot hold become U+FFFD, so that it always builds.
XmlElement groupsToElement(const QList<WindowGroupPtr>& groups);

// A real as file text: the shortest decimal text that reads back to the same value, whole values
// without a decimal point, never localized.
QString realText(double value);
// The number at the start of a file text (leading blanks skipped), read the same in every locale;
// 0 when the text does not start with one.
double realValue(const QString& text);

} // namespace RegisterFrame
