// The New-document page.
#include "prefswindow/ui/NewSettingControl.h"

#include "controls/ui/NumberTextField.h"
#include "prefswindow/PrefsPages.h"
#include "prefswindow/ui/PrefsControls.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"
#include "text/NSFont.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>

using PrefsControls::placed;

namespace {

// A label in the system font. Plain text means a localized string is never read as markup. It is
// aligned left and vertically centred unless the caller asks otherwise.
QLabel* label(const QString& text, QWidget* page,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text, page);
    l->setFont(NSFont::getSystemFontDefault());
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(alignment);
    return l;
}

// A margin of 0 to 99 points: two digits at most, stored at every change of the text.
NumberTextField* marginField(const QString& text, qint64* margin, QWidget* page) {
    auto* field = new NumberTextField(page);
    field->setFont(NSFont::getSystemFontDefault());
    // The maximum length of 2 is what caps the margin. Nothing here checks the text's content; the
    // stored value is what PrefsPages::leadingNumber makes of the whole text at each keystroke, so
    // a half-typed field is stored as it stands.
    field->setMaxLength(2);
    // The starting text is set before the connection exists, so it stores nothing.
    field->setText(text);
    // The field is the context object, so storing stops when the field is destroyed. `margin` must
    // point at storage that outlives the field, as the forPlefs globals do.
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [margin](const QString& now) { *margin = PrefsPages::leadingNumber(now); });
    return field;
}

} // namespace

// Controls sit at fixed points on a 500 × 280 page. Until Event_Open copies the preferences in,
// the boxes start unticked and the margin fields show 4 and 13.
NewSettingControl::NewSettingControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NewSettingControl1"));
    resize(500, 280);
    Label1 = placed(PrefsControls::heading(Localized::kLabel_Default_New(), this), "Label1", 20, 20, 460, 20);
    CheckBoxLineWrapText = placed(new QCheckBox(Localized::kLabel_LineWrapText(), this),
                                  "CheckBoxLineWrapText", 68, 62, 228, 20);
    CheckBoxReadingSpeed =
        placed(new QCheckBox(Localized::kPrioritizeSpeed(), this), "CheckBoxReadingSpeed", 68, 104, 228, 20);
    for (QCheckBox* box : {CheckBoxLineWrapText, CheckBoxReadingSpeed})
        box->setFont(NSFont::getSystemFontDefault());
    // The description sits under the reading-speed box, indented 20 points further (88 against
    // 68). It is top-aligned and wrapped in the small font so that its two lines fit the 35-point
    // height.
    Label2 = placed(label(Localized::kPrioritizeSpeedDescription(), this, Qt::AlignLeft | Qt::AlignTop),
                    "Label2", 88, 129, 392, 35);
    Label2->setFont(NSFont::getSmallSystemFont());
    Label2->setWordWrap(true);
    Label3 = placed(label(Localized::kMargin(), this), "Label3", 68, 176, 114, 20);
    Label4 = placed(label(Localized::kLabel_LR(), this, Qt::AlignRight | Qt::AlignVCenter), "Label4", 78, 202,
                    30, 20);
    TextFieldMarginLR = placed(marginField(QStringLiteral("4"), &forPlefs::pMarginLR, this),
                               "TextFieldMarginLR", 112, 201, 40, 22);
    Label5 = placed(label(Localized::kLabel_TB(), this, Qt::AlignRight | Qt::AlignVCenter), "Label5", 160,
                    202, 30, 20);
    TextFieldMarginTB = placed(marginField(QStringLiteral("13"), &forPlefs::pMarginTB, this),
                               "TextFieldMarginTB", 194, 201, 40, 22);

    // Each margin label ends 4 points before its field and is as wide as its text needs (the
    // Japanese ones are wider than the room the English ones leave); TB moves right to make room.
    const auto widthOf = [](QLabel* l) {
        // A text 40 points wide gives a 42-point label. Any text under 28 points gets the 30-point
        // minimum.
        return std::max(30, l->fontMetrics().horizontalAdvance(l->text()) + 2);
    };
    const int lrWidth = widthOf(Label4);
    // The LR label's right edge is pinned at 108, 4 points before its field at 112. A 42-point
    // label starts at 66.
    Label4->setGeometry(108 - lrWidth, 202, lrWidth, 20);
    const int tbWidth = widthOf(Label5);
    Label5->setGeometry(160, 202, tbWidth, 20);
    // The TB field follows its label. With the 30-point minimum it stays at 194, where it was
    // first placed; with a 42-point label it moves to 206.
    TextFieldMarginTB->move(160 + tbWidth + 4, 201);

    // Each toggle stores at once. Event_Open's blockers keep its own setChecked calls from
    // reaching these lambdas.
    connect(CheckBoxLineWrapText, &QCheckBox::toggled, this,
            [](bool on) { forPlefs::pNewDocLineWrapText = on; });
    connect(CheckBoxReadingSpeed, &QCheckBox::toggled, this,
            [](bool on) { forPlefs::pNewDocPrioritizeReadingSpeed = on; });
}

void NewSettingControl::Event_Open() {
    // The blockers stop toggled and textChanged while the controls are filled, so nothing is
    // written back. They release when the function returns.
    const QSignalBlocker b1(CheckBoxLineWrapText), b2(CheckBoxReadingSpeed), b3(TextFieldMarginLR),
        b4(TextFieldMarginTB);
    CheckBoxLineWrapText->setChecked(forPlefs::pNewDocLineWrapText);
    CheckBoxReadingSpeed->setChecked(forPlefs::pNewDocPrioritizeReadingSpeed);
    TextFieldMarginLR->setText(QString::number(forPlefs::pMarginLR));
    TextFieldMarginTB->setText(QString::number(forPlefs::pMarginTB));
}
