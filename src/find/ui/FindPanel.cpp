// The find panel: building, opening, layout, options, commands, fields, menus and the bubble.
#include "find/ui/FindPanel.h"

#include "controls/ui/SettingButton.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/FindPanelLayout.h"
#include "find/FindPanelLocalized.h"
#include "find/ui/FindBubble.h"
#include "find/ui/FindGearMenu.h"
#include "find/ui/FindServices.h"
#include "find/ui/TextViewFindTarget.h"
#include "shared/AlertedTextErrors.h"
#include "shared/Alerts.h"
#include "shared/Localization.h"
#include "shared/LongWorkLocalized.h"
#include "shared/MemoryAlert.h"
#include "shared/forPlefs.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/LongWork.h"
#include "text/NSFont.h"
#include "text/forText.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

const QString kTextFontName = QStringLiteral("SourceHanCodeJP-Regular");
const QString kSubstituteFontName = QStringLiteral("InvisiblesFindPanel-R");

QColor platformOrange() {
    return QColor::fromRgbF(1.0, 0.5, 0.0);
}

} // namespace

PopupArrow::PopupArrow(bool up, QWidget* parent) : QWidget(parent), up_(up) {
    setFixedSize(10, 10);
    setFocusPolicy(Qt::TabFocus);
}

void PopupArrow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Q_EMIT MouseDown(at.x(), at.y());
}

void PopupArrow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF triangle;
    if (up_)
        triangle << QPointF(1, 8) << QPointF(9, 8) << QPointF(5, 2);
    else
        triangle << QPointF(1, 2) << QPointF(9, 2) << QPointF(5, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::WindowText));
    painter.drawPolygon(triangle);
}

FindPanel* FindPanel::existing() {
    return qobject_cast<FindPanel*>(Alive::myFindPanel.data());
}

FindPanel* FindPanel::instance(FindServices& services) {
    if (FindPanel* panel = existing()) return panel;
    return new FindPanel(services);
}

