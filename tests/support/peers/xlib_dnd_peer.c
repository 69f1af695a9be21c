/* Another program for the drag-and-drop tests: a plain Xlib window that takes drops, as a program
 * with no toolkit does it, by the XDND protocol (version 5) and ICCCM's transfer in parts (INCR).
 *
 *   xlib_dnd_peer target FILE [FORM]  a drop's text, asked for as FORM (an atom's name, by default
 *                                     UTF8_STRING), is written to FILE: as it came, or for
 *                                     COMPOUND_TEXT and TEXT as the UTF-8 that Xlib's own
 *                                     Xutf8TextPropertyToTextList reads of it, in the type it came as
 *
 * It prints one line for each thing a test waits for: "window ID" once shown, "formats A,B,..."
 * with the forms a drag offered it, "over N" for the N-th position of a drag over it, and
 * "dropped copy BYTES TYPE" once a drop's text was written (BYTES as written to FILE, TYPE the
 * type the text came as), or "dropped none 0 NONE" when the source refused it.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static Display* display;
static Window window;
static Atom xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished,
    xdndTypeList, xdndSelection, xdndActionCopy, incr, compoundText, text, asked, into;

static void say(const char* line) {
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

static Atom atom(const char* name) {
    return XInternAtom(display, name, False);
}

/* The text received so far. */
static unsigned char* data;
static size_t size, room;

static void append(const unsigned char* bytes, size_t n) {
    if (size + n > room) {
        room = (size + n) * 2;
        data = realloc(data, room);
        if (!data) {
            say("out of memory");
            exit(1);
        }
    }
    memcpy(data + size, bytes, n);
    size += n;
}

/* Appends what `property` holds on the window, its type and format given back; 0 when it holds
 * nothing readable. */
static int takeProperty(Atom* type, int* format) {
    long offset = 0;
    for (;;) {
        unsigned long count = 0, after = 0;
        unsigned char* value = NULL;
        if (XGetWindowProperty(display, window, into, offset, 1 << 20, False, AnyPropertyType, type, format,
                               &count, &after, &value) != Success)
            return 0;
        if (*type == None) {
            XFree(value);
            return 0;
        }
        const size_t bytes = count * (size_t)(*format / 8);
        if (*type != incr) append(value, bytes);
        XFree(value);
        offset += (long)(bytes / 4);
        if (after == 0) break;
    }
    XDeleteProperty(display, window, into);
    return 1;
}

static void sendToSource(Window source, Atom type, long l1, long l2, long l3, long l4) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = source;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)window;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, source, False, NoEventMask, &event);
    XFlush(display);
}

static void sayFormats(const Atom* types, unsigned long count) {
    char line[8192] = "formats ";
    for (unsigned long i = 0; i < count; ++i) {
        if (types[i] == None) continue;
        char* name = XGetAtomName(display, types[i]);
        if (!name) continue;
        if (strlen(line) + strlen(name) + 2 < sizeof line) {
            if (line[strlen(line) - 1] != ' ') strcat(line, ",");
            strcat(line, name);
        }
        XFree(name);
    }
    say(line);
}

/* The text as it goes into the file: the bytes, or the UTF-8 that Xlib reads of a COMPOUND_TEXT
 * (or any type a TEXT request came as). */
static int writeFile(const char* path, Atom type, size_t* written) {
    FILE* out = fopen(path, "wb");
    if (!out) return 0;
    int ok = 1;
    if (asked == compoundText || asked == text) {
        XTextProperty property;
        property.value = data ? data : (unsigned char*)"";
        property.encoding = type;
        property.format = 8;
        property.nitems = size;
        char** list = NULL;
        int count = 0;
        const int unconverted = Xutf8TextPropertyToTextList(display, &property, &list, &count);
        *written = 0;
        if (unconverted < Success) ok = 0;
        for (int i = 0; ok && i < count; ++i) {
            const size_t n = strlen(list[i]);
            /* The texts of a list were parted by NULs. */
            if ((i > 0 && fputc('\0', out) == EOF) || fwrite(list[i], 1, n, out) != n) ok = 0;
            *written += n + (i > 0);
        }
        if (list) XFreeStringList(list);
    } else {
        ok = fwrite(data ? data : (unsigned char*)"", 1, size, out) == size;
        *written = size;
    }
    return fclose(out) == 0 && ok;
}

