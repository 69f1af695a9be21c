// The save sheet and its accessory view.
#include "fileio/ui/SavePanel.h"

#include "fileio/ui/NameFieldInput.h"
#include "fileio/ui/OpenPanel.h"
#include "shared/Alerts.h"
#include "shared/EncodingTables.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/forPlefs.h"
#include "shared/ui/QtParts.h"
#include "shared/ui/WindowEx.h"
#include "text/forText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardPaths>

#include <algorithm>

namespace SavePanel {

// Each entry of SavePanel.def is defined here under "SavePanel" with its English text, matching
// the declarations the header makes from the same list.
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("SavePanel", name, english)
#include "fileio/ui/SavePanel.def"
#undef TOVAREL_TEXT

namespace {

// Pixel sizes of the accessory view and its controls; the two popups and the gap between them take
// 220 + 8 + 120 = 348 of the view's 550.
constexpr int kViewWidth = 550;
constexpr int kViewHeight = 96;
constexpr int kEncodingWidth = 220;
constexpr int kLineBreakWidth = 120;
constexpr int kPopupHeight = 22;
constexpr int kGap = 8;

// The accessory view's frames are given from its bottom edge up; widgets count from the top.
int topOf(int bottomY, int height) {
    // For example, a 22-high popup whose bottom sits 60 up is placed at 96 − 60 − 22 = 14 from the
    // top, and the lowest check box at 96 − 8 − 22 = 66.
    return kViewHeight - bottomY - height;
}

const QString kTxt = QStringLiteral("txt");

void setTxtRule(QFileDialog* panel, bool on) {
    // With "txt" as the default suffix, the dialog appends ".txt" to a name typed without one; an
    // empty suffix turns that off.
    panel->setDefaultSuffix(on ? kTxt : QString());
}

// The extension of the name's last part: what follows its last dot, none when the dot begins or
// ends the part.
QString typedExtension(const QString& name) {
    // For example: "dir/a.md" gives part 4 and dot 5, so "md"; ".profile" has its dot at the
    // part's start and "a." ends with it, so both give none; "x.d/name" has its dot before the
    // part, so none.
    const qsizetype part = name.lastIndexOf(u'/') + 1;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= part || dot == name.size() - 1) return {};
    return name.mid(dot + 1);
}

} // namespace

