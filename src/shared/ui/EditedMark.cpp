// The edited mark of a document window without a title placeholder.
#include "shared/ui/EditedMark.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace EditedMark {

void set(QWidget* window, bool edited) {
    if (!window || window->isWindowModified() == edited) return;
    window->setAttribute(Qt::WA_WindowModified, edited);
    QEvent changed(QEvent::ModifiedChange);
    QCoreApplication::sendEvent(window, &changed);
}

QString shownTitle(const QString& title, bool edited) {
    return edited ? QLatin1Char('*') + title : title;
}

} // namespace EditedMark