FindPanel::FindPanel(FindServices& services)
    : ToolPanel(
          {&forPlefs::pFindWinY, &forPlefs::pFindWinX, &forPlefs::pFindWinWidth, &forPlefs::pFindWinHeight}),
      services_(services), fieldAlerts_(services) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(FindPanelLocalized::kFind());
    setMaximumSize(32000, 32000);
    resize(FindPanelLayout::kLayoutWidth, FindPanelLayout::kLayoutHeight);

    Label1 = new QLabel(QStringLiteral("Find:"), this);
    Canvas1 = new QWidget(this);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    auto button = [this](const QString& caption) {
        auto* b = new QPushButton(caption, Canvas1);
        b->setAutoDefault(false);
        b->setDefault(false);
        // Leaving a button closes the bubble.
        b->installEventFilter(this);
        return b;
    };
    ButtonNext = button(FindPanelLocalized::kNext());
    ButtonPrevious = button(FindPanelLocalized::kPrevious());
    ButtonReplace = button(FindPanelLocalized::kReplace());
    ButtonReplaceFind = button(FindPanelLocalized::kReplaceFind());
    ButtonReplaceAll = button(FindPanelLocalized::kReplaceAll());
    CheckRegEx = new QCheckBox(FindPanelLocalized::kFindRegEx(), Canvas1);
    CheckIgnoreCase = new QCheckBox(FindPanelLocalized::kFindIgnoreCase(), Canvas1);
    CheckWrapAround = new QCheckBox(FindPanelLocalized::kWrapAround(), Canvas1);
    CheckInSelection = new QCheckBox(FindPanelLocalized::kFindSelection(), Canvas1);
    PopupArrow1 = new PopupArrow(false, Canvas1);
    PopupArrow2 = new PopupArrow(true, Canvas1);
    findTextArea = new TextAreaFind(fieldAlerts_, this);
    Label2 = new QLabel(QStringLiteral("Replace:"), this);
    replaceTextArea = new TextAreaFind(fieldAlerts_, this);
    SettingButton1 = new SettingButton(this);
    PopupRecentFind = new QToolButton(this);

    for (QLabel* label : {Label1, Label2}) {
        label->setFont(NSFont::getSmallSystemFont());
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    // Each field is named by its label for assistive technology.
    Label1->setBuddy(findTextArea);
    Label2->setBuddy(replaceTextArea);
    for (QWidget* control : std::initializer_list<QWidget*>{
             ButtonNext, ButtonPrevious, ButtonReplace, ButtonReplaceFind, ButtonReplaceAll, CheckRegEx,
             CheckIgnoreCase, CheckWrapAround, CheckInSelection})
        control->setFont(NSFont::getSystemFontDefault());
    // The fields' Tab, and Space and Return on the size arrows (keyPressIn).
    for (QWidget* control :
         std::initializer_list<QWidget*>{findTextArea, replaceTextArea, PopupArrow1, PopupArrow2})
        control->installEventFilter(this);

    // The look-around pull-down: a transparent arrow whose menu inserts a template.
    PopupRecentFind->setAutoRaise(true);
    PopupRecentFind->setArrowType(Qt::DownArrow);
    PopupRecentFind->setPopupMode(QToolButton::InstantPopup);
    PopupRecentFind->setFont(NSFont::getSmallSystemFont());
    auto* lookAround = new QMenu(PopupRecentFind);
    const QString rows[] = {
        FindPanelLocalized::kPositiveLookbehind(), FindPanelLocalized::kNegativeLookbehind(),
        FindPanelLocalized::kPositiveLookahead(), FindPanelLocalized::kNegativeLookahead()};
    for (int row = 1; row <= 4; ++row)
        connect(lookAround->addAction(rows[row - 1]), &QAction::triggered, this,
                [this, row] { PopupRecentFind_Change(row); });
    PopupRecentFind->setMenu(lookAround);

    // Focus order, as the panel reads: the pull-down, the find field and the gear at its right,
    // the replace field, then the strip's options and size arrows, and its buttons below them.
    QWidget* const chain[] = {PopupRecentFind, findTextArea,      SettingButton1,  replaceTextArea,
                              CheckRegEx,      CheckIgnoreCase,   CheckWrapAround, CheckInSelection,
                              PopupArrow1,     PopupArrow2,       ButtonNext,      ButtonPrevious,
                              ButtonReplace,   ButtonReplaceFind, ButtonReplaceAll};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    connect(ButtonNext, &QPushButton::clicked, this, [this] {
        if (!isBadFindText()) findNext();
    });
    connect(ButtonPrevious, &QPushButton::clicked, this, [this] {
        if (!isBadFindText()) findPrevious();
    });
    connect(ButtonReplace, &QPushButton::clicked, this, [this] {
        if (!isBadFindText()) runReplace(false);
    });
    connect(ButtonReplaceFind, &QPushButton::clicked, this, [this] {
        if (!isBadFindText()) runReplace(true);
    });
    connect(ButtonReplaceAll, &QPushButton::clicked, this, [this] {
        if (!isBadFindText()) runReplaceAll();
    });
    // Each box keeps its preference current on every change, by a click or by code.
    connect(CheckRegEx, &QCheckBox::toggled, this, [](bool on) { forPlefs::pFindUseRegEx = on; });
    connect(CheckIgnoreCase, &QCheckBox::toggled, this, [](bool on) { forPlefs::pFindIgnoreCase = on; });
    connect(CheckWrapAround, &QCheckBox::toggled, this, [](bool on) { forPlefs::pFindWrapAround = on; });
    connect(CheckInSelection, &QCheckBox::toggled, this, [](bool on) { forPlefs::pFindOnlySelection = on; });
    connect(PopupArrow1, &PopupArrow::MouseDown, this, [this] { fontBigger(false); });
    connect(PopupArrow2, &PopupArrow::MouseDown, this, [this] { fontBigger(true); });
    connect(SettingButton1, &SettingButton::Action, this, [this] { SettingButton1_Action(); });

    findTextArea->KeyDown = [this](const QString& key) { return findTextArea_KeyDown(key); };
    replaceTextArea->KeyDown = [this](const QString& key) { return replaceTextArea_KeyDown(key); };
    findTextArea->MouseDown = [this](int, int) {
        const TextRange other = replaceTextArea->selectedRange();
        replaceTextArea->setSelectedRange(other.start, 0);
        return false;
    };
    replaceTextArea->MouseDown = [this](int, int) {
        const TextRange other = findTextArea->selectedRange();
        findTextArea->setSelectedRange(other.start, 0);
        return false;
    };

    // The fields open (text views, fonts) before the panel's own opening.
    openControls(this);
    Event_Open();
}

