// The code-point panel: the first characters of a document's selection drawn large with their code
// points below, a copy menu for one code point, and characters typed as code points inserted into
// the current document window.
#pragma once

#include "document/ui/Shell.h"
#include "editor/UndoStack.h"
#include "shared/Alerts.h"
#include "shared/ui/ToolPanel.h"

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class SuperTextArea;

class CodepointPanel : public ToolPanel {
    Q_OBJECT
public:
    // The one panel, made on first use with `shell`, which its Get button asks for a fill; it
    // stays until the program quits.
    static CodepointPanel* instance(ShellServices& shell);
    // Fills the panel with a selection's code points and characters (nothing changes without a
    // fill), then shows it in front.
    static void showFilled(ShellServices& shell, const std::optional<PanelServices::CodepointFill>& fill);

    // True while the outside code-point application runs; it exists on macOS only, so never here.
    static bool isBootedUnicodeChecker();

    SuperTextArea* CodePointArea = nullptr;
    QLineEdit* TextField1 = nullptr;
    QPushButton* SaveButton = nullptr;
    QLabel* Label1 = nullptr;
    SuperTextArea* LabelChar = nullptr;
    QPushButton* GetButton = nullptr;

protected:
    void Event_Close() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CodepointPanel(ShellServices& shell);

    void CodePointArea_TextChange();
    // The copy menu for the selected code point, when the selection is one whole token.
    void CodePointArea_SelChange();
    void TextField1_TextChange();
    void SaveButton_Action();
    void GetButton_Action();
    // Places the large characters, whole ones only, in the window's present size.
    void placeLabelChar();

    ShellServices& shell_;
    // What the panel's text areas show their alerts through: the alertSink() of shell_.
    Other::AlertsThrough<ShellServices> areaAlerts_;
    // The selection the copy menu was last offered for since the last press: a click's double
    // click and its release offer it once.
    std::optional<TextRange> offeredFor_;
    // True from a press in the code-point area until its release.
    bool mouseHeld_ = false;
};