MyNSSavePanel::MyNSSavePanel(Other::AlertSink& alerts, QWidget* window, bool isSaveAs,
                             EncodingSetting::SaveChoices& choices)
    : FileDialogOnWindow(window), w(window), IsSaveAs(isSaveAs), choices_(choices), alerts_(alerts) {
    setObjectName(QStringLiteral("SavePanel"));
    // The panel frees itself once it closes, so the pointer ShowSavePanel returns holds only while
    // the sheet is up.
    setAttribute(Qt::WA_DeleteOnClose);
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Window-modal: only the document window is blocked, not the rest of the application.
    setWindowModality(Qt::WindowModal);
    const QString title = isSaveAs ? LocalizedMenu::kSaveAS() : LocalizedMenu::kSave();
    setWindowTitle(title);
    OpenPanel::setDialogLabels(this);
    setLabelText(QFileDialog::FileName, title + Localized::kColon());
    setLabelText(QFileDialog::Accept, LocalizedMenu::kSave());
    // The sheet offers no file types: the ".txt" box is its one rule on the name.
    for (const char* typeRow : {"fileTypeLabel", "fileTypeCombo"})
        if (QWidget* widget = findChild<QWidget*>(QLatin1String(typeRow))) widget->hide();
    // The suffix rule starts from the stored preference, the same value the ".txt" box shows.
    setTxtRule(this, forPlefs::pSaveForciblyAddTXT);

    customview = new QWidget(this);
    customview->setObjectName(QStringLiteral("customview"));
    customview->setFixedSize(kViewWidth, kViewHeight);

    const QString labelText = Localized::kFileEncoding() + Localized::kColon();
    const QFont labelFont = OpenPanel::accessoryLabelFont();
    const int labelWidth = int(forText::textWidth(labelText, labelFont)) + 20;
    const int labelHeight = Localization::isJapanese() ? 12 : 19;
    // The label and both popups are centred as one row with 20 left over; with a 120-wide label,
    // x1 = (550 − 20 − 460) / 2 = 35.
    const int x1 = (kViewWidth - 20 - (labelWidth + kEncodingWidth + kLineBreakWidth)) / 2;

    label = new QLabel(labelText, customview);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(labelFont);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(x1, topOf(60, labelHeight), labelWidth, labelHeight);

    popup1 = new QComboBox(customview);
    popup1->setObjectName(QStringLiteral("popup1"));
    for (const EncodingSetting::MenuItem& item : EncodingSetting::SaveEncodingMenu()) {
        if (item.isSeparator)
            popup1->insertSeparator(popup1->count());
        else
            popup1->addItem(item.title);
    }
    // The popup's rows count the separators, so the encoding's ID is mapped to its row rather than
    // used as the index.
    popup1->setCurrentIndex(int(EncodingSetting::SaveEncodingID2PopupMenuID(choices_.encodingID)));
    const int popupX = x1 + labelWidth;
    popup1->setGeometry(popupX, topOf(60, kPopupHeight), kEncodingWidth, kPopupHeight);

    popup2 = new QComboBox(customview);
    popup2->setObjectName(QStringLiteral("popup2"));
    popup2->addItems(EncodingSetting::LineBreakMenu());
    // The line-break popup lists the breaks in LineBreakID order, so the ID is its row.
    popup2->setCurrentIndex(int(choices_.lineBreaksID));
    popup2->setGeometry(popupX + kEncodingWidth + kGap, topOf(60, kPopupHeight), kLineBreakWidth,
                        kPopupHeight);

    // The box starts from the stored preference; the choice in force changes only when it is clicked.
    checkboxEA = new QCheckBox(Localized::kAttachExtendedAttributes(), customview);
    checkboxEA->setObjectName(QStringLiteral("checkboxEA"));
    checkboxEA->setChecked(forPlefs::pSaveAttachEA);
    // Both boxes sit under the encoding popup, at tops 42 and 66.
    checkboxEA->setGeometry(popupX, topOf(32, 22), kEncodingWidth, 22);

    checkboxTXT = new QCheckBox(Localized::kForciblyAddExtensionForPanel(), customview);
    checkboxTXT->setObjectName(QStringLiteral("checkboxTXT"));
    checkboxTXT->setChecked(forPlefs::pSaveForciblyAddTXT);
    checkboxTXT->setGeometry(popupX, topOf(8, 22), kEncodingWidth, 22);

    // StrongFocus lets the accessory controls take focus both by Tab and by click.
    for (QWidget* control : {static_cast<QWidget*>(popup1), static_cast<QWidget*>(popup2),
                             static_cast<QWidget*>(checkboxEA), static_cast<QWidget*>(checkboxTXT)})
        control->setFocusPolicy(Qt::StrongFocus);

    // activated fires only on a user's choice, so rows set from code write nothing into choices_.
    connect(popup1, &QComboBox::activated, this, &MyNSSavePanel::encodingChosen);
    connect(popup2, &QComboBox::activated, this,
            [this](int index) { choices_.lineBreaksID = LineBreakID(index); });
    connect(checkboxEA, &QCheckBox::clicked, this, [this](bool on) { choices_.addEA = on; });
    // The box changes only this sheet's suffix rule; neither the preference nor choices_ is
    // written.
    connect(checkboxTXT, &QCheckBox::clicked, this, [this](bool on) { setTxtRule(this, on); });
    // finished comes on both OK and Cancel, with the result code.
    connect(this, &QDialog::finished, this, &MyNSSavePanel::savePanelDidEnd);

    // The accessory view becomes a new bottom row spanning every column, and only when the
    // dialog's layout is a grid.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(customview, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignHCenter);
    OpenPanel::fitDetailColumns(this);
    NameFieldInput::follow(this);
}