void FindPanel::Event_Open() {
    Alive::myFindPanel = this;
    Label1->setText(FindPanelLocalized::kFind() + u':');
    Label2->setText(FindPanelLocalized::kReplace() + u':');
    CheckRegEx->setToolTip(QStringLiteral("PCRE ") + Shell::versionPCRE);
    japanese_ = Localization::isJapanese();
    setMinimumSize(FindPanelLayout::minimumWidth(), FindPanelLayout::kMinimumHeight);
    placeAtStoredFrame();
    CheckRegEx->setChecked(forPlefs::pFindUseRegEx);
    CheckIgnoreCase->setChecked(forPlefs::pFindIgnoreCase);
    CheckWrapAround->setChecked(forPlefs::pFindWrapAround);
    CheckInSelection->setChecked(forPlefs::pFindOnlySelection);
    if (!forPlefs::pFindStr.isEmpty()) findTextArea->setString(forPlefs::pFindStr);
    if (!forPlefs::pFindReplaceStr.isEmpty()) replaceTextArea->setString(forPlefs::pFindReplaceStr);
    layoutControls();
    findTextArea->update();
    replaceTextArea->update();
}

void FindPanel::Event_Close() {
    forPlefs::pFindStr = findTextArea->string();
    forPlefs::pFindReplaceStr = replaceTextArea->string();
    if (Alive::myFindPanel == this) Alive::myFindPanel = nullptr;
}

void FindPanel::layoutControls() {
    const int W = width();
    const int H = height();
    const int labelWidth = japanese_ ? 42 : 60;
    const int fieldX = japanese_ ? 46 : 64;
    const int fieldWidth = W - (japanese_ ? 72 : 90);
    Canvas1->setGeometry(0, H - FindPanelLayout::kStripHeight, W, FindPanelLayout::kStripHeight);
    // In the strip: the layout's y minus the strip's top (77).
    ButtonNext->setGeometry(16, 41, 80, 20);
    ButtonPrevious->setGeometry(105, 41, 80, 20);
    ButtonReplace->setGeometry(193, 41, 80, 20);
    ButtonReplaceFind->setGeometry(281, 41, 120, 20);
    ButtonReplaceAll->setGeometry(409, 41, 98, 20);
    if (japanese_) {
        int lastX = 0;
        const auto boxes = FindPanelLayout::japaneseCheckBoxes(
            {forText::textWidth(CheckRegEx->text(), CheckRegEx->font()),
             forText::textWidth(CheckIgnoreCase->text(), CheckIgnoreCase->font()),
             forText::textWidth(CheckWrapAround->text(), CheckWrapAround->font())},
            &lastX);
        CheckRegEx->setGeometry(boxes[0].x, 9, boxes[0].width, 20);
        CheckIgnoreCase->setGeometry(boxes[1].x, 9, boxes[1].width, 20);
        CheckWrapAround->setGeometry(boxes[2].x, 9, boxes[2].width, 20);
        CheckInSelection->setGeometry(lastX, 9, CheckInSelection->sizeHint().width(), 20);
    } else {
        CheckRegEx->setGeometry(16, 9, 90, 20);
        CheckIgnoreCase->setGeometry(112, 9, 95, 20);
        CheckWrapAround->setGeometry(215, 9, 104, 20);
        CheckInSelection->setGeometry(326, 9, 132, 20);
    }
    PopupArrow1->move(W - 21, 7);
    PopupArrow2->move(W - 12, 7);
    // The fields and the buttons at the top stand below the menu bar while one shows.
    const int top = menuBarHeight();
    findTextArea->setGeometry(fieldX, top + FindPanelLayout::findFieldTop(), fieldWidth,
                              findTextArea->height());
    replaceTextArea->setGeometry(fieldX, replaceTextArea->y(), fieldWidth, replaceTextArea->height());
    Label1->setGeometry(0, 0, labelWidth, 14);
    Label2->setGeometry(0, 0, labelWidth, 14);
    SettingButton1->setGeometry(W - 23, top + 8, 20, 20);
    PopupRecentFind->setGeometry(0, top + 7, 15, 20);
    ResizeTextAreaHeight();
}

