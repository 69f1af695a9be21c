// A pair of small picture buttons under a list: the add half on the left and the remove half on
// the right. The holder enables each half; a release over an enabled half raises Add or Remove, and
// so do the pair's keys while Tab has brought the focus to it.
#pragma once

#include "controls/AddRemoveButtonsState.h"
#include "controls/ButtonKeys.h"
#include "controls/ui/OpensOnce.h"

#include <QWidget>

#include <array>
#include <memory>

class QSvgRenderer;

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

    // Whether Return and Enter press the add half (the default) or stay the window's.
    void setReturnKey(ButtonKeys::Return returnKey) { mReturnKey = returnKey; }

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
    void keyPressEvent(QKeyEvent* event) override;

private:
    AddRemoveButtonsState mState;
    ButtonKeys::Return mReturnKey = ButtonKeys::Return::Presses;
    // Null where a picture file is missing or does not decode: that half then draws nothing.
    std::array<std::unique_ptr<QSvgRenderer>, AddRemoveButtonsState::kPictureCount> mPictures;
};