int main(int argc, char** argv) {
    if (argc < 3 || strcmp(argv[1], "target") != 0) {
        fputs("usage: xlib_dnd_peer target FILE [FORM]\n", stderr);
        return 2;
    }
    setlocale(LC_ALL, "");
    display = XOpenDisplay(NULL);
    if (!display) return 2;
    const char* path = argv[2];
    xdndAware = atom("XdndAware");
    xdndEnter = atom("XdndEnter");
    xdndPosition = atom("XdndPosition");
    xdndStatus = atom("XdndStatus");
    xdndLeave = atom("XdndLeave");
    xdndDrop = atom("XdndDrop");
    xdndFinished = atom("XdndFinished");
    xdndTypeList = atom("XdndTypeList");
    xdndSelection = atom("XdndSelection");
    xdndActionCopy = atom("XdndActionCopy");
    incr = atom("INCR");
    compoundText = atom("COMPOUND_TEXT");
    text = atom("TEXT");
    asked = atom(argc > 3 ? argv[3] : "UTF8_STRING");
    into = atom("XLIB_DND_PEER_DATA");

    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes;
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = StructureNotifyMask | PropertyChangeMask;
    window = XCreateWindow(display, RootWindow(display, screen), 700, 100, 300, 200, 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "xlib_dnd_peer");
    const Atom version = 5;
    XChangeProperty(display, window, xdndAware, XA_ATOM, 32, PropModeReplace, (const unsigned char*)&version, 1);
    XMapWindow(display, window);

    Window source = None;
    int positions = 0, enteredOnce = 0, receiving = 0, inParts = 0;
    Atom receivedType = None;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        int complete = 0;
        if (event.type == MapNotify && event.xmap.window == window) {
            char line[64];
            snprintf(line, sizeof line, "window %lu", (unsigned long)window);
            say(line);
        } else if (event.type == ClientMessage && event.xclient.message_type == xdndEnter) {
            source = (Window)event.xclient.data.l[0];
            if (enteredOnce++) continue;
            if (event.xclient.data.l[1] & 1) {
                Atom type;
                int format;
                unsigned long count = 0, after = 0;
                unsigned char* value = NULL;
                if (XGetWindowProperty(display, source, xdndTypeList, 0, 0x10000, False, XA_ATOM, &type, &format,
                                       &count, &after, &value) == Success &&
                    format == 32)
                    sayFormats((const Atom*)value, count);
                XFree(value);
            } else {
                const Atom types[3] = {(Atom)event.xclient.data.l[2], (Atom)event.xclient.data.l[3],
                                       (Atom)event.xclient.data.l[4]};
                sayFormats(types, 3);
            }
        } else if (event.type == ClientMessage && event.xclient.message_type == xdndPosition) {
            source = (Window)event.xclient.data.l[0];
            /* Taken, as a copy; more positions wanted. */
            sendToSource(source, xdndStatus, 1 | 2, 0, 0, (long)xdndActionCopy);
            char line[64];
            snprintf(line, sizeof line, "over %d", ++positions);
            say(line);
        } else if (event.type == ClientMessage && event.xclient.message_type == xdndLeave) {
            source = None;
        } else if (event.type == ClientMessage && event.xclient.message_type == xdndDrop) {
            source = (Window)event.xclient.data.l[0];
            size = 0;
            receiving = 1;
            inParts = 0;
            XConvertSelection(display, xdndSelection, asked, into, window, (Time)event.xclient.data.l[2]);
            XFlush(display);
        } else if (event.type == SelectionNotify && receiving && !inParts) {
            Atom type = None;
            int format = 0;
            if (event.xselection.property == None || !takeProperty(&type, &format)) {
                receiving = 0;
                say("dropped none 0 NONE");
                sendToSource(source, xdndFinished, 0, None, 0, 0);
                continue;
            }
            receivedType = type;
            /* The parts follow as each is deleted: the first comes once the announcement went. */
            if (type == incr)
                inParts = 1;
            else
                complete = 1;
        } else if (event.type == PropertyNotify && receiving && inParts && event.xproperty.atom == into &&
                   event.xproperty.state == PropertyNewValue) {
            const size_t before = size;
            Atom type = None;
            int format = 0;
            if (!takeProperty(&type, &format)) continue;
            receivedType = type;
            /* An empty part: the end. */
            complete = size == before;
        }
        if (!complete) continue;
        receiving = 0;
        inParts = 0;
        size_t written = 0;
        const int ok = writeFile(path, receivedType, &written);
        char* typeName = receivedType != None ? XGetAtomName(display, receivedType) : NULL;
        char line[256];
        snprintf(line, sizeof line, "dropped copy %zu %s", written, typeName ? typeName : "NONE");
        if (typeName) XFree(typeName);
        sendToSource(source, xdndFinished, ok, ok ? (long)xdndActionCopy : (long)None, 0, 0);
        say(line);
    }
}
