// A thin bar that the user drags to move the boundary between the controls on either side of it:
// it keeps between its two margins and moves or resizes the controls it found beside it when it
// opened, each keeping its distance, then reports the drag so that its user lays out the rest.
#pragma once

#include "controls/SmallSplitterState.h"
#include "controls/ui/OpensOnce.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class SmallSplitter : public OpensOnce<QWidget> {
    Q_OBJECT
public:
    explicit SmallSplitter(QWidget* parent = nullptr);

    // The least distance kept between the window's top (left) edge and the splitter's, and
    // between the splitter's bottom (right) edge and the window's.
    int TopLeftMargin() const { return mState.TopLeftMargin; }
    void SetTopLeftMargin(int margin) { mState.TopLeftMargin = margin; }
    int BottomRightMargin() const { return mState.BottomRightMargin; }
    void SetBottomRightMargin(int margin) { mState.BottomRightMargin = margin; }

    // 0 when it moves horizontally, 1 when it moves vertically; set when it opens.
    int Movement() const { return mState.Movement; }
    const SmallSplitterState& state() const { return mState; }

    // The window edges the splitter is tied to when its window is resized (left and top until
    // it opens).
    Qt::Edges anchors() const { return mAnchors; }
    void setAnchors(Qt::Edges anchors) { mAnchors = anchors; }

    // Moves the splitter along its direction by delta, limited by the margins, together with the
    // controls recorded beside it; nothing while it is disabled.
    void Move(int delta);

Q_SIGNALS:
    void Open();
    // After every drag step has been applied, also when the splitter did not move; x and y are
    // the pointer in the splitter's coordinates.
    void MouseDrag(int x, int y);

protected:
    // The opening: direction, anchors, the classification of the window's controls, then Open.
    void opening() override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Initialize();
    void MoveVertical(int delta);
    void MoveHorizontal(int delta);
    QList<SmallSplitterState::Entry> entries() const;
    void apply(const SmallSplitterBox& splitter, const QList<SmallSplitterState::Entry>& before,
               const QList<SmallSplitterState::Entry>& after);

    SmallSplitterState mState;
    QList<QPointer<QWidget>> mControls; // the window's controls when the splitter opened
    Qt::Edges mAnchors = Qt::LeftEdge | Qt::TopEdge;
    QPointer<QWidget> mWatchedWindow;
};
