// The names of Qt's own parts, in one place.
#include "shared/ui/QtParts.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QTreeView>

namespace QtParts {

// findChild searches every descendant by default and returns the first with this name and type, or
// null when there is none.
QLineEdit* fileDialogNameField(const QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QListView* fileDialogList(const QFileDialog* dialog) {
    return dialog->findChild<QListView*>(QStringLiteral("listView"));
}

QTreeView* fileDialogDetails(const QFileDialog* dialog) {
    return dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
}

// Only the exact class name matches; a subclass would not.
bool isSingleShotTimer(const QObject* object) {
    return qstrcmp(object->metaObject()->className(), "QSingleShotTimer") == 0;
}

// inherits() follows the meta-object chain, so a subclass also counts.
bool isWindowSystemDragData(const QMimeData& data) {
    return data.inherits("QInternalMimeData");
}

} // namespace QtParts
