// The checkup item sheet: filling, the read-only look of a shipped item, Exam and Save.
#include "checkup/ui/CheckupSheet.h"

#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/CheckupServices.h"
#include "checkup/ui/ContainerSetting.h"
#include "controls/ListRows.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/SuperTextArea.h"
#include "editor/ui/InvisiblesLayoutManager.h"
#include "shared/Alerts.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/ui/Alive.h"
#include "text/NSFont.h"
#include "text/PointSize.h"
#include "text/forRegExMBSGeneral.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Checkup {

namespace {
const QString kSubstituteFontName = QStringLiteral("InvisiblesFindPanel-R");
} // namespace

CheckupSheet::CheckupSheet(QWidget* panel, int row, bool builtIn, CheckupServices& services)
    : SheetWindow(panel), row_(row), services_(services), areaAlerts_(services) {
    Alive::myCheckupSheet = this;
    setTitleShown(false);
    if (row_ >= 0 && row_ < ALL.size()) item_ = ALL.at(row_);
    resize(424, 234);
    setMinimumSize(64, 64);

    auto* label1 = new QLabel(Localized::kLabel_Name(), this);
    label1->setGeometry(20, 20, 113, 20);
    auto* label2 = new QLabel(Localized::kLabel_RegEx(), this);
    label2->setGeometry(20, 76, 113, 20);

    TextFieldName = new QLineEdit(LocalName(item_.Name), this);
    TextFieldName->setObjectName(QStringLiteral("TextFieldName"));
    TextAreaRegEx = new SuperTextArea(areaAlerts_, this);
    TextAreaRegEx->setObjectName(QStringLiteral("TextAreaRegEx"));
    connect(TextAreaRegEx, &SuperTextArea::Open, TextAreaRegEx, [this] {
        TextAreaRegEx->setCoolScrollbar();
        showInvisibles();
    });
    TextAreaRegEx->installEventFilter(this);
    TextAreaRegEx->Event_Open();
    TextAreaRegEx->setString(item_.RegEx);
    SaveButton = new QPushButton(LocalizedMenu::kSave(), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    PushButton2 = new QPushButton(Localized::kCancel(), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButtonExam = new QPushButton(Localized::kExam(), this);
    PushButtonExam->setObjectName(QStringLiteral("PushButtonExam"));
    QFont small = NSFont::getSmallSystemFont();
    PointSize::apply(small, 10);
    PushButtonExam->setFont(small);
    // No default button: Return in the fields presses none (a focused button takes it). Escape
    // cancels, as Cancel does.
    for (QPushButton* button : {SaveButton, PushButton2, PushButtonExam}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Tab goes as the sheet reads: the name, Exam at the right of the pattern's label, the
    // pattern, then Cancel and Save.
    setTabOrder(TextFieldName, PushButtonExam);
    setTabOrder(PushButtonExam, TextAreaRegEx);
    setTabOrder(TextAreaRegEx, PushButton2);
    setTabOrder(PushButton2, SaveButton);

    // A shipped item can be looked at, copied from and examined, not changed.
    if (builtIn) {
        TextFieldName->setEnabled(false);
        TextAreaRegEx->setEditable(false);
        SaveButton->setEnabled(false);
    }

    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButton_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(PushButtonExam, &QPushButton::clicked, this, [this] { PushButtonExam_Action(); });
    resizeEvent(nullptr);
}

CheckupSheet::~CheckupSheet() {
    if (Alive::myCheckupSheet == this) Alive::myCheckupSheet = nullptr;
}

void CheckupSheet::resizeEvent(QResizeEvent* event) {
    if (event) SheetWindow::resizeEvent(event);
    const int W = width();
    const int H = height();
    TextFieldName->setGeometry(20, 42, W - 40, 22);
    TextAreaRegEx->setGeometry(20, 99, W - 40, std::max(0, H - 147));
    SaveButton->setGeometry(W - 100, H - 36, 80, 20);
    PushButton2->setGeometry(W - 192, H - 36, 80, 20);
    PushButtonExam->setGeometry(W - 70, 84, 50, 15);
}

// The invisible characters a pattern holds (a tab, a blank at its end) show as the find panel
// shows them: red substitutes, so that none hides in a saved item.
void CheckupSheet::showInvisibles() {
    InvisiblesLayoutManager& invisibles = TextAreaRegEx->drawing().invisibles();
    invisibles = Invisible::makeNewNSLayoutManager();
    Invisible::FontActivateLocal(kSubstituteFontName);
    invisibles.show = true;
    invisibles.color = Qt::red;
    invisibles.usesFontLeading = false;
    invisibles.font = NSFont::getNSFont(kSubstituteFontName, TextAreaRegEx->myFont().pointSizeF());
    TextAreaRegEx->update();
}

// Tab and Shift+Tab move the focus out of the pattern; Ctrl+Tab types a tab where one is meant.
bool CheckupSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TextAreaRegEx && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
        if (tab && (held & ~Qt::ShiftModifier) == Qt::NoModifier) {
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(held & Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Tab && held == Qt::ControlModifier) {
            if (TextAreaRegEx->isEditable()) TextAreaRegEx->editing().typeText(QStringLiteral("\t"));
            return true;
        }
    }
    return SheetWindow::eventFilter(watched, event);
}

void CheckupSheet::PushButtonExam_Action() {
    Other::ShowModalOK(services_.alertSink(),
                       forRegExMBSGeneral::RegExMBS_CheckSyntax(TextAreaRegEx->string(), false), QString(),
                       this);
}

void CheckupSheet::SaveButton_Action() {
    if (TextFieldName->text().isEmpty()) TextFieldName->setText(QStringLiteral("empty"));
    const QString name = TextFieldName->text();
    // The item the sheet was opened for, only while its row still holds it: a list rebuilt
    // meanwhile (a tick on the preferences window) may have moved or removed it.
    CheckupPanel* panel = CheckupPanel::current();
    if (panel && row_ >= 0 && row_ < ALL.size() && ALL.at(row_) == item_) {
        ALL[row_].Name = name;
        ALL[row_].RegEx = TextAreaRegEx->string();
        panel->ContainerSetting1->ListBox1->rows()->setCell(row_, 0, name);
        SaveCheckupXML(services_.alertSink());
        services_.refreshPrefsItemsPage();
    }
    accept();
}

} // namespace Checkup
