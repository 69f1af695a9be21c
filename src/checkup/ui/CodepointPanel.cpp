// The code-point panel.
#include "checkup/ui/CodepointPanel.h"

#include "checkup/CodepointInput.h"
#include "controls/ui/SuperTextArea.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/forNSTextViewOps.h"
#include "shared/Appearance.h"
#include "shared/BundleResources.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/LongWork.h"
#include "text/NSFont.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr QSize kDesignSize{350, 203};

// Which edges of a control keep their distance to the window's edges when it is resized.
enum Lock { Left = 1, Top = 2, Right = 4, Bottom = 8 };

struct Place {
    QRect design; // in the window of kDesignSize
    int locks;
};

QRect placed(const Place& place, const QSize& size) {
    const int dx = size.width() - kDesignSize.width();
    const int dy = size.height() - kDesignSize.height();
    QRect r = place.design;
    if (place.locks & Right) {
        if (place.locks & Left)
            r.setWidth(std::max(0, r.width() + dx));
        else
            r.moveLeft(r.left() + dx);
    }
    if (place.locks & Bottom) {
        if (place.locks & Top)
            r.setHeight(std::max(0, r.height() + dy));
        else
            r.moveTop(r.top() + dy);
    }
    return r;
}

// The copy menu's item tags.
enum Tag { CopyToken = 1, CopyUPlus = 2, CopyRegEx = 3, GoToUnicodeChecker = 4 };

QPointer<CodepointPanel>& theInstance() {
    static QPointer<CodepointPanel> panel;
    return panel;
}

} // namespace

CodepointPanel* CodepointPanel::instance(ShellServices& shell) {
    if (!theInstance()) theInstance() = new CodepointPanel(shell);
    return theInstance();
}

void CodepointPanel::showFilled(ShellServices& shell,
                                const std::optional<PanelServices::CodepointFill>& fill) {
    CodepointPanel* panel = instance(shell);
    if (fill) {
        panel->LabelChar->setMyFont(fill->font);
        panel->LabelChar->setString(fill->characters);
        panel->CodePointArea->setString(fill->codePoints);
        // Text set by code raises no text-change event of the area: its handler runs here.
        panel->CodePointArea_TextChange();
        panel->placeLabelChar();
        panel->LabelChar->update();
    }
    ToolPanel::bringToFront(panel);
}

bool CodepointPanel::isBootedUnicodeChecker() {
    // UnicodeChecker is a macOS application: on this system it never runs, so the menu's item for
    // it stays disabled.
    return false;
}

CodepointPanel::CodepointPanel(ShellServices& shell)
    : ToolPanel({&forPlefs::pCodepointPanelY, &forPlefs::pCodepointPanelX, &forPlefs::pCodepointPanelWidth,
                 &forPlefs::pCodepointPanelHeight}),
      shell_(shell), areaAlerts_(shell) {
    setWindowTitle(Localized::kCodePoint());
    resize(kDesignSize);

    CodePointArea = new SuperTextArea(areaAlerts_, this);
    TextField1 = new QLineEdit(this);
    SaveButton = new QPushButton(Localized::kInput(), this);
    Label1 = new QLabel(this);
    LabelChar = new SuperTextArea(areaAlerts_, this);
    GetButton = new QPushButton(Localized::kGet(), this);
    // Tab goes as the panel reads: Get at the code points' right, then the field and Input below.
    setTabOrder(CodePointArea, GetButton);
    setTabOrder(GetButton, TextField1);
    setTabOrder(TextField1, SaveButton);
    openControls(this);

    CodePointArea->setEditable(false);
    CodePointArea->setFrameShape(QFrame::NoFrame);
    CodePointArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CodePointArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CodePointArea->drawing().setDrawsBackground(false);
    CodePointArea->setMyFont(NSFont::getNSFont(QStringLiteral("Menlo-Regular"), NSFont::systemFontSize()));
    CodePointArea->setEnabled(false);
    connect(CodePointArea, &SuperTextArea::TextChange, this, &CodepointPanel::CodePointArea_TextChange);
    CodePointArea->viewport()->installEventFilter(this);
    // A selection made with the keyboard (Shift and the arrows) offers the menu as it changes; one
    // made with the mouse waits for the button's release, so a drag across tokens offers none.
    connect(CodePointArea, &QuimbrelTextView::textViewDidChangeSelection, this, [this] {
        if (mouseHeld_) return;
        LongWork::later(this, [this] { CodePointArea_SelChange(); });
    });

    TextField1->setPlaceholderText(Localized::kCodePoint());
    TextField1->setFont(NSFont::getSystemFontDefault());
    connect(TextField1, &QLineEdit::textChanged, this, &CodepointPanel::TextField1_TextChange);

    // The panel's default button: Return in the field inserts what it previews.
    SaveButton->setAutoDefault(false);
    SaveButton->setDefault(true);
    SaveButton->setEnabled(false);
    connect(SaveButton, &QPushButton::clicked, this, &CodepointPanel::SaveButton_Action);

    Label1->setFont(NSFont::getSystemFontDefault());
    // Characters typed as code points are shown as they are, never read as markup.
    Label1->setTextFormat(Qt::PlainText);

    LabelChar->setMyFont(NSFont::getSystemFont(58));
    LabelChar->SetLikeLabel();
    LabelChar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    GetButton->setAutoDefault(false);
    connect(GetButton, &QPushButton::clicked, this, &CodepointPanel::GetButton_Action);

    // The opening: the panel registers itself and takes its stored frame, kept on its screen.
    Alive::myCodepointPanel = this;
    setMinimumSize(200, 203);
    setMaximumSize(32000, 32000);
    placeAtStoredFrame();
}

