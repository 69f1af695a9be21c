// COMPOUND_TEXT's characters read and written by Xlib.
#include "clipboard/ui/XlibCompoundText.h"

#include "clipboard/XTextForm.h"
#include "fileio/Codecs.h"
#include "shared/ui/QtXDisplay.h"

#include <QByteArray>

#include <clocale>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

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

// The connection to convert on, where Xlib converts in the process's locale; else null. Called
// with the turn taken.
Display* converting() {
    return xlibKnowsTheLocale() ? display() : nullptr;
}

} // namespace

PastedText::CompoundTextReader reader() {
    const std::lock_guard<std::mutex> turn(g_turn);
    return converting() ? PastedText::CompoundTextReader(&read) : nullptr;
}

std::optional<QString> read(QByteArrayView stretch) {
    const std::lock_guard<std::mutex> turn(g_turn);
    Display* const x = converting();
    if (!x) return std::nullopt;
    QByteArray bytes(stretch.data(), stretch.size()); // (Xlib's property is not const)
    XTextProperty property;
    property.value = reinterpret_cast<unsigned char*>(bytes.data());
    property.encoding = XInternAtom(x, XTextForm::kCompoundText, False);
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

std::optional<QByteArray> write(QByteArrayView utf8) {
    // Xlib takes a list of texts each ended by a NUL, and writes a NUL between them.
    QByteArray texts(utf8.data(), utf8.size());
    std::vector<char*> list;
    for (char* at = texts.data();; ++at) {
        list.push_back(at);
        at = static_cast<char*>(std::memchr(at, '\0', std::size_t(texts.data() + texts.size() - at)));
        if (!at) break;
    }
    const std::lock_guard<std::mutex> turn(g_turn);
    Display* const x = display();
    if (!x) return std::nullopt;
    XTextProperty property{};
    // Above Success, how many characters it could not convert (it leaves them out); below, a
    // failure.
    const int unconverted =
        Xutf8TextListToTextProperty(x, list.data(), int(list.size()), XCompoundTextStyle, &property);
    if (unconverted == XNoMemory) throw std::bad_alloc();
    const std::unique_ptr<unsigned char, int (*)(void*)> owned(property.value, XFree);
    if (unconverted < Success || !property.value) return std::nullopt;
    const auto* value = reinterpret_cast<const char*>(property.value);
    const auto size = qsizetype(property.nitems);
    // Xlib designates a set only where it is needed, and leaves the last one in place: where it
    // designated any, both halves go back to where the next text begins.
    static constexpr char kInitialState[] = "\x1b(B\x1b-A";
    const bool designated = std::memchr(value, '\x1b', std::size_t(size)) != nullptr;
    QByteArray written;
    written.reserve(size + (designated ? qsizetype(sizeof kInitialState - 1) : 0));
    written.append(value, size);
    if (designated) written.append(kInitialState, qsizetype(sizeof kInitialState - 1));
    return written;
}

} // namespace XlibCompoundText
