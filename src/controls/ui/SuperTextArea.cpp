// The plain text area.
#include "controls/ui/SuperTextArea.h"

#include "controls/ui/CoolScrollbar.h"
#include "text/NSFont.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>

SuperTextArea::SuperTextArea(Other::AlertSink& alerts, QWidget* parent) : OpensOnce(alerts, parent) {
    // Invisibles stay hidden and lines wrap from construction on, before the opening.
    drawing().invisibles().show = false;
    setLineWrap(true);
}

// Inset, font and colours are set once here; what a holder sets after calling openControls is
// kept.
void SuperTextArea::opening() {
    drawing().invisibles().usesFontLeading = false;
    setTextContainerInset(1.0, 5.0);
    setMyFont(NSFont::getSmallSystemFont());
    drawing().setBackgroundColor(Qt::white);
    drawing().setTextColor(Qt::black);
    drawing().setInsertionPointColor(Qt::black);
    Q_EMIT Open();
}

void SuperTextArea::setMyFont(const QFont& font) {
    // The font is kept so Event_textDidChange can set it again after each edit; before the first
    // call no font is forced.
    mmyFont = font;
    hasFont_ = true;
    drawing().setTextFont(font);
}

void SuperTextArea::Event_textDidChange() {
    // The font is set again before the base handling and before TextChange, so listeners see the
    // text in this font.
    if (hasFont_) drawing().setTextFont(mmyFont);
    QuimbrelTextView::Event_textDidChange();
    Q_EMIT TextChange();
}

void SuperTextArea::setCoolScrollbar() {
    CoolScrollbar::apply(this);
}

void SuperTextArea::setNotLineWrap() {
    setLineWrap(false);
    // Without a bar, long lines that no longer wrap are cut off at the right edge.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    update();
}

void SuperTextArea::SetLikeLabel() {
    drawing().setDrawsBackground(false);
    setFrameShape(QFrame::NoFrame);
    // Without its white background, black text would vanish on a dark window: a label's text
    // takes the window's text colour.
    drawing().setTextColor(palette().color(QPalette::WindowText));
    setTextContainerInset(0.0, 0.0);
    setEditable(false);
    // With selectable_ false the mouse overrides below pass every event on; the emptied selection
    // leaves nothing highlighted.
    selectable_ = false;
    setSelectedRange(0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    viewport()->setCursor(Qt::ArrowCursor);
    setNotLineWrap();
}

void SuperTextArea::changeEvent(QEvent* event) {
    QuimbrelTextView::changeEvent(event);
    // Only an area without background, as SetLikeLabel leaves it, follows palette changes; one
    // with its white background keeps black text.
    if (!drawing().drawsBackground() &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
        drawing().setTextColor(palette().color(QPalette::WindowText));
}

// A label-like area leaves the mouse to its holder.
void SuperTextArea::mousePressEvent(QMouseEvent* event) {
    if (selectable_) return QuimbrelTextView::mousePressEvent(event);
    event->ignore();
}

void SuperTextArea::mouseMoveEvent(QMouseEvent* event) {
    if (selectable_) return QuimbrelTextView::mouseMoveEvent(event);
    event->ignore();
}

void SuperTextArea::mouseReleaseEvent(QMouseEvent* event) {
    if (selectable_) return QuimbrelTextView::mouseReleaseEvent(event);
    event->ignore();
}

void SuperTextArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (selectable_) return QuimbrelTextView::mouseDoubleClickEvent(event);
    event->ignore();
}

// An ignored context menu event goes on to the parent widget, so the holder's own menu can show.
void SuperTextArea::contextMenuEvent(QContextMenuEvent* event) {
    if (selectable_) return QuimbrelTextView::contextMenuEvent(event);
    event->ignore();
}
