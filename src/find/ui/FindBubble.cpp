// The message bubble's drawing, placing and fading.
#include "find/ui/FindBubble.h"

#include "find/FindPanelLayout.h"
#include "text/PointSize.h"
#include "text/forText.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace {

// The same font measures the text in the constructor and draws it in the label, so the measured
// width fits the shown text.
QFont bubbleFont() {
    QFont font = QApplication::font();
    PointSize::apply(font, 12);
    return font;
}

// The body with rounded corners, and the arrow on the right edge, in the bubble's coordinates.
QPainterPath outline(int bodyWidth, int height) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, bodyWidth, height), 4, 4);
    QPolygonF arrow;
    const double middle = height / 2.0;
    arrow << QPointF(bodyWidth - 1, middle - FindBubble::kArrow / 2.0)
          << QPointF(bodyWidth + FindBubble::kArrow, middle)
          << QPointF(bodyWidth - 1, middle + FindBubble::kArrow / 2.0);
    // The arrow's base sits one unit inside the body so the two shapes overlap, and simplified()
    // merges them into one outline with no seam between body and arrow.
    path.addPolygon(arrow);
    return path.simplified();
}

} // namespace

FindBubble::FindBubble(const QString& text, const QColor& colour, QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), colour_(colour),
      contentWidth_(FindPanelLayout::bubbleContentWidth(forText::textWidth(text, bubbleFont()))) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // With the fixed height, the window is 28 tall (20 + 2 × 4), and the arrow adds 8 to the right
    // of the body.
    const int bodyWidth = contentWidth_ + 2 * kMargin;
    const int height = kContentHeight + 2 * kMargin;
    setFixedSize(bodyWidth + kArrow, height);
    // Without a compositor the translucent corners would show black: the outline is the window.
    setMask(QRegion(outline(bodyWidth, height).toFillPolygon().toPolygon()));
    label_ = new QLabel(text, this);
    label_->setFont(bubbleFont());
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    label_->setAutoFillBackground(true);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(palette);
    label_->setGeometry(kMargin, kMargin, contentWidth_, 18);
    setWindowOpacity(kOpacity);
}

QString FindBubble::text() const {
    return label_->text();
}

void FindBubble::placeAt(const QPoint& globalAnchor) {
    // The window's right edge, which is the arrow's tip, lands one unit left of the anchor. For
    // example, a 100 × 28 bubble at anchor (500, 300) moves to (399, 286).
    move(globalAnchor.x() - 1 - width(), globalAnchor.y() - height() / 2);
}

void FindBubble::fadeOut() {
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(200);
    fade->setStartValue(windowOpacity());
    fade->setEndValue(0.0);
    // The bubble deletes itself when the fade ends, so no pointer to it may be used after fadeOut.
    connect(fade, &QPropertyAnimation::finished, this, &QWidget::deleteLater);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void FindBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the size fixed, width() − kArrow gives back the body width the mask was built from.
    painter.fillPath(outline(width() - kArrow, height()), colour_);
}
