// The information sheet.
#include "document/ui/InfoSheet.h"

#include "controls/ui/SmallLabel.h"
#include "document/ui/Window1.h"
#include "shared/Localized.h"
#include "shared/ui/Alive.h"
#include "text/NSFont.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Names the label, sets it in a fixed 120 by 20 box at (left, top), adds vertical centring to the
// given alignment, and returns the label so a call can chain setFont or keep it in a field.
QLabel* placeLabel(QLabel* label, const char* name, int left, int top, Qt::Alignment alignment) {
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(left, top, 120, 20);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

// The right-aligned captions end at x 121 and the counts start at 130, each count sharing its
// caption's top (20, 50, 70, 90).
InfoSheet::InfoSheet(QWidget* parent) : SheetWindow(parent) {
    setTitleShown(false);
    setFixedSize(252, 167);

    const QFont system = NSFont::getSystemFontDefault();
    placeLabel(new QLabel(Localized::kLabel_Rows(), this), "Label1", 1, 20, Qt::AlignRight)->setFont(system);
    placeLabel(new QLabel(Localized::kLabel_Characters(), this), "SmallLabel2", 1, 50, Qt::AlignRight)
        ->setFont(system);
    // The two SmallLabel captions are not given the system font.
    placeLabel(new SmallLabel(Localized::kExceptLineBreaks(), this), "SmallLabel3", 1, 70, Qt::AlignRight);
    placeLabel(new SmallLabel(Localized::kSelection(), this), "SmallLabel4", 1, 90, Qt::AlignRight);

    // Nine digits stand until showCounts writes the real numbers.
    const QString placeholder = QStringLiteral("000000000");
    LabelCountRows = placeLabel(new QLabel(placeholder, this), "LabelCountRows", 130, 20, Qt::AlignLeft);
    LabelCountCharA = placeLabel(new QLabel(placeholder, this), "LabelCountCharA", 130, 50, Qt::AlignLeft);
    LabelCountCharB = placeLabel(new QLabel(placeholder, this), "LabelCountCharB", 130, 70, Qt::AlignLeft);
    LabelCountCharC = placeLabel(new QLabel(placeholder, this), "LabelCountCharC", 130, 90, Qt::AlignLeft);
    for (QLabel* label : {LabelCountRows, LabelCountCharA, LabelCountCharB, LabelCountCharC})
        label->setFont(system);

    PushButton1 = new QPushButton(Localized::kClose(), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setFont(NSFont::getSmallSystemFont());
    PushButton1->setGeometry(86, 131, 80, 18);
    PushButton1->setDefault(true); // Return closes the sheet
    connect(PushButton1, &QPushButton::clicked, this, &QDialog::close);
}

InfoSheet::~InfoSheet() {
    // Cleared only while it still names this sheet, so that a sheet being destroyed never clears
    // one that has taken its place.
    if (Alive::myInfoSheet == this) Alive::myInfoSheet = nullptr;
}

void InfoSheet::showEvent(QShowEvent* event) {
    // Set on every showing, so that showCounts finds this sheet to reuse or close.
    Alive::myInfoSheet = this;
    SheetWindow::showEvent(event);
}

void InfoSheet::hideEvent(QHideEvent* event) {
    if (Alive::myInfoSheet == this) Alive::myInfoSheet = nullptr;
    SheetWindow::hideEvent(event);
}

InfoSheet* InfoSheet::showCounts(Window1* window, const InfoCounts::Counts& counts) {
    // A sheet open on another window is closed first; its hide handler clears Alive::myInfoSheet,
    // so the next lookup finds none and a new sheet is made on this window.
    if (auto* open = qobject_cast<InfoSheet*>(Alive::myInfoSheet.data());
        open && open->parentWidget() != window) {
        open->close();
    }
    auto* sheet = qobject_cast<InfoSheet*>(Alive::myInfoSheet.data());
    // A sheet already open on this window is reused, with its numbers overwritten.
    if (!sheet) sheet = new InfoSheet(window);
    sheet->LabelCountRows->setText(QString::number(counts.rows));
    sheet->LabelCountCharA->setText(QString::number(counts.characters));
    sheet->LabelCountCharB->setText(QString::number(counts.exceptLineBreaks));
    sheet->LabelCountCharC->setText(QString::number(counts.selection));
    sheet->openSheet();
    return sheet;
}
