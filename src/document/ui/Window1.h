// The document window: the text view under its switch bar and encoding label, saving, and the
// View, Edit and Tools commands on the document.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

class FileClass;
class QuimbrelTextView;
struct OpenedText;

class Window1 : public QMainWindow {
    Q_OBJECT
public:
    // Runs the window's open event: text view, theme, line wrap, becomes App::w.
    Window1();
    ~Window1() override;

    QuimbrelTextView* myTextView = nullptr;
    std::shared_ptr<FileClass> fc; // the document's file record
    bool UseCopySelected = false;

    // The enabling, tick and text of a menu item the window handles.
    struct MenuItemState {
        bool enabled = false;
        bool checked = false;
        QString text; // empty: keep the item's own text
    };
    // False when the window does not handle the item `name`.
    bool menuItemState(const QString& name, MenuItemState* state);
    // Runs the window's handler of the menu item `name`; false when it has none. Every handler
    // re-checks the condition that enables it.
    bool handleMenuCommand(const QString& name);

    // The document has unsaved changes.
    bool isDocumentChanged() const;
    // Unchanged, empty and without a file: an opening may reuse it.
    bool isReusableForOpening() const;
    // The document's file (absolute path), or empty.
    QString documentFile() const;

    // Shows an opened file's text in this window (the end of opening a file).
    void showOpenedText(const OpenedText& opened);

    // Closes without the save question (the program's own Close and Quit with Alt held).
    void closeWithoutAsking();

Q_SIGNALS:
    // The window became the active window.
    void becameActive(Window1* window);
};
