/* Another program for the drag-and-drop tests: a plain Xlib window that takes drops, or drags its
 * own text, as a program with no toolkit does it, by the XDND protocol (version 5) and ICCCM's
 * transfer in parts (INCR).
 *
 *   xlib_dnd_peer target FILE [FORM]  a drop's text, asked for as FORM (an atom's name, by default
 *                                     UTF8_STRING), is written to FILE: as it came, or for
 *                                     COMPOUND_TEXT and TEXT as the UTF-8 that Xlib's own
 *                                     Xutf8TextPropertyToTextList reads of it, in the type it came as
 *   xlib_dnd_peer source FILE         a drag of FILE's bytes as UTF8_STRING (and text/plain;
 *                                     charset=utf-8) starts when the window is dragged from; a text
 *                                     larger than one request of the X server goes in parts
 *
 * It prints one line for each thing a test waits for: "window ID" once shown, "formats A,B,..."
 * with the forms a drag offered it, "over N" for the N-th position of a drag over it, and
 * "dropped copy BYTES TYPE" once a drop's text was written (BYTES as written to FILE, TYPE the
 * type the text came as), or "dropped none 0 NONE" when the source refused it. As a source, "over N"
 * for the N-th answer (XdndStatus) of the window under the pointer, "sent BYTES" once a request for
 * the text was answered to its end, and "finished ACCEPTED" when the target said it is done
 * (XdndFinished), or "finished -1" when the drag ended over no window that took it.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <limits.h>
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

/* ---- As a drag's source ---------------------------------------------------------------------- */

static Atom utf8String, textPlainUtf8, targets, xdndActionCopyAtom;

/* The window under the root's point (x, y) that takes drags (has XdndAware), its version given
 * back; None when there is none. The search goes down from the root through the window manager's
 * frames to the program's own window. */
static Window dropTargetAt(int x, int y, long* version) {
    const Window root = DefaultRootWindow(display);
    Window at = root;
    for (int depth = 0; depth < 16; ++depth) {
        if (at != root && at != window) {
            Atom type;
            int format;
            unsigned long count = 0, after = 0;
            unsigned char* value = NULL;
            if (XGetWindowProperty(display, at, xdndAware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                                   &value) == Success &&
                type == XA_ATOM && count == 1) {
                *version = (long)*(Atom*)value;
                XFree(value);
                return at;
            }
            XFree(value);
        }
        int wx, wy;
        Window child = None;
        if (!XTranslateCoordinates(display, root, at, x, y, &wx, &wy, &child) || child == None) return None;
        at = child;
    }
    return None;
}

static void sendToTarget(Window target, Atom type, long l1, long l2, long l3, long l4) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)window;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

/* A transfer in parts to one requestor: where it is and what is left. */
struct Parts {
    Window requestor;
    Atom property, type;
    size_t offset;
    int active;
};

static void notifyRequestor(const XSelectionRequestEvent* request, Atom property) {
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request->requestor;
    reply.xselection.selection = request->selection;
    reply.xselection.target = request->target;
    reply.xselection.property = property;
    reply.xselection.time = request->time;
    XSendEvent(display, request->requestor, False, NoEventMask, &reply);
    XFlush(display);
}

