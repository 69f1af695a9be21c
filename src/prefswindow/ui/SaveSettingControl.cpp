// The Save page.
#include "prefswindow/ui/SaveSettingControl.h"

#include "controls/ui/SmallCheckBox.h"
#include "controls/ui/SmallLabel.h"
#include "prefswindow/ui/PrefsControls.h"
#include "shared/EncodingTables.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"
#include "text/NSFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

using PrefsControls::checkBox;
using PrefsControls::placed;
using PrefsControls::rowLabel;

namespace {

// Each box stores its value on every change the user makes; a value set by the page's filling
// arrives with signals blocked.
void bind(QCheckBox* box, bool* preference) {
    // The box is the context object, so the connection ends with the box. `preference` must point
    // at storage that outlives it, as the forPlefs globals do.
    QObject::connect(box, &QCheckBox::toggled, box, [preference](bool on) { *preference = on; });
}

} // namespace

// Controls sit at fixed points on a 500 × 280 page. They show their starting states until
// Event_Open copies the preferences in.
SaveSettingControl::SaveSettingControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SaveSettingControl1"));
    resize(500, 280);
    Label1 =
        placed(PrefsControls::heading(Localized::Label_Save_settings(), this), "Label1", 20, 20, 500, 20);
    SmallLabel3 = placed(rowLabel(Localized::kFileEncoding(), this), "SmallLabel3", 29, 62, 150, 20);
    PopupSave = placed(PrefsControls::encodingPopup(EncodingSetting::SaveEncodingMenu(), this), "PopupSave",
                       193, 62, 140, 22);
    CheckBoxEA =
        placed(checkBox(Localized::kAttachExtendedAttributes(), this), "CheckBoxEA", 193, 92, 310, 20);
    SmallLabel1 = placed(rowLabel(Localized::kReplaceAllLineBreaks(), this), "SmallLabel1", 29, 131, 150, 20);
    // The line-break pop-up has only plain rows from LineBreakMenu and no separators. Its row
    // index is therefore stored as the ID itself.
    PopupMenu1 = placed(new QComboBox(this), "PopupMenu1", 193, 131, 130, 22);
    PopupMenu1->setFont(NSFont::getSystemFontDefault());
    PopupMenu1->addItems(EncodingSetting::LineBreakMenu());
    // The CRLF and CR boxes are small check boxes stacked 20 points apart under the line-break
    // pop-up.
    CheckBoxCRLF =
        placed(new SmallCheckBox(Localized::kForCP932ToCRLF(), this), "CheckBoxCRLF", 193, 161, 295, 20);
    CheckBoxCR = placed(new SmallCheckBox(Localized::kForMacJPToCR(), this), "CheckBoxCR", 193, 181, 295, 20);
    SmallLabel2 = placed(rowLabel(Localized::kFile_Extension(), this), "SmallLabel2", 29, 219, 150, 20);
    CheckBoxExtension =
        placed(checkBox(Localized::kForciblyAddExtension(), this), "CheckBoxExtension", 193, 219, 312, 20);

    connect(PopupSave, &QComboBox::currentIndexChanged, this, &SaveSettingControl::PopupSave_Change);
    connect(PopupMenu1, &QComboBox::currentIndexChanged, this, &SaveSettingControl::PopupMenu1_Change);
    // Each of the four boxes writes its own forPlefs flag on every toggle.
    bind(CheckBoxEA, &forPlefs::pSaveAttachEA);
    bind(CheckBoxCRLF, &forPlefs::pSaveLineBreaksCP932CRLF);
    bind(CheckBoxCR, &forPlefs::pSaveLineBreaksMacJPCR);
    bind(CheckBoxExtension, &forPlefs::pSaveForciblyAddTXT);
}

void SaveSettingControl::Event_Open() {
    // All six controls are blocked, so filling them stores nothing. The blockers release when the
    // function returns.
    const QSignalBlocker b1(PopupSave), b2(CheckBoxEA), b3(PopupMenu1), b4(CheckBoxCRLF), b5(CheckBoxCR),
        b6(CheckBoxExtension);
    PopupSave->setCurrentIndex(int(EncodingSetting::SaveEncodingID2PopupMenuID(
        EncodingSetting::encodingFromStored(forPlefs::pSaveEncodingID))));
    CheckBoxEA->setChecked(forPlefs::pSaveAttachEA);
    const qint64 lineBreaks = forPlefs::pSaveLineBreaksID;
    // An ID without a row shows no selection. For example, a stored 5 with three rows becomes -1.
    // Signals are blocked and -1 is ignored anyway, so the stored 5 stays as it is.
    PopupMenu1->setCurrentIndex(lineBreaks >= 0 && lineBreaks < PopupMenu1->count() ? int(lineBreaks) : -1);
    CheckBoxCRLF->setChecked(forPlefs::pSaveLineBreaksCP932CRLF);
    CheckBoxCR->setChecked(forPlefs::pSaveLineBreaksMacJPCR);
    CheckBoxExtension->setChecked(forPlefs::pSaveForciblyAddTXT);
}

void SaveSettingControl::PopupSave_Change(int row) {
    // -1 comes when the pop-up has no current row, and nothing is stored for it.
    if (row < 0) return;
    forPlefs::pSaveEncodingID =
        EncodingSetting::storedEncoding(EncodingSetting::SavePopupMenuID2EncodingID(row));
}

void SaveSettingControl::PopupMenu1_Change(int row) {
    if (row < 0) return;
    // The row is stored as the ID. Event_Open reads it back as a row when it lies within the
    // pop-up's count.
    forPlefs::pSaveLineBreaksID = row;
}
