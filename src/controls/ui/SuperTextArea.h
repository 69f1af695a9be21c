// A plain multi-line text area with a font that holds the whole text, which can also look and act
// like a label.
#pragma once

#include "controls/ui/OpensOnce.h"
#include "editor/ui/QuimbrelTextView.h"

// The document's text view in a plain configuration: no invisible characters, white background
// and black text in both appearances (label-like: no background, the window's text colour), the
// small system font set again after every change. The view has no automatic substitutions,
// spelling or smart insertion to switch off. Every signal of the view reaches the holder as usual.
class SuperTextArea : public OpensOnce<QuimbrelTextView> {
    Q_OBJECT
public:
    // `alerts` shows the view's alerts (see QuimbrelTextView).
    explicit SuperTextArea(Other::AlertSink& alerts, QWidget* parent = nullptr);

    // The area's text: a short field's, so a copy of it costs nothing.
    QString string() const { return copyOfWholeText(); }

    // The area's font: setting it also sets the text view's font. (Stands in for the document
    // view's theme property of the same name, which this area does not use.)
    QFont myFont() const { return mmyFont; }
    void setMyFont(const QFont& font);

    void setCoolScrollbar();
    // Lines never wrap, and a line wider than the area is cut off at its right edge.
    void setNotLineWrap();
    // No background and no frame, no margins, neither editable nor selectable, no wrapping; the
    // text in the window's text colour of the present appearance.
    void SetLikeLabel();
    bool isSelectable() const { return selectable_; }

    // The font again over the whole text, then the holder's TextChange.
    void Event_textDidChange() override;

Q_SIGNALS:
    void Open();
    void TextChange();

protected:
    // The opening, then Open.
    void opening() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont mmyFont;
    bool hasFont_ = false;
    bool selectable_ = true;
};
