// The once-only opening the small controls share: Event_Open runs a control's own opening the
// first time only. A control opens before its holder's own opening runs, so that what the holder
// sets there (a label's text, a font) is taken as it is: the holder calls openControls at the start
// of its opening. A control whose holder never does opens at its first show, before the widget's
// own show handling.
#pragma once

#include <QList>
#include <QPointer>
#include <QShowEvent>
#include <QWidget>

// What a holder sees of a control that opens once.
class OpensOnceControl {
public:
    virtual ~OpensOnceControl() = default;
    // The opening, once; later calls do nothing.
    virtual void Event_Open() = 0;
};

template <class Base>
class OpensOnce : public Base, public OpensOnceControl {
public:
    using Base::Base;

    void Event_Open() override {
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

// Opens every control inside `holder` (at any depth) that has not opened yet, in the order they
// were made. A holder calls it first thing in its own opening.
inline void openControls(QWidget* holder) {
    if (!holder) return;
    QList<QPointer<QWidget>> children;
    for (QWidget* child : holder->findChildren<QWidget*>())
        children.append(child);
    for (const QPointer<QWidget>& child : children) // an opening may remove a control made later
        if (auto* control = dynamic_cast<OpensOnceControl*>(child.data())) control->Event_Open();
}
