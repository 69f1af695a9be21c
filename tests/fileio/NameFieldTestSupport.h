// What the name field tests ask of a file dialog's name field: its completion list, and where the
// input method places its caret.
#pragma once

#include <QAbstractItemView>
#include <QCompleter>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QRect>
#include <QWindow>

#include <optional>

namespace namefield {

inline QAbstractItemView* listOf(const QLineEdit* field) {
    return field->completer() ? field->completer()->popup() : nullptr;
}

inline bool listShows(const QLineEdit* field) {
    return listOf(field) && listOf(field)->isVisible();
}

// The middle of the caret that the input method takes from the object with the focus, on the
// screen, as it places its candidate window; nothing while no window has the focus.
inline std::optional<QPoint> inputMethodCaretOnScreen() {
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    const QRectF caret = QGuiApplication::inputMethod()->cursorRectangle();
    const QWindow* window = QGuiApplication::focusWindow();
    if (!window) return std::nullopt;
    return window->mapToGlobal(caret.center().toPoint());
}

inline bool onField(const QLineEdit* field, QPoint onScreen) {
    return QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).contains(onScreen);
}

} // namespace namefield
