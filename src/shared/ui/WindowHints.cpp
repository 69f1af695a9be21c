// The window-manager hints of panels and sheets, written with xcb where Qt offers no flag.
#include "shared/ui/WindowHints.h"

#include "shared/ui/WindowOrder.h"
#include "shared/ui/XAtoms.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>

namespace WindowHints {

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The root window as a foreign window of the panel's own, so that Qt writes the root as the
// panel's transient parent. Every panel has its own: Qt takes windows that share a transient
// ancestor for one family, and a window-modal sheet on one panel would then block all the others.
// The wrapper is the panel's child and goes with it; the root window itself is never touched.
const QString kRootWindowName = QStringLiteral("tovarelRootWindow");

QWindow* rootWindowFor(QWidget* panel) {
    const QString& name = kRootWindowName;
    if (auto* root = panel->findChild<QWindow*>(name, Qt::FindDirectChildrenOnly)) return root;
    xcb_connection_t* c = connection();
    if (!c) return nullptr;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return nullptr;
    QWindow* root = QWindow::fromWinId(WId(screen->root));
    if (!root) return nullptr;
    root->setObjectName(name);
    static_cast<QObject*>(root)->setParent(panel);
    return root;
}

bool staysOnTop(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Changes a window's level as it stands: a shown window is neither hidden nor made anew.
void setStaysOnTop(QWidget* window, bool on) {
    if (staysOnTop(window) == on) return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* native = window->windowHandle()) {
        window->overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
}

// Follows the hiding and showing again of a floating document window.
class LevelWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Show) {
            if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow())
                followDocumentLevels();
        }
        return false;
    }
};

// Whether a document-kind window that stays above other windows shows; each such window is
// watched from then on, so that its hiding (or closing) lets the panels down again.
bool floatingDocumentShown() {
    static LevelWatcher watcher;
    bool shown = false;
    for (QWidget* document : WindowOrder::visibleWindows(WindowOrder::Kind::Document)) {
        if (!staysOnTop(document)) continue;
        document->installEventFilter(&watcher);
        shown = true;
    }
    return shown;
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
    const xcb_atom_t atom = XAtoms::atom(c, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32, 5, &hints);
    xcb_flush(c);
}

// Asks the window manager to take the modal state off a mapped window (EWMH _NET_WM_STATE).
void sendNotModal(QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c) return;
    const xcb_atom_t state = XAtoms::atom(c, "_NET_WM_STATE");
    const xcb_atom_t modal = XAtoms::atom(c, "_NET_WM_STATE_MODAL");
    if (state == XCB_ATOM_NONE || modal == XCB_ATOM_NONE) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = state;
    message.data.data32[0] = 0; // remove
    message.data.data32[1] = modal;
    message.data.data32[3] = 1; // asked by an application
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

} // namespace

void floatAboveProgramWindows(QWidget* panel) {
    if (!panel || !panel->isWindow()) return;
    setStaysOnTop(panel, floatingDocumentShown());
    stackWithPanels(panel);
}

void stackWithPanels(QWidget* window) {
    if (!window || !window->isWindow()) return;
    QWindow* handle = window->windowHandle();
    QWindow* root = handle ? rootWindowFor(window) : nullptr;
    if (!root || !handle) return;
    if (handle->transientParent() != root) handle->setTransientParent(root);
    // Qt writes the relation only for the kinds of window it takes for transient ones (tools,
    // dialogs), and takes it off any other as it maps it: a plain window gets it once the showing
    // has returned, and the window manager follows the change of the mapped window.
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Tool || type == Qt::Dialog || type == Qt::Sheet) return;
    QTimer::singleShot(0, window, [window] {
        xcb_connection_t* c = connection();
        if (!c || !window->isVisible()) return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()),
                            XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &root);
        xcb_flush(c);
    });
}

void followDocumentLevels() {
    const bool above = floatingDocumentShown();
    for (QWidget* panel : WindowOrder::windowsOfKind(WindowOrder::Kind::Floating))
        setStaysOnTop(panel, above);
}

void leaveTheGroupItsFocus(QWidget* window) {
    if (!window || !window->isWindow() || window->windowModality() != Qt::WindowModal || !connection())
        return;
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QWindow* ownerHandle = owner ? owner->windowHandle() : nullptr;
    const QWindow* ownersParent = ownerHandle ? ownerHandle->transientParent() : nullptr;
    if (!ownersParent || ownersParent->objectName() != kRootWindowName) return; // not on a panel
    // Qt writes the modal state just before it maps the window, and a window manager takes a
    // change of a mapped window's state only as a message: sent once the showing has returned.
    QTimer::singleShot(0, window, [window] {
        if (window->isVisible()) sendNotModal(window);
    });
}

void leaveModalBeforeClosing(QWidget* window) {
    if (window && window->isWindow() && window->isVisible() && window->isModal() && connection())
        sendNotModal(window);
}

void focusAtOnce(QWidget* window) {
    xcb_connection_t* c = connection();
    if (!window || !window->isWindow() || !window->isVisible() || !c) return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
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
