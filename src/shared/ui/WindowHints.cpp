// The window-manager hints of panels and sheets, written with xcb where Qt offers no flag.
#include "shared/ui/WindowHints.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace WindowHints {

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The root window as a foreign window, so that Qt writes it as the transient parent.
QWindow* rootWindow() {
    static QWindow* root = [] () -> QWindow* {
        xcb_connection_t* c = connection();
        if (!c) return nullptr;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        return screen ? QWindow::fromWinId(WId(screen->root)) : nullptr;
    }();
    return root;
}

// The Motif window-manager hints: which functions the frame offers and what it draws.
struct MotifHints {
    std::uint32_t flags;
    std::uint32_t functions;
    std::uint32_t decorations;
    std::int32_t inputMode;
    std::uint32_t status;
};
constexpr std::uint32_t kHintFunctions = 1;
constexpr std::uint32_t kHintDecorations = 2;
constexpr std::uint32_t kFunctionResize = 2;
constexpr std::uint32_t kFunctionMove = 4;
constexpr std::uint32_t kDecorBorder = 2;
constexpr std::uint32_t kDecorResizeHandle = 4;
constexpr std::uint32_t kDecorTitle = 8;

void writeMotifHints(QWidget* window, const MotifHints& hints) {
    xcb_connection_t* c = connection();
    if (!c) return;
    const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (!reply) return;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32, 5, &hints);
    xcb_flush(c);
}

} // namespace

void floatAboveProgramWindows(QWidget* panel) {
    if (!panel || !panel->isWindow()) return;
    QWindow* root = rootWindow();
    QWindow* handle = panel->windowHandle();
    if (root && handle && handle->transientParent() != root) handle->setTransientParent(root);
}

void setSheetFrame(QWidget* sheet, bool titleShown) {
    if (!sheet || !sheet->isWindow() || !connection()) return;
    MotifHints hints{};
    hints.flags = kHintFunctions | kHintDecorations;
    hints.functions = kFunctionMove | kFunctionResize;
    hints.decorations = titleShown ? kDecorBorder | kDecorResizeHandle | kDecorTitle : kDecorBorder;
    writeMotifHints(sheet, hints);
}

} // namespace WindowHints
