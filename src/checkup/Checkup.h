// The checkup items: the named patterns that find special characters, their file Checkup.xml
// (with the shipped DefaultCheckup.xml in its place while the user has none), the quick test run
// when a file opens, and the display names of the built-in items.
#pragma once

#include "shared/Localization.h"

#include <QList>
#include <QString>

namespace Other {
class AlertSink;
}

namespace Checkup {

// One item. Every field is kept exactly as read or typed. Default "1": shipped (read-only, never
// removed); "0": the user's. Use "1": enabled; anything else: off. Name: a built-in key or the
// user's name. RegEx: the pattern, which may be empty or not compile (then it never finds).
struct CheckupClass {
    QString Default;
    QString Use;
    QString Name;
    QString RegEx;
    friend bool operator==(const CheckupClass&, const CheckupClass&) = default;
};

// Every item in file order; entry i is row i of the lists that show the items.
extern QList<CheckupClass> ALL;

// The pattern of the built-in "CJKCompatibilityIdeograph" item: U+F900 to U+FAFF without the
// twelve unified ideographs among them, and U+2F800 to U+2FFFF. Files of the old format get it.
QString compatibilityIdeographPattern();

// The user's Checkup.xml in the application support folder (made when missing; the file itself
// is neither made nor tested); empty when there is no such folder.
QString getCheckupFile();
// DefaultCheckup.xml in the Resources folder.
QString getDefaultCheckupFile();

// Replaces ALL with the items of the user's file, or of the shipped defaults when the user has
// none (which are then saved as the user's file). A zero-byte file, or a root without items, is
// the empty list. A file of the old format ("ver" below 1) gets the current pattern for its
// compatibility-ideograph item. True only when the user's own old-format file gave at least one
// item: the caller then saves, so that the upgrade is stored. A file that does not read, and the
// save of the defaults, show their messages through `sink`.
bool ReadCheckupXML(Other::AlertSink& sink);

// Writes ALL to the user's file as built; an empty list is a file of zero bytes. A file that failed
// to read is set aside first. Returns false after the "XML error: " or "Save error: " message,
// shown through `sink`.
bool SaveCheckupXML(Other::AlertSink& sink);

// True when an enabled item's pattern matches somewhere in the text, case-sensitively; the first
// item that matches ends the test. A pattern that does not compile, or whose search reaches the
// engine's limits or runs out of time, is passed over and reported when the test ends. The items
// share one time budget: once it is spent, every item not yet searched is reported with them. When
// the long work it runs in is cancelled, the searches stop and LongWork::Cancelled is thrown,
// nothing reported. The failures are reported through `sink`.
bool CheckupCommon(Other::AlertSink& sink, const QString& text);

// One item's failure: the message to show ("RegEx Error: ", LF and the engine's message) and the
// item's Name.
struct ItemError {
    QString message;
    QString name;
};
// Shows each distinct message once, in the order each first came, naming below it every item
// that failed with it (display names, in the order given): a long text that runs every item out of
// time brings one alert, not one for each. The alerts go through `sink`.
void ReportItemErrors(Other::AlertSink& sink, const QList<ItemError>& errors);

// The display name of an item's name: a built-in key (letter case aside) gives its localized name,
// any other name comes back as it is.
QString LocalName(const QString& name);

#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "checkup/Checkup.def"
#undef TOVAREL_TEXT

} // namespace Checkup
