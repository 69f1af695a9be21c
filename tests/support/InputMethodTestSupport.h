// What an input method does to a widget in tests: composes, commits and asks whether it takes text.
#pragma once

#include "shared/Alerts.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QString>
#include <QWidget>

namespace tovtest {

// A composition in progress (preedit), as the input method shows it while the user types.
inline void compose(QWidget* target, const QString& text) {
    QInputMethodEvent event(text, {});
    QCoreApplication::sendEvent(target, &event);
}

// The text the input method commits.
inline void commit(QWidget* target, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

// What the input method asks of the focus before it composes for it.
inline bool takesInputMethod(QWidget* target) {
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(target, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// The alert an opening brings when the text holds a character of a checkup item.
inline Other::AlertRequest checkupAlert() {
    return {.icon = Other::AlertIcon::Caution,
            .message = QStringLiteral("A specific character was detected."),
            .explanation = {},
            .actionCaption = QStringLiteral("Show Checkup"),
            .cancelCaption = QStringLiteral("Cancel"),
            .alternateCaption = {},
            .showCancel = true};
}

} // namespace tovtest
