// The preferences window and its page switching.
#include "prefswindow/ui/PrefsWindow.h"

#include "controls/ui/OpensOnce.h"
#include "prefswindow/PrefsPages.h"
#include "prefswindow/ui/NewSettingControl.h"
#include "prefswindow/ui/OpenSettingControl.h"
#include "prefswindow/ui/SaveSettingControl.h"
#include "prefswindow/ui/ToolbarPrefs.h"
#include "shared/Localized.h"
#include "shared/ui/Alive.h"
#include "shared/ui/WindowHints.h"
#include "shared/ui/WindowOrder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Long enough to be seen, short enough that a quick second click never waits on it.
constexpr int kResizeMilliseconds = 180;

} // namespace

PrefsWindow* PrefsWindow::current() {
    return qobject_cast<PrefsWindow*>(Alive::myPrefsWindow.data());
}

PrefsWindow* PrefsWindow::instance(ShellServices& shell) {
    if (PrefsWindow* window = current()) return window;
    auto* window = new PrefsWindow(shell);
    window->show();
    return window;
}

PrefsWindow::PrefsWindow(ShellServices& shell)
    : PanelWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("PrefsWindow"));
    setAttribute(Qt::WA_DeleteOnClose); // closing closes for real; the next window starts afresh
    setWindowTitle(Localized::kTovarel_8_Preferences());
    setModal(false);

    Toolbar1 = new ToolbarPrefs(this);
    connect(Toolbar1, &QToolBar::actionTriggered, this, &PrefsWindow::Toolbar1_Action);

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    OpenSettingControl1 = new OpenSettingControl(shell, PagePanel1);
    SaveSettingControl1 = new SaveSettingControl(PagePanel1);
    NewSettingControl1 = new NewSettingControl(PagePanel1);
    PagePanel1->addWidget(OpenSettingControl1);
    PagePanel1->addWidget(SaveSettingControl1);
    PagePanel1->addWidget(NewSettingControl1);
    PagePanel1->setCurrentIndex(PrefsPages::kOpenPage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(PagePanel1, 1);

    resizing_ = new QPropertyAnimation(this, "contentHeight", this);
    resizing_->setDuration(kResizeMilliseconds);
    resizing_->setEasingCurve(QEasingCurve::InOutQuad);

    WindowOrder::registerWindow(this, WindowOrder::Kind::Document);

    // The controls' openings, then the window's own.
    openControls(this);
    fitCheckBoxes();
    Toolbar1_Open();
    followPageKeys();
    OpenSettingControl1->Event_Open();
    SaveSettingControl1->Event_Open();
    NewSettingControl1->Event_Open();
    Event_Open();

    // Sized once the toolbar has its pictures, which make it taller, then centred.
    setContentHeight(PrefsPages::kOpenPageHeight);
    const QRect area = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, width(), height());
    move(area.center() - rect().center());
}

PrefsWindow::~PrefsWindow() = default;

// A check box is as wide as its box and caption (with its fonts as opened), and never reaches past
// the window's right edge, where its focus ring would be cut off.
void PrefsWindow::fitCheckBoxes() {
    for (QCheckBox* box : PagePanel1->findChildren<QCheckBox*>())
        box->resize(qMin(box->sizeHint().width(), PrefsPages::kWindowWidth - box->x()), box->height());
}

void PrefsWindow::Event_Open() {
    Alive::myPrefsWindow = this;
}

void PrefsWindow::Event_Close() {
    if (Alive::myPrefsWindow == this) Alive::myPrefsWindow = nullptr;
}

// The pages from the keyboard: Ctrl+Tab and Ctrl+PgDn show the next, Ctrl+Shift+Tab and
// Ctrl+PgUp the previous, and the page buttons take the focus, Space and the arrows.
void PrefsWindow::followPageKeys() {
    const struct {
        QKeySequence keys;
        int by;
    } kSteps[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                  {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                  {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
    for (const auto& step : kSteps) {
        auto* shortcut = new QShortcut(step.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, by = step.by] { stepPage(by); });
    }
    for (QAction* item : pageButtons())
        if (QWidget* button = Toolbar1->widgetForAction(item)) {
            button->setFocusPolicy(Qt::StrongFocus);
            button->installEventFilter(this);
        }
}

QList<QAction*> PrefsWindow::pageButtons() const {
    return {Toolbar1->ToolItemOpen, Toolbar1->ToolItemSave, Toolbar1->ToolItemNEW};
}

void PrefsWindow::stepPage(int by) {
    const QList<QAction*> items = pageButtons();
    qsizetype at = 0;
    while (at < items.size() && !items.at(at)->isChecked())
        ++at;
    QAction* next = items.at(((at < items.size() ? at : 0) + by + items.size()) % items.size());
    QWidget* focused = QApplication::focusWidget();
    const bool onButtons = focused && focused->parentWidget() == Toolbar1;
    Toolbar1_Action(next);
    if (QWidget* button = Toolbar1->widgetForAction(next); button && onButtons)
        button->setFocus(Qt::TabFocusReason);
}

bool PrefsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->parent() == Toolbar1) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down)) {
            stepPage(k == Qt::Key_Right || k == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return PanelWindow::eventFilter(watched, event);
}

void PrefsWindow::Toolbar1_Open() {
    Toolbar1->Event_Open();
}

void PrefsWindow::Toolbar1_Action(QAction* item) {
    if (const std::optional<PrefsPages::PageChoice> choice = PrefsPages::pageForToolItem(item->objectName()))
        ChangePage(choice->page, choice->height);
}

QAction* PrefsWindow::buttonOfPage(int page) const {
    switch (page) {
    case PrefsPages::kOpenPage:
        return Toolbar1->ToolItemOpen;
    case PrefsPages::kSavePage:
        return Toolbar1->ToolItemSave;
    case PrefsPages::kNewPage:
        return Toolbar1->ToolItemNEW;
    default:
        return nullptr;
    }
}

void PrefsWindow::ChangePage(int page, int height) {
    PagePanel1->hide();
    if (QAction* button = buttonOfPage(page)) button->setChecked(true);
    resizing_->stop();
    if (isVisible() && !isMinimized() && height != contentHeight_) {
        resizing_->setStartValue(contentHeight_);
        resizing_->setEndValue(height);
        resizing_->start();
    } else {
        setContentHeight(height);
    }
    if (page >= 0 && page < PagePanel1->count()) PagePanel1->setCurrentIndex(page);
    PagePanel1->show();
}

void PrefsWindow::SetList() {
    OpenSettingControl1->SetList();
}

void PrefsWindow::setContentHeight(int height) {
    contentHeight_ = std::max(0, height);
    // Neither the user nor the layout changes the size: only this does. Resizing a top-level
    // window keeps its top-left corner, so the top edge stays.
    setFixedSize(PrefsPages::kWindowWidth, Toolbar1->sizeHint().height() + contentHeight_);
}

bool PrefsWindow::isResizing() const {
    return resizing_->state() == QAbstractAnimation::Running;
}

void PrefsWindow::closeEvent(QCloseEvent* event) {
    // Nothing is stored: not the frame, not the page; the preferences are written at quit.
    resizing_->stop();
    Event_Close();
    event->accept();
}

void PrefsWindow::showEvent(QShowEvent* event) {
    WindowHints::stackWithPanels(this);
    PanelWindow::showEvent(event);
}

void PrefsWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window, as its close box does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    PanelWindow::keyPressEvent(event);
}

void PrefsWindow::reject() {
    close();
}