void FindPanel::ResizeTextAreaHeight() {
    const int top = menuBarHeight();
    const int H = height() - top;
    const int h = FindPanelLayout::textAreaHeight(H);
    findTextArea->setGeometry(findTextArea->x(), top + FindPanelLayout::findFieldTop(), findTextArea->width(),
                              h);
    replaceTextArea->setGeometry(replaceTextArea->x(), top + FindPanelLayout::replaceFieldTop(H),
                                 replaceTextArea->width(), h);
    Label1->move(Label1->x(), findTextArea->y());
    Label2->move(Label2->x(), replaceTextArea->y());
}

void FindPanel::resizeEvent(QResizeEvent* event) {
    ToolPanel::resizeEvent(event);
    layoutControls();
    placeBubble();
}

void FindPanel::moveEvent(QMoveEvent* event) {
    ToolPanel::moveEvent(event);
    placeBubble();
}

void FindPanel::showEvent(QShowEvent* event) {
    ToolPanel::showEvent(event);
    placeBubble();
    if (m) m->show();
}

// A child window stays on screen when its owner hides: the bubble goes out of sight with the panel
// and keeps its message for the panel's return.
void FindPanel::hideEvent(QHideEvent* event) {
    ToolPanel::hideEvent(event);
    if (m) m->hide();
}

void FindPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    ToolPanel::keyPressEvent(event);
}

bool FindPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Leave) closeAttachedWindow();
    // A field reached by Tab comes with its text selected, as a line edit does.
    if (event->type() == QEvent::FocusIn && (watched == findTextArea || watched == replaceTextArea)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            static_cast<TextAreaFind*>(watched)->selectAll();
    }
    if (event->type() == QEvent::KeyPress && keyPressIn(watched, static_cast<QKeyEvent*>(event))) return true;
    return ToolPanel::eventFilter(watched, event);
}

// Tab and Shift+Tab leave a field for the next or previous control as the panel reads (each
// taken whole, none typed); Ctrl+Tab types a tab into a field. Space and Return press the size
// arrows.
bool FindPanel::keyPressIn(QObject* watched, QKeyEvent* key) {
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    auto* field =
        watched == findTextArea || watched == replaceTextArea ? static_cast<TextAreaFind*>(watched) : nullptr;
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (field && tab && (held & ~Qt::ShiftModifier) == Qt::NoModifier) {
        fieldKeyTab(field, key->key() == Qt::Key_Backtab || (held & Qt::ShiftModifier));
        return true;
    }
    if (field && key->key() == Qt::Key_Tab && held == Qt::ControlModifier) {
        field->editing().typeText(QStringLiteral("\t"));
        return true;
    }
    const bool press =
        key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!press || held != Qt::NoModifier) return false;
    if (watched == PopupArrow1 || watched == PopupArrow2) {
        fontBigger(watched == PopupArrow2);
        return true;
    }
    return false;
}

FindInputs FindPanel::inputs() const {
    return {findTextArea->string(), replaceTextArea->string(), CheckRegEx->isChecked(),
            CheckIgnoreCase->isChecked(), CheckInSelection->isChecked()};
}