void CodepointPanel::Event_Close() {
    if (Alive::myCodepointPanel == this) Alive::myCodepointPanel = nullptr;
}

void CodepointPanel::resizeEvent(QResizeEvent* event) {
    ToolPanel::resizeEvent(event);
    // Below the menu bar while one shows.
    const int top = menuBarHeight();
    const QSize size = this->size() - QSize(0, top);
    CodePointArea->setGeometry(
        placed({{10, 90, 236, 45}, Left | Top | Right | Bottom}, size).translated(0, top));
    TextField1->setGeometry(placed({{12, 155, 236, 22}, Left | Right | Bottom}, size).translated(0, top));
    SaveButton->setGeometry(placed({{258, 156, 80, 20}, Right | Bottom}, size).translated(0, top));
    Label1->setGeometry(placed({{15, 180, 335, 20}, Left | Right | Bottom}, size).translated(0, top));
    placeLabelChar();
    GetButton->setGeometry(placed({{258, 105, 80, 20}, Top | Right}, size).translated(0, top));
}

void CodepointPanel::placeLabelChar() {
    const int top = menuBarHeight();
    const QRect place =
        placed({{10, 5, 328, 84}, Left | Top | Right}, size() - QSize(0, top)).translated(0, top);
    // Only whole characters show: when the text is wider than its place, the area ends after the
    // last character (a base with its marks) that fits, so that none is cut at the edge.
    int width = place.width();
    const QString text = LabelChar->string();
    LabelChar->setGeometry(place);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    double fits = 0.0;
    for (qsizetype end = clusters.toNextBoundary(); end > 0; end = clusters.toNextBoundary()) {
        const double right = LabelChar->caretRect(end).left();
        if (right > place.width()) {
            width = int(std::lround(fits));
            break;
        }
        fits = right;
    }
    if (width != place.width()) LabelChar->setGeometry(place.left(), place.top(), width, place.height());
}

void CodepointPanel::paintEvent(QPaintEvent* event) {
    ToolPanel::paintEvent(event);
    // Lines one device pixel thick across the window at the code points' top and bottom edges.
    QPainter painter(this);
    const QColor line = Appearance::isDark() ? QColor(0x66, 0x66, 0x66) : QColor(0xC0, 0xC0, 0xC0);
    const qreal pixel = 1.0 / devicePixelRatioF();
    const QRect area = CodePointArea->geometry();
    painter.fillRect(QRectF(0.0, area.top(), width(), pixel), line);
    painter.fillRect(QRectF(0.0, area.top() + area.height(), width(), pixel), line);
}

bool CodepointPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CodePointArea->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            offeredFor_.reset();
            mouseHeld_ = true;
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            mouseHeld_ = event->type() == QEvent::MouseButtonDblClick;
            // After the area has taken the event and set its selection; a double click's release
            // leaves the selection its double click offered the menu for.
            LongWork::later(this, [this] {
                if (offeredFor_ && *offeredFor_ == CodePointArea->selectedRange()) return;
                CodePointArea_SelChange();
            });
            break;
        default:
            break;
        }
    }
    return ToolPanel::eventFilter(watched, event);
}

void CodepointPanel::CodePointArea_TextChange() {
    CodePointArea->setEnabled(!CodePointArea->string().isEmpty());
}

void CodepointPanel::CodePointArea_SelChange() {
    const QString token =
        CodepointInput::selectedToken(CodePointArea->string(), forNSTextView::selText(CodePointArea));
    if (token.isEmpty()) return;
    offeredFor_ = CodePointArea->selectedRange();

    QMenu menu(this);
    const QStringList texts = CodepointInput::copyTexts(token);
    for (int i = 0; i < texts.size(); ++i)
        menu.addAction(texts[i])->setData(CopyToken + i);
    menu.addSeparator();
    QAction* checker = menu.addAction(Localized::kGoToUnicodeChecker());
    checker->setData(GoToUnicodeChecker);
    checker->setEnabled(isBootedUnicodeChecker());

    QAction* chosen = windowSystem().popUpMenu(&menu, QCursor::pos());
    if (!chosen) return;
    switch (chosen->data().toInt()) {
    case CopyToken:
    case CopyUPlus:
    case CopyRegEx:
        QGuiApplication::clipboard()->setText(chosen->text());
        break;
    case GoToUnicodeChecker:
        BundleResources::setUnicodeChecker({CodepointInput::decimalOf(token)});
        break;
    default:
        break;
    }
}

void CodepointPanel::TextField1_TextChange() {
    Label1->clear();
    // "Black" as the window's text colour, so that the preview stays readable in the dark appearance.
    Label1->setStyleSheet(QString());
    SaveButton->setEnabled(false);
    const CodepointInput::Preview preview = CodepointInput::preview(TextField1->text());
    if (preview.refused) {
        Label1->setText(Localization::isJapanese() ? QStringLiteral("不可") : QStringLiteral("Disallow"));
        Label1->setStyleSheet(QStringLiteral("color: #FF0000;"));
        return;
    }
    Label1->setText(preview.characters);
    SaveButton->setEnabled(!preview.characters.isEmpty());
}

void CodepointPanel::SaveButton_Action() {
    if (!Shell::w || !Shell::w->myTextView || Label1->text().isEmpty()) return;
    // Only a preview that nothing refused is inserted; the red refusal is no text to insert.
    if (!SaveButton->isEnabled()) return;
    forNSTextView::insertTextSelection(Shell::w->myTextView, Label1->text());
}

void CodepointPanel::GetButton_Action() {
    if (Shell::w) shell_.ShowCodepointPanel();
}