static int runSource(const char* path) {
    FILE* in = fopen(path, "rb");
    if (!in) return 2;
    unsigned char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        append(buffer, n);
    fclose(in);
    utf8String = atom("UTF8_STRING");
    textPlainUtf8 = atom("text/plain;charset=utf-8");
    targets = atom("TARGETS");
    xdndActionCopyAtom = xdndActionCopy;
    /* What one request may carry, as a program sizes its parts: the X server's limit, less room for
     * the request's own fields. */
    long limit = XExtendedMaxRequestSize(display);
    if (limit <= 0) limit = XMaxRequestSize(display);
    size_t part = (size_t)(limit > 1 << 16 ? 1 << 16 : limit) * 4 - 100;

    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes;
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask;
    window = XCreateWindow(display, RootWindow(display, screen), 700, 100, 300, 200, 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "xlib_dnd_peer");
    const Atom offered[2] = {utf8String, textPlainUtf8};
    XChangeProperty(display, window, xdndTypeList, XA_ATOM, 32, PropModeReplace, (const unsigned char*)offered, 2);
    XMapWindow(display, window);

    int pressed = 0, dragging = 0, pressX = 0, pressY = 0;
    Window target = None;
    int statusAwaited = 0, positionWaiting = 0, accepted = 0, releaseWaiting = 0, statuses = 0;
    int lastX = 0, lastY = 0;
    Time lastTime = CurrentTime, releaseTime = CurrentTime;
    struct Parts parts = {None, None, None, 0, 0};

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.window == window) {
            char line[64];
            snprintf(line, sizeof line, "window %lu", (unsigned long)window);
            say(line);
        } else if (event.type == ButtonPress && event.xbutton.button == Button1) {
            pressed = 1;
            dragging = 0;
            pressX = event.xbutton.x_root;
            pressY = event.xbutton.y_root;
        } else if (event.type == MotionNotify && pressed) {
            lastX = event.xmotion.x_root;
            lastY = event.xmotion.y_root;
            lastTime = event.xmotion.time;
            if (!dragging) {
                if (abs(lastX - pressX) + abs(lastY - pressY) < 4) continue;
                dragging = 1;
                XSetSelectionOwner(display, xdndSelection, window, lastTime);
            }
            long version = 0;
            const Window under = dropTargetAt(lastX, lastY, &version);
            if (under != target) {
                if (target != None) sendToTarget(target, xdndLeave, 0, 0, 0, 0);
                target = under;
                statusAwaited = 0;
                accepted = 0;
                if (target != None)
                    sendToTarget(target, xdndEnter, (version < 5 ? version : 5) << 24, (long)utf8String,
                                 (long)textPlainUtf8, None);
            }
            if (target == None) continue;
            if (statusAwaited) {
                positionWaiting = 1;
                continue;
            }
            sendToTarget(target, xdndPosition, 0, ((long)lastX << 16) | lastY, (long)lastTime,
                         (long)xdndActionCopyAtom);
            statusAwaited = 1;
        } else if (event.type == ClientMessage && event.xclient.message_type == xdndStatus) {
            if ((Window)event.xclient.data.l[0] != target) continue;
            statusAwaited = 0;
            accepted = event.xclient.data.l[1] & 1;
            char line[64];
            snprintf(line, sizeof line, "over %d", ++statuses);
            say(line);
            if (releaseWaiting) {
                releaseWaiting = 0;
                if (accepted) {
                    sendToTarget(target, xdndDrop, 0, (long)releaseTime, 0, 0);
                } else {
                    sendToTarget(target, xdndLeave, 0, 0, 0, 0);
                    say("finished -1");
                }
                target = None;
            } else if (positionWaiting) {
                positionWaiting = 0;
                sendToTarget(target, xdndPosition, 0, ((long)lastX << 16) | lastY, (long)lastTime,
                             (long)xdndActionCopyAtom);
                statusAwaited = 1;
            }
        } else if (event.type == ButtonRelease && event.xbutton.button == Button1) {
            pressed = 0;
            if (!dragging) continue;
            dragging = 0;
            releaseTime = event.xbutton.time;
            if (target == None) {
                say("finished -1");
            } else if (statusAwaited) {
                releaseWaiting = 1;
            } else if (accepted) {
                sendToTarget(target, xdndDrop, 0, (long)releaseTime, 0, 0);
                target = None;
            } else {
                sendToTarget(target, xdndLeave, 0, 0, 0, 0);
                target = None;
                say("finished -1");
            }
        } else if (event.type == ClientMessage && event.xclient.message_type == xdndFinished) {
            char line[64];
            snprintf(line, sizeof line, "finished %ld", event.xclient.data.l[1] & 1);
            say(line);
        } else if (event.type == SelectionRequest) {
            const XSelectionRequestEvent* request = &event.xselectionrequest;
            /* An old requestor names no property: the target's name is used. */
            const Atom property = request->property != None ? request->property : request->target;
            if (request->selection != xdndSelection) {
                notifyRequestor(request, None);
            } else if (request->target == targets) {
                const Atom list[3] = {targets, utf8String, textPlainUtf8};
                XChangeProperty(display, request->requestor, property, XA_ATOM, 32, PropModeReplace,
                                (const unsigned char*)list, 3);
                notifyRequestor(request, property);
            } else if (request->target != utf8String && request->target != textPlainUtf8) {
                notifyRequestor(request, None);
            } else if (size <= part) {
                XChangeProperty(display, request->requestor, property, request->target, 8, PropModeReplace,
                                data ? data : (unsigned char*)"", (int)size);
                notifyRequestor(request, property);
                char line[64];
                snprintf(line, sizeof line, "sent %zu", size);
                say(line);
            } else if (parts.active) {
                /* One transfer in parts at a time. */
                notifyRequestor(request, None);
            } else {
                /* In parts: the announcement with the size, then each part once the one before was
                 * deleted, and an empty part at the end. */
                XSelectInput(display, request->requestor, PropertyChangeMask | StructureNotifyMask);
                const long announced = size > LONG_MAX ? LONG_MAX : (long)size;
                XChangeProperty(display, request->requestor, property, incr, 32, PropModeReplace,
                                (const unsigned char*)&announced, 1);
                parts.requestor = request->requestor;
                parts.property = property;
                parts.type = request->target;
                parts.offset = 0;
                parts.active = 1;
                notifyRequestor(request, property);
            }
        } else if (event.type == PropertyNotify && parts.active && event.xproperty.window == parts.requestor &&
                   event.xproperty.atom == parts.property && event.xproperty.state == PropertyDelete) {
            const size_t left = size - parts.offset;
            const size_t n = left < part ? left : part;
            XChangeProperty(display, parts.requestor, parts.property, parts.type, 8, PropModeReplace,
                            data + parts.offset, (int)n);
            parts.offset += n;
            if (n == 0) {
                XSelectInput(display, parts.requestor, NoEventMask);
                parts.active = 0;
                char line[64];
                snprintf(line, sizeof line, "sent %zu", size);
                say(line);
            }
            XFlush(display);
        } else if (event.type == DestroyNotify && parts.active && event.xdestroywindow.window == parts.requestor) {
            parts.active = 0;
            say("sent none");
        }
    }
}

int main(int argc, char** argv) {
    if (argc < 3 || (strcmp(argv[1], "target") != 0 && strcmp(argv[1], "source") != 0)) {
        fputs("usage: xlib_dnd_peer target FILE [FORM] | source FILE\n", stderr);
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
    if (strcmp(argv[1], "source") == 0) return runSource(path);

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
