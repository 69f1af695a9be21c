// The save sheet of a document window: a file dialog attached to the window with the encoding,
// line-break, attribute and ".txt" choices below it. Each choice goes into the save choices it was
// given at once; on OK the window is told the chosen file, which it saves to.
#pragma once

#include "shared/EncodingTables.h"
#include "shared/Localization.h"
#include "shared/ui/KeysBack.h"

#include <QFileDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;

namespace Other {
class AlertSink;
}

namespace SavePanel {

// The sheet's own texts.
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "fileio/ui/SavePanel.def"
#undef TOVAREL_TEXT

class MyNSSavePanel : public FileDialogOnWindow {
    Q_OBJECT
public:
    // The panel starts from `choices` and writes every choice made in it there; its question goes
    // through `alerts`.
    MyNSSavePanel(Other::AlertSink& alerts, QWidget* window, bool isSaveAs,
                  EncodingSetting::SaveChoices& choices);

    QPointer<QWidget> w; // the window the sheet belongs to, which saves on OK
    bool IsSaveAs = true;

    QLabel* label = nullptr;          // "File Encoding: "
    QComboBox* popup1 = nullptr;      // the encodings, separators included
    QComboBox* popup2 = nullptr;      // LF, CRLF, CR, "Don’t Replace": index = LineBreakID
    QCheckBox* checkboxEA = nullptr;  // attach the text-encoding attribute
    QCheckBox* checkboxTXT = nullptr; // force the extension ".txt"
    QWidget* customview = nullptr;    // the accessory view holding them

    // Save: while ".txt" is forced, a name typed with another extension brings the question
    // whether to keep that extension or to use ".txt" in its place.
    void accept() override;

protected:
    // Placed on its window by now: a sheet taller than the screen shrinks onto it.
    void showEvent(QShowEvent* event) override;

Q_SIGNALS:
    // OK with a file chosen, while the window still exists: the window saves to `file`.
    void fileChosen(const QString& file);

private:
    void encodingChosen(int index);
    void savePanelDidEnd(int result);

    EncodingSetting::SaveChoices& choices_;
    Other::AlertSink& alerts_;
};

// Begins the save sheet on `window` and returns at once: the window's title as the proposed name,
// the folder of `file` when that folder exists, the choices preset from `choices` and the preferences.
// The sheet's question goes through `alerts`.
MyNSSavePanel* ShowSavePanel(Other::AlertSink& alerts, const QString& file, QWidget* window, bool isSaveAs,
                             EncodingSetting::SaveChoices& choices);

} // namespace SavePanel
