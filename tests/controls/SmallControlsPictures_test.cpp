// Renders every small control in its states in the light and the dark appearance into
// control-pictures/ in the build folder, for a person to look at; checks that each
// picture was written and that the two appearances differ.
#include "TestSupport.h"
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/AdvanceButton.h"
#include "controls/ui/ColorWellNEW.h"
#include "controls/ui/NumberTextField.h"
#include "controls/ui/SettingButton.h"
#include "controls/ui/SmallCheckBox.h"
#include "controls/ui/SmallLabel.h"
#include "controls/ui/SmallSplitter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The light appearance is the style's standard palette untouched; the dark one overrides the
// window, button, base, alternate base and the three text roles with fixed colours, and gives
// disabled text its own colour so disabled controls still read differently.
QPalette appearance(bool dark) {
    QPalette p = QApplication::style()->standardPalette();
    if (!dark) return p;
    const QColor window(0x32, 0x32, 0x32), base(0x1E, 0x1E, 0x1E), text(0xE6, 0xE6, 0xE6);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    return p;
}

// A window with the control in each of its states side by side.
using Fill = std::function<void(QWidget* window, QGridLayout* grid)>;

// The name prefixes the picture files and the trace; the fill adds the control in each of its
// states to a fresh window's grid.
struct Sheet {
    const char* name;
    Fill fill;
};

// Presses without releasing, so the control is pictured while held down.
void press(QWidget* w, QPoint p) {
    QTest::mousePress(w, Qt::LeftButton, {}, p);
}

const Sheet kSheets[] = {
    {"AddRemoveButtons",
     [](QWidget* window, QGridLayout* grid) {
         // Each pair is add enabled and remove enabled, covering all four combinations.
         const bool states[][2] = {{true, false}, {true, true}, {false, true}, {false, false}};
         int column = 0;
         for (const auto& s : states) {
             auto* b = new AddRemoveButtons(window);
             b->setFixedSize(35, 18);
             grid->addWidget(b, 0, column++);
             b->Event_Open();
             b->SetAddEnabled(s[0]);
             b->SetRemoveEnabled(s[1]);
         }
         // Two more controls with remove enabled, each pressed in one half of its 35-point width,
         // picture each half while held down.
         for (QPoint p : {QPoint(5, 9), QPoint(25, 9)}) {
             auto* b = new AddRemoveButtons(window);
             b->setFixedSize(35, 18);
             grid->addWidget(b, 0, column++);
             b->Event_Open();
             b->SetRemoveEnabled(true);
             press(b, p);
         }
     }},
    {"SmallCheckBox",
     [](QWidget* window, QGridLayout* grid) {
         auto* off = new SmallCheckBox(QStringLiteral("Make a backup"), window);
         // A Japanese text beside the Latin one shows how the small font handles a non-Latin
         // script.
         auto* on = new SmallCheckBox(QStringLiteral("バックアップを作る"), window);
         on->setChecked(true);
         // A regular check box beside them, for comparing sizes.
         auto* plain = new QCheckBox(QStringLiteral("Regular size"), window);
         grid->addWidget(off, 0, 0);
         grid->addWidget(on, 0, 1);
         grid->addWidget(plain, 0, 2);
     }},
    {"SmallLabel",
     [](QWidget* window, QGridLayout* grid) {
         grid->addWidget(new SmallLabel(QStringLiteral("Encoding"), window), 0, 0);
         grid->addWidget(new SmallLabel(QStringLiteral("改行コード"), window), 0, 1);
         grid->addWidget(new QLabel(QStringLiteral("Regular label"), window), 0, 2);
     }},
    {"ColorWellNEW",
     [](QWidget* window, QGridLayout* grid) {
         // Four wells: the second is pressed, the third disabled, and the fourth pressed and
         // disabled; the fourth also passes 4 rather than 5 as Set's second argument.
         const QColor colours[] = {QColor(0xE8, 0xE8, 0xE8), QColor(0x20, 0x40, 0xC0),
                                   QColor(0xD0, 0x30, 0x30), QColor(0x30, 0xA0, 0x50)};
         for (int i = 0; i < 4; ++i) {
             auto* well = new ColorWellNEW(window);
             well->setFixedSize(44, 24);
             well->Set(colours[i], i == 3 ? 4 : 5);
             grid->addWidget(well, 0, i);
             if (i == 1 || i == 3) {
                 press(well, {10, 10});
                 QTest::mouseRelease(well, Qt::LeftButton, {}, {10, 10});
             }
             if (i == 2 || i == 3) well->SetEnabled(false);
         }
     }},
    {"SettingButton",
     [](QWidget* window, QGridLayout* grid) {
         auto* b = new SettingButton(window);
         b->setFixedSize(18, 18);
         grid->addWidget(b, 0, 0);
     }},
    {"AdvanceButton",
     [](QWidget* window, QGridLayout* grid) {
         auto* b = new AdvanceButton(window);
         b->setFixedSize(18, 18);
         grid->addWidget(b, 0, 0);
     }},
    {"NumberTextField",
     [](QWidget* window, QGridLayout* grid) {
         auto* f = new NumberTextField(window);
         f->setText(QStringLiteral("120"));
         f->setFixedWidth(60);
         grid->addWidget(f, 0, 0);
     }},
    {"SmallSplitter",
     [](QWidget* window, QGridLayout* grid) {
         auto* area = new QWidget(window);
         area->setFixedSize(200, 120);
         // The shape picks each bar's direction: this one is wider than tall, the next one taller
         // than wide.
         auto* horizontal = new SmallSplitter(area);
         horizontal->setGeometry(0, 40, 200, 10);
         auto* vertical = new SmallSplitter(area);
         vertical->setGeometry(100, 60, 10, 60);
         grid->addWidget(area, 0, 0);
     }},
};

QImage render(const Sheet& sheet, bool dark) {
    // The palette is set before the window is built, so every control takes the chosen appearance
    // from the start.
    QApplication::setPalette(appearance(dark));
    QWidget window;
    window.setAutoFillBackground(true);
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(12);
    sheet.fill(&window, grid);
    window.show();
    const QDir folder(tovtest::controlPicturesFolder());
    const QString base = folder.filePath(QLatin1String(sheet.name) + (dark ? "-dark" : "-light"));
    const QPixmap shot = window.grab();
    EXPECT_TRUE(shot.save(base + ".png"));
    // A larger copy at three device pixels per point, drawn afresh rather than scaled up.
    QImage large(window.size() * 3, QImage::Format_ARGB32_Premultiplied);
    // With ratio 3 the window paints in points onto a buffer three times as large on each side.
    large.setDevicePixelRatio(3);
    // A new QImage holds undefined pixels, so it is cleared first.
    large.fill(Qt::transparent);
    window.render(&large);
    EXPECT_TRUE(large.save(base + "@3x.png"));
    // Only the 1x grab is returned, and only it is compared by the caller.
    return shot.toImage();
}

} // namespace

TEST(SmallControlsPictures, EveryControlInBothAppearances) {
    for (const Sheet& sheet : kSheets) {
        SCOPED_TRACE(sheet.name);
        const QImage light = render(sheet, false);
        const QImage dark = render(sheet, true);
        EXPECT_FALSE(light.isNull());
        // The two appearances must give different pictures, showing that the control follows the
        // palette.
        EXPECT_NE(light, dark);
    }
}
