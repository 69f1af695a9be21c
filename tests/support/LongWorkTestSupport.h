// What a user does with long work in tests: cancel it with the mouse once its window shows.
#pragma once

#include "shared/ui/LongWorkHost.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace tovtest {

// From the host's next pump on: at the first progress window, its text goes into `named` and its
// Cancel is clicked.
inline void cancelAtFirstWindow(LongWorkHost& host, QString& named) {
    host.setPumpHook([&named] {
        QWidget* window = LongWorkHost::progressWindow();
        if (!window || !named.isEmpty()) return;
        named = LongWorkHost::nameShown(window);
        QTest::mouseClick(LongWorkHost::cancelButton(window), Qt::LeftButton);
    });
}

} // namespace tovtest
