// The find and replace text areas.
#include "controls/ui/TextAreaFind.h"

#include "controls/ui/CoolScrollbar.h"
#include "shared/forPlefs.h"
#include "text/NSFont.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

// Until the area opens, the substitute table pointer refers to the drawing's present invisibles,
// so it is not null from construction on.
TextAreaFind::TextAreaFind(Other::AlertSink& alerts, QWidget* parent)
    : OpensOnce(alerts, parent), myTextView(this) {
    myLayoutManager = &drawing().invisibles();
    setLineWrap(true);
    followAppearance();
}

void TextAreaFind::opening() {
    drawing().invisibles() = Invisible::makeNewNSLayoutManager();
    // The pointer is taken again once the drawing's invisibles are replaced by a new layout
    // manager.
    myLayoutManager = &drawing().invisibles();
    // Both fonts are activated before they are looked up by name below.
    Invisible::FontActivateLocal(QStringLiteral("InvisiblesFindPanel-R"));
    Invisible::FontActivateLocal(QStringLiteral("SourceHanCodeJP-Regular"));
    myLayoutManager->show = true;
    myLayoutManager->color = Qt::red;
    // The find-font-size preference is read once, here; a later change of it does not reach an
    // area already open.
    myLayoutManager->font =
        NSFont::getNSFont(QStringLiteral("InvisiblesFindPanel-R"), forPlefs::pFindFontSize);
    setCoolScrollbar();
    myFont = NSFont::getNSFont(QStringLiteral("SourceHanCodeJP-Regular"), forPlefs::pFindFontSize);
    drawing().setTextFont(myFont);
    // The font set just above is given again, and the line spacing and tabs are set only if the
    // view has no paragraph style yet.
    setTabAndLineSpace(myTextView, &myFont);
    myLayoutManager->usesFontLeading = false;
    turnOff();
    setTextContainerInset(0.0, 6.0);
    // Emitted last, so a holder reacting to Open sees the area fully configured.
    Q_EMIT Open();
}

void TextAreaFind::setTabAndLineSpace(QuimbrelTextView* textView, const QFont* font) {
    // A null view does nothing; a null font leaves the view's font unchanged.
    if (!textView) return;
    if (!textView->drawing().hasDefaultParagraphStyle())
        textView->drawing().setDefaultParagraphStyle(6, 28.0);
    if (font) textView->drawing().setTextFont(*font);
    textView->update();
}

void TextAreaFind::setCoolScrollbar() {
    CoolScrollbar::apply(this);
}

void TextAreaFind::focusInEvent(QFocusEvent* event) {
    QuimbrelTextView::focusInEvent(event);
    isFocused = true;
    Q_EMIT GotFocus();
}

void TextAreaFind::focusOutEvent(QFocusEvent* event) {
    QuimbrelTextView::focusOutEvent(event);
    // A menu opening over the area (the Input menu among them) leaves it the focused field.
    if (event->reason() == Qt::PopupFocusReason) return;
    isFocused = false;
    Q_EMIT LostFocus();
}

void TextAreaFind::changeEvent(QEvent* event) {
    QuimbrelTextView::changeEvent(event);
    // A palette change, of the widget or of the application, recolours the field so it follows a
    // switch of appearance.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        followAppearance();
}

// The field's own colours are the appearance's text field colours.
void TextAreaFind::followAppearance() {
    const QPalette& p = palette();
    drawing().setBackgroundColor(p.color(QPalette::Base));
    drawing().setTextColor(p.color(QPalette::Text));
    drawing().setInsertionPointColor(p.color(QPalette::Text));
}

bool TextAreaFind::event(QEvent* event) {
    // Tab reaches the window here, before the view takes it as a typed tab.
    if (event->type() == QEvent::KeyPress && KeyDown) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->key() == Qt::Key_Backtab ? QStringLiteral("\t") : key->text();
        if (KeyDown(text)) {
            event->accept();
            return true;
        }
    }
    return QuimbrelTextView::event(event);
}

void TextAreaFind::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The press position is rounded to whole points; with no MouseDown handler set, or one that
    // returns false, the view handles the press.
    if (MouseDown && MouseDown(at.x(), at.y())) {
        event->accept();
        return;
    }
    QuimbrelTextView::mousePressEvent(event);
}
