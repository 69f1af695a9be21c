// COMPOUND_TEXT's characters read by Xlib.
#include "clipboard/ui/XlibCompoundText.h"

#include "clipboard/PastedText.h"
#include "fileio/Codecs.h"
#include "shared/ui/QtXDisplay.h"

#include <QByteArray>

#include <clocale>
#include <mutex>
#include <string>

// Xlib's header defines names (None, Bool, Status) that clash with Qt's: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace XlibCompoundText {

namespace {

std::mutex g_turn;

// The connection the conversions take turns on, opened at the first (Xlib asks it for the atom
// that names the encoding, once): null when there is no display.
Display* display() {
    static Display* const opened = [] {
        const QByteArray name = QtXDisplay::name();
        return XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    }();
    return opened;
}

// Whether Xlib converts in the process's locale. It looks for a locale it does not know in its
// files at every call (some milliseconds each), so the answer is kept for the locale last asked
// about.
bool xlibKnowsTheLocale() {
    static std::string asked;
    static bool knows = false, answered = false;
    const char* const current = std::setlocale(LC_CTYPE, nullptr);
    const std::string locale = current ? current : "";
    if (!answered || locale != asked) {
        asked = locale;
        knows = XSupportsLocale();
        answered = true;
    }
    return knows;
}

} // namespace

std::optional<QString> read(QByteArrayView stretch) {
    const std::lock_guard<std::mutex> turn(g_turn);
    Display* const x = xlibKnowsTheLocale() ? display() : nullptr;
    if (!x) return PastedText::decode(stretch, PastedText::Form::CompoundText);
    QByteArray bytes(stretch.data(), stretch.size()); // (Xlib's property is not const)
    XTextProperty property;
    property.value = reinterpret_cast<unsigned char*>(bytes.data());
    property.encoding = XInternAtom(x, "COMPOUND_TEXT", False);
    property.format = 8;
    property.nitems = static_cast<unsigned long>(bytes.size());
    char** list = nullptr;
    int count = 0;
    // Above Success, how many characters it could not convert (it leaves them out); below, a
    // failure.
    const int unconverted = Xutf8TextPropertyToTextList(x, &property, &list, &count);
    std::optional<QString> text;
    if (unconverted == Success && list && count == 1) {
        // UTF-8 that Xlib made; read as any other, should it not be well formed.
        text = Codecs::decodeUTF8(QByteArrayView(list[0]));
    }
    if (list) XFreeStringList(list);
    return text;
}

} // namespace XlibCompoundText
