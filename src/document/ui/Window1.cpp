// The document window.
#include "document/ui/Window1.h"

#include "app/ui/App.h"
#include "fileio/OpenFileHost.h"
#include "shared/FileClass.h"

#include <QEvent>
#include <QPlainTextEdit>

Window1::Window1() : fc(std::make_shared<FileClass>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(new QPlainTextEdit(this));
    App::installMenuBar(this);
    App::w = this;
}

Window1::~Window1() = default;

bool Window1::menuItemState(const QString&, MenuItemState*) { return false; }
bool Window1::handleMenuCommand(const QString&) { return false; }
bool Window1::isDocumentChanged() const { return false; }
bool Window1::isReusableForOpening() const { return false; }
QString Window1::documentFile() const { return fc ? fc->File() : QString(); }
void Window1::showOpenedText(const OpenedText& opened) {
    fc = opened.fc;
    setWindowTitle(opened.title);
}
void Window1::closeWithoutAsking() { close(); }
