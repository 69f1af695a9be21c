// The document window: the text view under its switch bar and encoding label, saving, and the
// View, Edit and Tools commands on the document.
#pragma once

#include "document/ui/Shell.h"
#include "shared/Alerts.h"
#include "shared/FileClass.h"

#include <QColor>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DocumentServices;
class FindBar;
class PanelServices;
class QLabel;
class QTimer;
class QuimbrelTextView;
class SwitchContainer;
class ThemeServices;
struct OpenedText;
class TextEdits;

namespace LineTools {
struct Rewrite;
struct Range;
class Source;
} // namespace LineTools
namespace EncodingSetting {
struct SaveChoices;
}
namespace SaveDocument {
struct SaveRoute;
}

class Window1 : public QMainWindow {
    Q_OBJECT
public:
    // What the window asks of the layers above it: the shell, the other subsystems' windows, the
    // models behind the opening's checkup and the switch bar, and the theme panel; and the save
    // choices, one record that every document window shares, which File > Save loads from the
    // preferences, the save panel changes and every save is made with.
    struct Services {
        ShellServices& shell;
        PanelServices& panels;
        DocumentServices& document;
        ThemeServices& themes;
        EncodingSetting::SaveChoices& saveChoices;
    };

    // Runs the window's open event: text view, theme, line wrap, becomes Shell::w.
    explicit Window1(const Services& services);
    ~Window1() override;

    const Services& services() const { return services_; }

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
    void showOpenedText(OpenedText opened);

    // Closes without the save question (the program's own Close and Quit with Alt held).
    void closeWithoutAsking();

    void setVisible(bool visible) override;

    // ---- Parts of the window other code reads ----

    QLabel* EncodingInfoLabel = nullptr; // the encoding information at the bar's right end
    SwitchContainer* SwitchContainer1 = nullptr;
    FindBar* findBar = nullptr;
    QTimer* CopyedTimer = nullptr; // single shot, 100 ms: the copy-on-select flash
    QTimer* AlertTimer = nullptr;  // single shot, 100 ms: the checkup warning after an opening

    // The file shown as the window's proxy icon (the represented file), or empty.
    QString representedFile() const;
    // The document's title as menus and dialogs name it: the title bar adds the changed mark.
    QString displayTitle() const;

    // The changed mark follows the undo history (compared with the last save); this brings the
    // window's mark and the view's flag in line with it.
    void CheckUndo();
    // The file now holds bytes this window did not write (another window saved over it): the
    // document counts as changed until its next save, so closing asks.
    void markFileNoLongerMatches();
    // The copy-on-select flash: the selection in the complement of its colour for 0.1 s.
    void CopyedTimer_Action();

    // ---- Saving ----

    // The close question: 0 Save (saved, or the save panel is up), 1 Cancel, 2 Don't Save.
    int SaveAlert();
    // Writes the text to `file` with the save choices in force. With `rename` (a file chosen in the
    // save panel) the window also takes the file's name, proxy icon and Open Recent entry. When
    // `file` is the window's file and another program changed it since the opening or the last
    // save, the user is asked first. Other windows showing `file` are marked changed. False, with
    // the file and the window as they were, when the save was refused, cancelled or failed. Once
    // saved, the window comes to the front, and the keys go to `keysWith`, the window the command
    // was given in (a panel whose shortcut saved, or opened the save sheet, keeps them); to this
    // window when that is none or has gone.
    bool saveFile(const QString& file, bool rename, QWidget* keysWith = nullptr);
    // Loads the save preferences into the save choices the window was given.
    void saveFileSetting();
    // Saves in place or opens the save panel, as the route found for the window says.
    void saveFileStart(const SaveDocument::SaveRoute& route);
    bool FileSave_Action();
    bool FileSaveAs_Action();

    // ---- Window modes and tools ----

