// A pair of small picture buttons under a list: the add half on the left and the remove half on
// the right. The holder enables each half; a release over an enabled half raises Add or Remove, and
// so do the keys of a half that Tab has brought the focus to.
#pragma once

#include "controls/AddRemoveButtonsState.h"
#include "controls/ButtonKeys.h"
#include "controls/ui/OpensOnce.h"

#include <QWidget>

#include <array>
#include <memory>

class QSvgRenderer;

// One half of the pair as the keyboard reaches it: an enabled half takes the focus by Tab and shows
// the ring as a button does. It draws nothing and lets the mouse through: the pair draws both
// halves and takes their clicks.
class AddRemoveHalf : public QWidget {
    Q_OBJECT
public:
    AddRemoveHalf(ButtonKeys::Half half, QWidget* pair);
    ButtonKeys::Half half() const { return mHalf; }

private:
    ButtonKeys::Half mHalf;
};

class AddRemoveButtons : public OpensOnce<QWidget> {
    Q_OBJECT
public:
    explicit AddRemoveButtons(QWidget* parent = nullptr);
    ~AddRemoveButtons() override;

    bool AddEnabled() const { return mState.mAddEnabled; }
    void SetAddEnabled(bool enabled);
    bool RemoveEnabled() const { return mState.mRemoveEnabled; }
    void SetRemoveEnabled(bool enabled);

    // Decodes the twelve pictures from their resource files.
    void makeButtonPic();

    // The halves the focus goes to: Tab reaches the add half, then the remove half, each as it is
    // enabled. Space, Return and Enter press the focused half as they press a focused button; + and
    // − (or Delete) press their own half from either.
    AddRemoveHalf* addHalf() const { return mAddHalf; }
    AddRemoveHalf* removeHalf() const { return mRemoveHalf; }
    // Whether either half has the focus (the keys pressed the pair, not the mouse).
    bool hasFocusedHalf() const { return mAddHalf->hasFocus() || mRemoveHalf->hasFocus(); }

    const AddRemoveButtonsState& state() const { return mState; }
    QSize sizeHint() const override { return {35, 18}; }

Q_SIGNALS:
    void Add();
    void Remove();
    void Open();

protected:
    // The opening: Open is raised first, then the defaults (add enabled, remove disabled) overwrite
    // whatever its handler set, and the pictures are loaded.
    void opening() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The halves take the focus as they are enabled.
    void followEnabledHalves();

    AddRemoveButtonsState mState;
    AddRemoveHalf* mAddHalf = nullptr;
    AddRemoveHalf* mRemoveHalf = nullptr;
    // Null where a picture file is missing or does not decode: that half then draws nothing.
    std::array<std::unique_ptr<QSvgRenderer>, AddRemoveButtonsState::kPictureCount> mPictures;
};
