// The focus ring's colour: the palette's highlight where it stands out against the window, else
// the window text, so that the ring shows in light and dark palettes alike.
#include "TestSupport.h"

#include "shared/ui/AlertDialog.h"
#include "shared/ui/FocusRing.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QPalette paletteOf(const char* window, const char* windowText, const char* highlight) {
    QPalette p;
    p.setColor(QPalette::Window, QColor(QLatin1String(window)));
    p.setColor(QPalette::WindowText, QColor(QLatin1String(windowText)));
    p.setColor(QPalette::Highlight, QColor(QLatin1String(highlight)));
    return p;
}

const struct {
    const char* name;
    const char* window;
    const char* windowText;
    const char* highlight;
    const char* ring;
} kPalettes[] = {
    {"light, blue highlight", "#efefef", "#000000", "#308cc6", "#308cc6"},
    {"dark, bright highlight", "#2a2a2a", "#ffffff", "#3daee9", "#3daee9"},
    {"qt6ct darker, dim highlight", "#3d3d3d", "#ffffff", "#12608a", "#ffffff"},
    {"light, pale highlight", "#efefef", "#000000", "#dde4ee", "#000000"},
};

} // namespace

TEST(FocusRing, TakesAColourThatStandsOutAgainstTheWindow) {
    for (const auto& c : kPalettes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FocusRing::colorIn(paletteOf(c.window, c.windowText, c.highlight)).name(),
                  QLatin1String(c.ring));
    }
}

// Fields one types in show their caret instead; buttons show the ring.
// Text fields are marked as buttons are (a caret alone is easily missed); a text left unmarked
// (a document's) and the window itself are not.
TEST(FocusRing, MarksControlsAndTextFields) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    auto* field = new QLineEdit(&window);
    auto* text = new QLineEdit(&window);
    FocusRing::leaveUnmarked(text);
    window.show();
    EXPECT_TRUE(FocusRing::marks(button));
    EXPECT_TRUE(FocusRing::marks(field));
    EXPECT_FALSE(FocusRing::marks(text));
    EXPECT_FALSE(FocusRing::marks(&window));
}

namespace {

// A dark palette as qt6ct's "darker" scheme gives it: a dim highlight on dark grey.
QPalette darkerPalette() {
    QPalette p = QApplication::palette();
    const struct {
        QPalette::ColorRole role;
        const char* color;
    } kColors[] = {{QPalette::Window, "#3d3d3d"},    {QPalette::WindowText, "#ffffff"},
                   {QPalette::Button, "#424245"},    {QPalette::ButtonText, "#ffffff"},
                   {QPalette::Base, "#222020"},      {QPalette::Text, "#ffffff"},
                   {QPalette::Highlight, "#12608a"}, {QPalette::HighlightedText, "#f9f9f9"}};
    for (const auto& c : kColors)
        p.setColor(c.role, QColor(QLatin1String(c.color)));
    return p;
}

// Whether every edge of the control's picture, halfway along, is the ring's colour.
bool showsRing(QWidget* control) {
    const QImage picture = control->grab().toImage();
    const QRgb ring = FocusRing::colorIn(control->palette()).rgb();
    const int midX = picture.width() / 2;
    const int midY = picture.height() / 2;
    return picture.pixel(0, midY) == ring && picture.pixel(picture.width() - 1, midY) == ring &&
           picture.pixel(midX, 0) == ring && picture.pixel(midX, picture.height() - 1) == ring;
}

} // namespace

// The save question with the focus on each of its buttons in turn, in the light and the dark
// palette: the focused button shows the ring, the others do not, and the pictures go to
// control-pictures/ for a person to look at.
TEST(FocusRing, ShowsOnTheFocusedButtonInLightAndDarkPalettes) {
    const QPalette original = QApplication::palette();
    Other::AlertRequest request;
    request.icon = Other::AlertIcon::Caution;
    request.message = QStringLiteral("Do you want to save the changes made to the document “doc.txt”?");
    request.explanation = QStringLiteral("Your changes will be lost if you don’t save them.");
    request.actionCaption = QStringLiteral("Save");
    request.cancelCaption = QStringLiteral("Cancel");
    request.alternateCaption = QStringLiteral("Don’t Save");
    request.showCancel = true;
    request.showAlternate = true;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? darkerPalette() : original);
        AlertDialog alert(request, nullptr, false);
        alert.show();
        alert.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&alert));
        for (const char* name : {"alternate", "cancel", "action"}) {
            SCOPED_TRACE(name);
            auto* focused = alert.findChild<QPushButton*>(QLatin1String(name));
            ASSERT_TRUE(focused);
            focused->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), focused);
            for (QPushButton* button : alert.findChildren<QPushButton*>())
                EXPECT_EQ(showsRing(button), button == focused) << button->objectName().toStdString();
            EXPECT_TRUE(alert.grab().save(
                tovtest::controlPicturesFolder() +
                QStringLiteral("/FocusRing-%1-%2.png")
                    .arg(QLatin1String(name), dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        }
        alert.done(0);
    }
    QApplication::setPalette(original);
}

// Tab goes through the alert's buttons as they read, left to right: Don't Save, Cancel, Save.
TEST(FocusRing, AlertButtonsTakeTabInReadingOrder) {
    Other::AlertRequest request;
    request.message = QStringLiteral("Save?");
    request.actionCaption = QStringLiteral("Save");
    request.cancelCaption = QStringLiteral("Cancel");
    request.alternateCaption = QStringLiteral("Don’t Save");
    request.showCancel = true;
    request.showAlternate = true;
    AlertDialog alert(request, nullptr, false);
    alert.show();
    alert.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&alert));
    QStringList order;
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order, (QStringList{"alternate", "cancel", "action"}));
    alert.done(0);
}