void MyNSSavePanel::encodingChosen(int index) {
    const EncodingID code = EncodingSetting::SavePopupMenuID2EncodingID(index);
    choices_.encodingID = code;
    // Any other encoding resets the line breaks to the stored preference, replacing a choice made
    // in the second popup.
    LineBreakID lineBreaks = LineBreakID(forPlefs::pSaveLineBreaksID);
    if (code == EncodingID::CP932) {
        // With the preference off, both the popup and the choice keep the line breaks they had.
        if (!forPlefs::pSaveLineBreaksCP932CRLF) return;
        lineBreaks = LineBreakID::CRLF;
    } else if (code == EncodingID::MacJapanese) {
        if (!forPlefs::pSaveLineBreaksMacJPCR) return;
        lineBreaks = LineBreakID::CR;
    }
    // The popup's signals are held while it is set from code, so the change is recorded only
    // through the next line.
    const QSignalBlocker blocker(popup2);
    popup2->setCurrentIndex(int(lineBreaks));
    choices_.lineBreaksID = lineBreaks;
}

void MyNSSavePanel::accept() {
    // Without a name field the name is empty, and neither check below fires.
    QLineEdit* nameField = QtParts::fileDialogNameField(this);
    const QString name = nameField ? nameField->text() : QString();
    // A control character (a line break, a tab) in a file's name breaks every listing and script
    // that reads names a line at a time: such a name is refused, and the sheet stays for another.
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; })) {
        Other::ShowAlertModalOK(alerts_, kControlCharacterInName(), kControlCharacterInNameExplanation(),
                                this);
        if (nameField) nameField->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString extension = typedExtension(name);
    // A relative name is taken in the folder the dialog shows.
    const QFileInfo typed(name.startsWith(u'/') ? name : QDir(directory()).filePath(name));
    // The question comes only while ".txt" is forced, an extension other than txt (in any case)
    // was typed, and the name is not an existing folder, which the dialog would enter instead.
    if (defaultSuffix() == kTxt && !extension.isEmpty() &&
        extension.compare(kTxt, Qt::CaseInsensitive) != 0 && !typed.isDir()) {
        Other::AlertRequest question;
        question.message = kOtherExtension().arg(extension);
        question.explanation = kOtherExtensionExplanation();
        question.actionCaption = kUseTxt();
        question.cancelCaption = kUseTypedExtension().arg(extension);
        question.showCancel = true;
        question.parent = this;
        // Choosing ".txt" swaps the extension: "memo.md" keeps "memo." and becomes "memo.txt"; the
        // other button leaves the name as typed.
        if (Other::showAlert(alerts_, question) == Other::AlertButton::Action)
            nameField->setText(name.left(name.size() - extension.size()) + kTxt);
    }
    // In every case that passed the control-character test, the name, possibly rewritten, goes on
    // to the dialog's own accept.
    QFileDialog::accept();
}

void MyNSSavePanel::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    // The base class shows and places the sheet first, so the fit measures it where it stands.
    WindowEx::FitTallWindow(this);
}

void MyNSSavePanel::savePanelDidEnd(int result) {
    // w becomes null once the window is destroyed, so a sheet that outlives it reports nothing.
    if (result != QDialog::Accepted || !w) return;
    const QStringList files = selectedFiles();
    // Only the first selected file is reported, and an empty one is not.
    if (!files.isEmpty() && !files.first().isEmpty()) Q_EMIT fileChosen(files.first());
}

MyNSSavePanel* ShowSavePanel(Other::AlertSink& alerts, const QString& file, QWidget* window, bool isSaveAs,
                             EncodingSetting::SaveChoices& choices) {
    // Without a window there is no sheet, and the caller gets null.
    if (!window) return nullptr;
    auto* panel = new MyNSSavePanel(alerts, window, isSaveAs, choices);
    // The file's folder also when the file itself has gone: the window's name is proposed there.
    const QFileInfo info(file);
    // Only the folder must exist; failing that, the Documents folder is used, or home when
    // Documents is missing.
    if (!file.isEmpty() && QFileInfo(info.absolutePath()).isDir()) {
        panel->setDirectory(info.absolutePath());
    } else {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        panel->setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    }
    panel->selectFile(window->windowTitle()); // the document window's displayTitle()
    // open() shows the sheet and returns at once; the outcome arrives later through finished,
    // savePanelDidEnd and fileChosen.
    panel->open();
    return panel;
}

} // namespace SavePanel