namespace {

// The current document's view, with the wrap message going to the panel.
std::unique_ptr<TextViewFindTarget> currentTarget(FindPanel* panel) {
    if (!Shell::w || !Shell::w->myTextView) return nullptr;
    return std::make_unique<TextViewFindTarget>(Shell::w->myTextView,
                                                [panel] { panel->showAttachWrapedAround(); });
}

using LongWorkLocalized::shownFindText;

// From this many units a search that reads the whole text (a find text that is nowhere, found
// again only after wrapping round) holds the windows long enough to be seen.
constexpr qsizetype kLongSearch = qsizetype(1) << 20;

// Find Next and Find Previous on a large text run as long work: the busy cursor at once, the
// windows painted while the search reads. A search writes nothing until it has ended, and a
// pattern that backtracks without end may take minutes on a large text: it can be cancelled, by
// its window's Cancel or by Escape, leaving the selection as it was. On a smaller text a search is
// over at once, unless such a pattern holds it: then it becomes that work once it is seen to last
// (`search` is handed what it becomes, to give to its searches).
void searchAsLongWork(LongWork::Host& host, const FindTarget* target, const QString& findText,
                      const std::function<void(const LongWork::WhenSlow*)>& search) {
    const QString name = LongWorkLocalized::kWorkFinding().arg(shownFindText(findText));
    if (!target || target->length() < kLongSearch) {
        const LongWork::WhenSlow slow(host, name);
        try {
            search(&slow);
        } catch (const LongWork::Cancelled&) {
            // Everything as it was.
        }
        return;
    }
    LongWork::run(host, name, true, [&] { search(nullptr); });
}

} // namespace

// An edited document is searched in a copy of its text, made only where the memory available can
// take it: one that cannot ends the command with the memory alert, as Replace All does.
void FindPanel::findNext() {
    const auto target = currentTarget(this);
    const FindInputs in = inputs();
    Other::runWithinMemory(services_.alertSink(), FindPanelLocalized::kNext(), Shell::w, [&] {
        searchAsLongWork(
            services_.longWorkHost(), target.get(), in.findText,
            [&](const LongWork::WhenSlow* slow) { FindCommands::findNext(in, target.get(), *this, slow); });
    });
}

void FindPanel::findPrevious() {
    const auto target = currentTarget(this);
    const FindInputs in = inputs();
    Other::runWithinMemory(services_.alertSink(), FindPanelLocalized::kPrevious(), Shell::w, [&] {
        searchAsLongWork(services_.longWorkHost(), target.get(), in.findText,
                         [&](const LongWork::WhenSlow* slow) {
                             FindCommands::findPrevious(in, target.get(), *this, slow);
                         });
    });
}

void FindPanel::runReplace(bool andFind) {
    const auto target = currentTarget(this);
    Other::runWithinMemory(services_.alertSink(), FindPanelLocalized::kReplace(), Shell::w,
                           [&] { FindCommands::runReplace(inputs(), target.get(), *this, andFind); });
}

void FindPanel::runReplaceAll() {
    const auto target = currentTarget(this);
    const FindInputs in = inputs();
    // Cancelled while it searches, the document stays as it was.
    const QString shown = shownFindText(in.findText);
    // So is it when its result is too large for the memory available, with an alert.
    Other::runWithinMemory(services_.alertSink(), FindPanelLocalized::kReplaceAll(), Shell::w, [&] {
        LongWork::run(services_.longWorkHost(), LongWorkLocalized::kWorkReplacingAll().arg(shown), true,
                      [&] { FindCommands::runReplaceAll(in, target.get(), *this); });
    });
}

bool FindPanel::isBadFindText() {
    return FindCommands::isBadFindText(inputs(), *this);
}

bool FindPanel::findTextAreaFocused() const {
    return findTextArea->isFocused;
}

bool FindPanel::replaceTextAreaFocused() const {
    return replaceTextArea->isFocused;
}

// Tab leaves a field for the control next to it as the panel reads: the field keeps an insertion
// point at its selection's start. No tab character goes in.
void FindPanel::fieldKeyTab(TextAreaFind* from, bool backward) {
    const TextRange range = from->selectedRange();
    from->setSelectedRange(range.start, 0);
    focusNextPrevChild(!backward);
}

bool FindPanel::findTextArea_KeyDown(const QString& key) {
    if (!key.startsWith(u'\t')) return false;
    fieldKeyTab(findTextArea, false);
    return true;
}

bool FindPanel::replaceTextArea_KeyDown(const QString& key) {
    if (!key.startsWith(u'\t')) return false;
    fieldKeyTab(replaceTextArea, false);
    return true;
}

