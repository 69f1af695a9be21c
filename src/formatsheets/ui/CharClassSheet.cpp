// The character class sheet: its layout, filling, restoring, checking and saving.
#include "formatsheets/ui/CharClassSheet.h"

#include "controls/ui/SuperTextArea.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatting/FormattingFile.h"
#include "shared/Alerts.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/ui/Alive.h"
#include "text/NSFont.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Rows of the layout: each class's label, Restore Defaults button and field.
struct ClassRow {
    // Each label text comes from a Localized function, which is called with an empty argument
    // wherever this table is used.
    QString (*label)(const QString&);
    // Tops of the label, the Restore Defaults button and the field, in points, and the field's
    // height.
    int labelTop, buttonTop, fieldTop, fieldHeight;
};
// Rows are 61 points apart, with the button 3 and the field 27 below the label; only the fifth
// class, a multi-line area, is 98 high.
const ClassRow kRows[CharClassRules::kClassCount] = {
    {&Localized::Label_CharClass1, 20, 23, 47, 22},    {&Localized::Label_CharClass2, 81, 84, 108, 22},
    {&Localized::Label_CharClass3, 142, 145, 169, 22}, {&Localized::Label_CharClass4, 203, 206, 230, 22},
    {&Localized::Label_CharClass5, 264, 267, 291, 98},
};

// A bordered white field; the text colour is set with it so the field stays readable when the
// desktop is dark.
void whiteField(QWidget* field) {
    // A copy of the field's own palette is changed, so its other roles stay as they were.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
}

} // namespace

CharClassSheet::CharClassSheet(QWidget* parent, FormatPanelServices& services)
    : SheetWindow(parent), services_(services), areaAlerts_(services) {
    setObjectName(QStringLiteral("CharClassSheet"));
    setTitleShown(false);
    // The fixed size fits the layout: the last field ends at 291 + 98 = 389, and Save and Cancel
    // sit at 410.
    setFixedSize(640, 450);
    const QFont small = NSFont::getSmallSystemFont();

    // Holds the last Restore button, so that the next field can be chained after it in the tab
    // order.
    QWidget* previous = nullptr;
    for (int i = 0; i < CharClassRules::kClassCount; ++i) {
        const ClassRow& row = kRows[i];
        auto* label = new QLabel(row.label(QString()), this);
        label->setGeometry(20, row.labelTop, 483, 20);

        QWidget* edit = nullptr;
        // Indexes 0 to 3 are one-line fields and 4 is the area; field, fieldText and setFieldText
        // rely on the same split.
        if (i < 4) {
            auto* line = new QLineEdit(this);
            line->setObjectName(QStringLiteral("TextField%1").arg(i + 1));
            line->setAttribute(Qt::WA_MacShowFocusRect, false);
            edit = line;
            (i == 0 ? TextField1 : i == 1 ? TextField2 : i == 2 ? TextField3 : TextField4) = line;
        } else {
            TextArea1 = new SuperTextArea(areaAlerts_, this);
            TextArea1->setObjectName(QStringLiteral("TextArea1"));
            // The connection is made before Event_Open is called on the area, so an Open signal
            // sent during that call is not missed.
            connect(TextArea1, &SuperTextArea::Open, TextArea1, [this] { TextArea1->setCoolScrollbar(); });
            TextArea1->Event_Open();
            // Tab moves on to the next control instead of typing a tab into the class.
            TextArea1->installEventFilter(this);
            edit = TextArea1;
        }
        edit->setFont(small);
        // The field spans x 20 to 620, the same right edge as its button (515 + 105).
        edit->setGeometry(20, row.fieldTop, 600, row.fieldHeight);
        whiteField(edit);

        auto* restore = new QPushButton(Localized::kRestoreDefaults(), this);
        restore->setObjectName(QStringLiteral("PushButtonRestore%1").arg(i));
        restore->setFont(small);
        restore->setGeometry(515, row.buttonTop, 105, 20);
        // i is captured by value, so each button restores only its own class.
        connect(restore, &QPushButton::clicked, this, [this, i] { PushButtonRestore_Action(i); });
        PushButtonRestore[size_t(i)] = restore;

        // Tab order: each field, then its button.
        if (previous) setTabOrder(previous, edit);
        // Tab order runs field, its button, then the next field; the chain ends with Save, then
        // Cancel.
        setTabOrder(edit, restore);
        previous = restore;
    }

    PushButtonSave = new QPushButton(LocalizedMenu::kSave(), this);
    PushButtonSave->setObjectName(QStringLiteral("PushButtonSave"));
    PushButtonSave->setGeometry(527, 410, 93, 20);
    connect(PushButtonSave, &QPushButton::clicked, this, &CharClassSheet::PushButtonSave_Action);
    PushButtonCancel = new QPushButton(Localized::kCancel(), this);
    PushButtonCancel->setObjectName(QStringLiteral("PushButtonCancel"));
    PushButtonCancel->setGeometry(422, 410, 93, 20);
    connect(PushButtonCancel, &QPushButton::clicked, this, &CharClassSheet::PushButtonCancel_Action);
    setTabOrder(previous, PushButtonSave);
    setTabOrder(PushButtonSave, PushButtonCancel);

    // No button is the default one: Return in a field presses none of them.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // autoDefault is also cleared, since in a dialog an auto-default button becomes the
        // default while it has the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Called last, once every field exists, since it fills all five and focuses TextField1.
    Event_Open();
}

