// The once-only opening the small controls share: Event_Open runs a control's own opening the
// first time only, and the first show calls it before the widget's own show handling.
#pragma once

#include <QShowEvent>

template <class Base>
class OpensOnce : public Base {
public:
    using Base::Base;

    // The opening, once; later calls do nothing. Runs on the first show; the holder may call it
    // earlier.
    void Event_Open() {
        if (mOpened) return;
        mOpened = true;
        opening();
    }

protected:
    // The control's own opening, run by the first Event_Open.
    virtual void opening() = 0;

    void showEvent(QShowEvent* event) override {
        Event_Open();
        Base::showEvent(event);
    }

private:
    bool mOpened = false;
};