void FindPanel::fontBigger(bool bigger) {
    if (bigger) {
        forPlefs::pFindFontSize += 1.0;
    } else {
        forPlefs::pFindFontSize -= 1.0;
        if (forPlefs::pFindFontSize < 10.0) forPlefs::pFindFontSize = 10.0;
    }
    const QFont text = NSFont::getNSFont(kTextFontName, forPlefs::pFindFontSize);
    const QFont substitute = NSFont::getNSFont(kSubstituteFontName, forPlefs::pFindFontSize);
    findTextArea->drawing().setTextFont(text);
    replaceTextArea->drawing().setTextFont(text);
    findTextArea->myLayoutManager->font = substitute;
    replaceTextArea->myLayoutManager->font = substitute;
    findTextArea->update();
    replaceTextArea->update();
}

void FindPanel::PopupRecentFind_Change(int row) {
    static const QString templates[] = {QStringLiteral("(?<=)"), QStringLiteral("(?<!)"),
                                        QStringLiteral("(?=)"), QStringLiteral("(?!)")};
    if (row < 1 || row > 4) return;
    findTextArea->editing().insertText(templates[row - 1]);
    CheckRegEx->setChecked(true);
}

QMenu* FindPanel::buildSettingMenu(QWidget* parent) {
    return FindGearMenu::build(this, services_, parent);
}

void FindPanel::SettingButton1_Action() {
    QMenu* menu = buildSettingMenu(this);
    // The menu's top-left corner stands 6 points left of the gear button's bottom-left corner.
    const QPoint at = SettingButton1->mapToGlobal(QPoint(-6, SettingButton1->height()));
    QAction* chosen = windowSystem().popUpMenu(menu, at);
    if (chosen) FindGearMenu::carryOut(this, services_, chosen);
    menu->deleteLater();
}

void FindPanel::fillFromStockItem(const QString& kind, const QString& find, const QString& replace,
                                  const QString& caseless) {
    for (auto [field, text] : {std::pair{findTextArea, find}, std::pair{replaceTextArea, replace}}) {
        field->selectAll();
        if (text.isEmpty())
            field->editing().deleteSelection();
        else
            field->editing().insertText(text);
    }
    CheckRegEx->setChecked(kind.left(5).compare(QStringLiteral("RegEx"), Qt::CaseInsensitive) == 0);
    CheckIgnoreCase->setChecked(caseless == u"1");
}

// The bubble.

void FindPanel::showAttachedWindow(const QString& text, const QColor& colour) {
    if (m) {
        m->hide();
        m->deleteLater();
        m = nullptr;
    }
    m = new FindBubble(text, colour, this);
    beep();
    show();
    raise();
    placeBubble();
    m->show();
}

void FindPanel::placeBubble() {
    if (!m) return;
    m->placeAt(mapToGlobal(FindPanelLayout::bubbleAnchor(findTextArea->geometry())));
}

void FindPanel::closeAttachedWindow() {
    if (!m) return;
    FindBubble* going = m;
    m = nullptr;
    going->fadeOut();
}

void FindPanel::showAttachNotFound() {
    showAttachedWindow(FindPanelLocalized::kNotFound(), platformOrange());
}

void FindPanel::showAttachWrapedAround() {
    showAttachedWindow(FindPanelLocalized::kWrappedAround(), QColor(0x00, 0x80, 0x80));
}

void FindPanel::showAttach(const QString& text) {
    showAttachedWindow(text, QColor(0x00, 0x80, 0x00));
}

void FindPanel::showAttachNoChange() {
    showAttachedWindow(FindPanelLocalized::kNoChange(), platformOrange());
}

void FindPanel::showBadFindText() {
    showAttachedWindow(FindPanelLocalized::kBadFindText(), QColor(255, 0, 0));
}

void FindPanel::beep() {
    windowSystem().beep();
}

void FindPanel::reportTextError(const QString& message) {
    Other::ShowModalOK(services_.alertSink(), Other::shownTextError(message), QString());
}

void FindPanel::reportSearchTooLong(const QString&) {
    Other::ShowAlertModalOK(services_.alertSink(), LongWorkLocalized::kAlertSearchTookTooLong(),
                            LongWorkLocalized::kAlertSearchTookTooLongInfo());
}
