// The open panel: a modeless file dialog for several files at once, with an accessory that
// chooses the text encoding to open them with.
#pragma once

#include "fileio/OpenFile.h"
#include "shared/Localization.h"
#include "shared/ui/KeysBack.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPointer>

namespace OpenPanel {

// The panel's own labels.
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "fileio/ui/OpenPanel.def"
#undef TOVAREL_TEXT

// The encoding pop-up: choosing an item sets the panel's encoding for opening at once.
class myNSPopUpOpen : public QComboBox {
    Q_OBJECT
public:
    explicit myNSPopUpOpen(QWidget* parent = nullptr);
    // An item was chosen by the user.
    void Action(int index);

    // The encoding the panel's files open with: the panel's first choice, then the item chosen.
    EncodingID chosenEncoding = EncodingID::Auto;
};

// Configures itself, builds its accessory and shows itself without blocking; it deletes itself
// when it ends. Confirming hands every chosen file, in the panel's order, to the opening.
class myNSOpenPanel : public FileDialogOnWindow {
    Q_OBJECT
public:
    // `startFolder`: the folder shown first; empty for the dialog's default folder. The files chosen
    // open through `opening`'s host and detectors, with the encoding the pop-up shows chosen (at
    // first the opening's).
    myNSOpenPanel(const QString& startFolder, const OpenFile::Opening& opening);

    // The panel ended: code 0 is Cancel, any other code opens the chosen files.
    void savePanelDidEnd(int returnCode);

    // Open: names typed into the name field ("a.txt" "b.txt") choose the files whenever they differ
    // from what the list shows selected.
    void accept() override;

    // The encoding for opening the panel's files as it stands now.
    EncodingID chosenEncoding() const;

private:
    OpenFileHost& host_;
    const OpenFile::Detector detector_;
    QPointer<myNSPopUpOpen> popup_;
};

// The accessory view and the pop-up of the latest panel.
extern QPointer<QWidget> customview;
extern QPointer<myNSPopUpOpen> popup1;

// True for a file the panel lets the user choose: plain text or XML by its type.
bool isAllowedFile(const QString& path);

// The system font at 12 points for the label of an encoding accessory. The accessories' frames
// count points as pixels, so the font is sized in pixels too: the measured label then fits its
// frame and the row fits its view.
QFont accessoryLabelFont();

// Widens a file dialog's size, type and date columns so that their headings and what they show
// (in the interface language and the system's formats) are not cut.
void fitDetailColumns(QFileDialog* dialog);

// Gives a file dialog's own labels (folder, file type, buttons) the interface language.
void setDialogLabels(QFileDialog* dialog);

} // namespace OpenPanel