CharClassSheet::~CharClassSheet() {
    // The registration is cleared only if it still points here, so that of a newer sheet stays.
    if (Alive::myCharClassSheet == this) Alive::myCharClassSheet = nullptr;
}

void CharClassSheet::Event_Open() {
    // Registering the sheet lets the panel's hook bring it forward instead of opening a second
    // one.
    Alive::myCharClassSheet = this;
    // The fields start from the classes in force, not from the built-in ones.
    const auto values = CharClassRules::toArray(Formatting::currentCharClasses());
    for (int i = 0; i < CharClassRules::kClassCount; ++i)
        setFieldText(i, values[size_t(i)]);
    TextField1->setFocus(Qt::OtherFocusReason);
}

QWidget* CharClassSheet::field(int index) const {
    switch (index) {
    case 0:
        return TextField1;
    case 1:
        return TextField2;
    case 2:
        return TextField3;
    case 3:
        return TextField4;
    case 4:
        return TextArea1;
    default:
        return nullptr;
    }
}

QString CharClassSheet::fieldText(int index) const {
    if (index == 4) return TextArea1->string();
    // field() gives null for an index outside 0 to 4, so qobject_cast fails and the text is empty.
    if (auto* line = qobject_cast<QLineEdit*>(field(index))) return line->text();
    return {};
}

void CharClassSheet::setFieldText(int index, const QString& text) {
    if (index == 4) return TextArea1->setString(text);
    if (auto* line = qobject_cast<QLineEdit*>(field(index))) line->setText(text);
}

void CharClassSheet::PushButtonRestore_Action(int index) {
    if (index < 0 || index >= CharClassRules::kClassCount) return;
    setFieldText(index, CharClassRules::builtInValue(index));
}

void CharClassSheet::PushButtonSave_Action() {
    std::array<QString, CharClassRules::kClassCount> values;
    for (int i = 0; i < CharClassRules::kClassCount; ++i) {
        // The check runs on the stored form, so an empty field is checked as its built-in value.
        values[size_t(i)] = CharClassRules::storedValue(i, fieldText(i));
        const QString refusal = CharClassRules::refusal(values[size_t(i)]);
        if (refusal.isEmpty()) continue;
        // A class that cannot work where the conversions put it is not stored; the user mends it.
        field(i)->setFocus(Qt::OtherFocusReason);
        // The alert is titled with the class's label; returning here leaves every class as it was,
        // including those already checked.
        Other::ShowModalOK(services_.alertSink(), refusal, kRows[i].label(QString()), this);
        return;
    }
    // Reached only when all five classes have passed.
    Formatting::setCurrentCharClasses(CharClassRules::fromArray(values));
    // Its failure has been shown; the classes stay in force for this run all the same.
    Formatting::saveCharClassFile(services_.alertSink());
    done(QDialog::Accepted);
}

void CharClassSheet::PushButtonCancel_Action() {
    // Nothing is stored and the file is not written.
    done(QDialog::Rejected);
}

void CharClassSheet::reject() {}

void CharClassSheet::done(int result) {
    // The registration is cleared at close rather than only at destruction, so that reopening
    // makes a new sheet at once.
    if (Alive::myCharClassSheet == this) Alive::myCharClassSheet = nullptr;
    SheetWindow::done(result);
}

bool CharClassSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TextArea1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tab with Control or Alt is passed on to the area; Shift+Tab arrives as Backtab.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Backtab, or Tab with Shift, moves focus back; returning true keeps the key from
            // reaching the area.
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    // Every other event goes on to the base filter.
    return SheetWindow::eventFilter(watched, event);
}