    // Keeps the window above ordinary windows (on) or not (off).
    void WindowFloat(bool on);
    bool isFloating() const { return floating_; }
    // Copy-on-select on or off; turning it on copies what is selected already.
    void RunSelectCopy(bool on);
    // The find bar over the text, its field focused.
    void showFindBar();
    // The checkup warning after an opening.
    void ShowAlertWarning();
    // The window-group sheet on this window.
    void ShowRegisterFrameSheet();
    // The information sheet with the counts of the text and the selection.
    void ViewInfo_Action();
    // Replaces the selection (`selectionOnly`) or the whole text by `text` as one undo step that
    // never joins typing before or after it; an empty text deletes it. Nothing when it equals what
    // it replaces or the view is read-only. True when the text changed.
    bool setTextToDocument(const QString& text, bool selectionOnly);
    // The same for the whole text, given as the edits that turn the present text into the new one.
    bool setEditsToDocument(TextEdits edits);
    // Runs a formatting set named `name` on the window's whole text or its selection as long work,
    // which Cancel ends with the document as it was, and writes what it gives as one undo step (the
    // window may close meanwhile). A result too large for the memory available ends it the same
    // way, with an alert naming the set. Over the whole text `edits`, when given, is tried first: rows
    // that work line by line give only what they change, or nothing when the rows cannot; `whole`
    // gives the set's whole result. Neither sees a UTF-8 byte-order mark the text keeps first.
    using SetEdits = std::function<std::optional<TextEdits>(const QString& past, qsizetype offset)>;
    using SetResult = std::function<QString(const QString& text)>;
    static void runFormattingSet(Window1* window, const QString& name, bool selectionOnly, const SetEdits& edits,
                                 const SetResult& whole);

    // The Prevent Editing tick: one menu bar serves every document window, so the tick is shared.
    static bool preventEditingTick();

Q_SIGNALS:
    // The window became the active window.
    void becameActive(Window1* window);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The save sheet on this window, proposing `file`; on OK the window saves to the chosen file.
    void showSavePanel(const QString& file);
    void Event_Open();
    void onSelectionChanged();
    // A text tool: the rewrite of the text for the selection `sel`, read where it lies.
    using LineTool = std::function<LineTools::Rewrite(const LineTools::Source& text, LineTools::Range sel)>;
    // Runs a text tool named `name` on the selection within the memory available, as long work on a
    // large selection, and applies what it gives.
    void applyLineTool(const QString& name, const LineTool& tool);
    // The same frame for `work`, given the selection and the text read where it lies.
    using SelectionWork = std::function<void(const LineTools::Source& text, LineTools::Range sel)>;
    void workOnSelection(const QString& name, const SelectionWork& work);
    // Remove Line Breaks in Selection: the breaks are removed where the text lies, as one step.
    void removeLineBreaks();
    // Replace All Line Breaks with LF, as long work that reads the text in place.
    void replaceAllLineBreaksWithLF();
    void applyRewrite(const LineTools::Rewrite& rewrite);
    bool replaceAllText(const QString& text);
    void zoom(double step);
    void toggleInvisibles();
    void toggleTabLines();
    void togglePreventEditing();
    void applyPanelTheme();
    void showEditedMark();
    // After a save: the other document windows showing the file written, or the file that was at
    // its path (`replaced`), no longer match it.
    void othersNoLongerMatchDisk(const FileClass::DiskState& replaced);

    const Services services_;
    // What the text view and the save sheet, which cannot reach the shell, are given to show their
    // alerts through: each alert goes to the shell's sink of that moment (services_.shell), as the
    // window's own do.
    Other::AlertsThrough<ShellServices> shellAlerts_;
    bool Quitting = false;      // "Don’t Save" was answered: a later close does not ask
    bool skipQuestion_ = false; // closeWithoutAsking is closing the window
    bool closeReported_ = false;
    bool floating_ = false;
    QTimer* flashEndTimer_ = nullptr;
    QColor flashBase_; // the selection colour the flash goes back to
};
