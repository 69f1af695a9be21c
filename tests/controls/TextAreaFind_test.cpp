// The find and replace text areas and the plain text area: fonts and spacing at opening, red
// substitutes of invisible characters, the focus flag, the font kept over changes, the label-like
// form, and pictures in the light and the dark appearance.
#include "PixelSupport.h"
#include "TestSupport.h"
#include "controls/ui/SuperTextArea.h"
#include "controls/ui/TextAreaFind.h"

#include "editor/InvisibleMapping.h"
#include "shared/forPlefs.h"
#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The light appearance is the style's standard palette unchanged. The dark one replaces only
// Window, Base and the three text roles with fixed greys, so Highlight and the other roles keep
// their standard values. The picture test uses this both to set the application palette and as the
// source of the colours it expects.
QPalette appearance(bool dark) {
    QPalette p = QApplication::style()->standardPalette();
    if (!dark) return p;
    p.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, QColor(0xE6, 0xE6, 0xE6));
    return p;
}

using tovtest::differingPixels;

// Grabs only the viewport, the drawing area inside any frame and scroll bars. It converts the grab
// to RGB32 so that differingPixels and QImage::pixel compare two pictures in one known format.
QImage picture(QuimbrelTextView& view) {
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Run at two sizes so that a passing result shows the size is read from pFindFontSize at opening.
// The code font of the text and the font of the invisible substitutes both take that size.
TEST(TextAreaFind, OpensWithTheCodeFontsAtTheFindFontSize) {
    for (double size : {14.0, 20.0}) {
        // The preference is a global, so it must be set before the area opens for the area to read
        // it.
        forPlefs::pFindFontSize = size;
        TextAreaFind area{tovtest::installedAlerts()};
        int opened = 0;
        QObject::connect(&area, &TextAreaFind::Open, [&] {
            ++opened;
            // The holder's handler runs after the area's own work.
            EXPECT_DOUBLE_EQ(area.myFont.pixelSize(), size);
        });
        // Opening twice must do the setup, and emit Open, only once: the counter is expected to
        // end at 1.
        area.Event_Open();
        area.Event_Open();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(area.myTextView, &area);
        EXPECT_EQ(area.myFont.family(), QStringLiteral("Noto Sans Mono CJK JP"));
        EXPECT_EQ(area.drawing().textFont(), area.myFont);
        ASSERT_NE(area.myLayoutManager, nullptr);
        // The invisibles settings are the drawing's own object, so changes through myLayoutManager
        // reach what is drawn, as the invisibles test relies on.
        EXPECT_EQ(area.myLayoutManager, &area.drawing().invisibles());
        EXPECT_EQ(area.myLayoutManager->font.family(), QStringLiteral("DejaVu Sans Mono"));
        EXPECT_DOUBLE_EQ(area.myLayoutManager->font.pixelSize(), size);
        EXPECT_EQ(area.myLayoutManager->color, QColor(Qt::red));
        EXPECT_TRUE(area.myLayoutManager->show);
        EXPECT_FALSE(area.myLayoutManager->usesFontLeading);
        // The 28-pixel tab interval and line spacing of 6 are what setTabAndLineSpace gives a view
        // without a paragraph style of its own, as the next test shows.
        EXPECT_EQ(area.textContainerInset(), QSizeF(0.0, 6.0));
        EXPECT_DOUBLE_EQ(area.drawing().tabInterval(), 28.0);
        EXPECT_EQ(area.appearance().myLineSpacing, 6);
        // A later change of the preference does not reach an opened area.
        forPlefs::pFindFontSize = size + 5;
        // Showing after the preference changed must not redo the opening, so the size stays the
        // one read first.
        area.show();
        EXPECT_DOUBLE_EQ(area.myFont.pixelSize(), size);
    }
}

// setDefaultParagraphStyle(3, 40.0) gives a line spacing of 3 and a tab interval of 40, and
// setTabAndLineSpace leaves both as they are. Only the fresh view gets 28 and 6, and a null font
// leaves the styled view's font untouched.
TEST(TextAreaFind, TabAndLineSpaceKeepAStyleTheViewHas) {
    QuimbrelTextView fresh{tovtest::installedAlerts()}, styled(tovtest::installedAlerts());
    styled.drawing().setDefaultParagraphStyle(3, 40.0);
    const QFont font = NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 17.0);
    TextAreaFind::setTabAndLineSpace(&fresh, &font);
    TextAreaFind::setTabAndLineSpace(&styled, nullptr);
    EXPECT_DOUBLE_EQ(fresh.drawing().tabInterval(), 28.0);
    EXPECT_EQ(fresh.appearance().myLineSpacing, 6);
    EXPECT_EQ(fresh.drawing().textFont(), font);
    EXPECT_DOUBLE_EQ(styled.drawing().tabInterval(), 40.0);
    EXPECT_EQ(styled.appearance().myLineSpacing, 3);
    EXPECT_NE(styled.drawing().textFont(), font);
}

TEST(TextAreaFind, InvisibleCharactersShowAsRedSubstitutes) {
    // The mapping dictionary has to exist before the area draws, or there is nothing to draw the
    // substitutes with.
    Invisible::makeMappingDictionary(tovtest::installedAlerts());
    TextAreaFind area{tovtest::installedAlerts()};
    area.resize(360, 80);
    // Indices: a 0, tab 1, b 2, ideographic space 3, c 4, no-break space 5, d 6, LF 7, e 8. These
    // are the positions passed to between below.
    area.setString(QStringLiteral(u"a\tb\u3000c\u00A0d\ne"));
    area.show();
    QCoreApplication::processEvents();
    const QImage on = picture(area);
    // Turning the flag off and repainting gives the same text without substitutes, so any pixel
    // difference comes from the substitutes alone.
    area.myLayoutManager->show = false;
    area.update();
    const QImage off = picture(area);
    // Builds the strip from the caret at from to the caret at to, with the height of the first
    // caret's rectangle. It is at least 6 pixels wide so that a narrow gap still holds enough
    // pixels to count. For example, between(1, 2) covers the tab.
    auto between = [&](qsizetype from, qsizetype to) {
        const QRectF a = area.caretRect(from), b = area.caretRect(to);
        return QRectF(a.topLeft(), QPointF(std::max(b.left(), a.left() + 6), a.bottom())).toAlignedRect();
    };
    EXPECT_GT(differingPixels(off, on, between(1, 2)), 5); // tab
    EXPECT_GT(differingPixels(off, on, between(3, 4)), 5); // ideographic space
    EXPECT_GT(differingPixels(off, on, between(5, 6)), 5); // no-break space
    // The strip of the letter a must be identical in both pictures, so the substitutes change
    // nothing outside their own characters.
    EXPECT_EQ(differingPixels(off, on, between(0, 1)), 0); // the letter itself
    bool red = false;
    const QRect tab = between(1, 2);
    // Stops at the first strongly red pixel (red above 200, green below 80) in the tab's strip.
    // Antialiased edges alone would not pass such a test.
    for (int y = tab.top(); y <= tab.bottom() && !red; ++y)
        for (int x = tab.left(); x <= tab.right() && !red; ++x)
            red = QColor(on.pixel(x, y)).red() > 200 && QColor(on.pixel(x, y)).green() < 80;
    EXPECT_TRUE(red);
}

// seen records isFocused from inside the holder's handlers. The expected {true, false} shows the
// flag is already set when GotFocus runs and already cleared when LostFocus runs.
TEST(TextAreaFind, FocusFlagFollowsTheFocus) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* find = new TextAreaFind(tovtest::installedAlerts(), &window);
    auto* replace = new TextAreaFind(tovtest::installedAlerts(), &window);
    layout->addWidget(find);
    layout->addWidget(replace);
    QList<bool> seen; // isFocused as the holder's handlers see it
    QObject::connect(find, &TextAreaFind::GotFocus, [&] { seen << find->isFocused; });
    QObject::connect(find, &TextAreaFind::LostFocus, [&] { seen << find->isFocused; });
    EXPECT_FALSE(find->isFocused);
    window.show();
    // Without an active window, setFocus would deliver no focus events and the flag would never
    // change.
    QApplication::setActiveWindow(&window);

    find->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(find->isFocused);
    EXPECT_FALSE(replace->isFocused);
    // A menu opening over the field leaves it the focused field.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(find, &popup);
    EXPECT_TRUE(find->isFocused);

    replace->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(find->isFocused);
    EXPECT_TRUE(replace->isFocused);
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

// Open fires on the first show. Whatever font a change leaves behind, myFont is set back before
// TextChange handlers run.
TEST(SuperTextArea, KeepsItsFontOverEveryChange) {
    SuperTextArea area{tovtest::installedAlerts()};
    int opened = 0, changes = 0;
    QObject::connect(&area, &SuperTextArea::Open, [&] { ++opened; });
    QObject::connect(&area, &SuperTextArea::TextChange, [&] {
        ++changes;
        EXPECT_EQ(area.drawing().textFont(), area.myFont()); // already set again
    });
    area.show();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(area.myFont(), NSFont::getSmallSystemFont());
    EXPECT_EQ(area.textContainerInset(), QSizeF(1.0, 5.0));
    EXPECT_FALSE(area.drawing().invisibles().show);
    EXPECT_EQ(area.drawing().backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(area.drawing().textColor(), QColor(Qt::black));

    const QFont code = NSFont::getNSFont(QStringLiteral("DejaVu Sans Mono"), 15.0);
    area.setMyFont(code);
    EXPECT_EQ(area.drawing().textFont(), code);
    // Setting the drawing's font directly skips setMyFont. The next text change must undo it,
    // which only the following insertion triggers.
    area.drawing().setTextFont(
        NSFont::getNSFont(QStringLiteral("DejaVu Serif"), 30.0)); // as a paste in another font might
    area.editing().insertText(QStringLiteral("pasted"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(area.drawing().textFont(), code);
}

// SetLikeLabel is called after the window is shown, which is also the order the picture test uses.
TEST(SuperTextArea, LabelLikeCannotBeSelectedOrEditedAndDoesNotWrap) {
    QWidget window;
    auto* area = new SuperTextArea(tovtest::installedAlerts(), &window);
    area->setGeometry(0, 0, 120, 40);
    area->setString(QStringLiteral("a line much wider than the area is cut off at its right edge"));
    window.show();
    area->SetLikeLabel();
    EXPECT_FALSE(area->isEditable());
    EXPECT_FALSE(area->isSelectable());
    EXPECT_FALSE(area->lineWrap());
    EXPECT_FALSE(area->drawing().drawsBackground());
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(area->textContainerInset(), QSizeF(0.0, 0.0));
    // A double-click on the first word would select it in an ordinary area. Here the selection
    // stays empty at position 0.
    QTest::mouseDClick(area->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
    EXPECT_EQ(area->selectedRange(), (TextRange{0, 0}));
    // After Select All and typing, the text still starts with its original words, so input does
    // not reach a label-like area.
    area->selectAll();
    area->editing().insertText(QStringLiteral("typed"));
    EXPECT_EQ(area->string().left(6), QStringLiteral("a line"));
}

// Pictures for a person to look at: a find field, a plain area and a label-like area in both
// appearances.
TEST(TextAreaFind, PicturesInLightAndDark) {
    Invisible::makeMappingDictionary(tovtest::installedAlerts());
    const QString folder = tovtest::controlPicturesFolder();
    // Indexed by the bool, so false is 0 and true is 1.
    QImage shots[2];
    for (bool dark : {false, true}) {
        QApplication::setPalette(appearance(dark));
        QWidget window;
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(12, 12, 12, 12);
        auto* find = new TextAreaFind(tovtest::installedAlerts(), &window);
        find->setFixedSize(360, 90);
        find->setString(QStringLiteral(u"Find\tタブ\u3000全角空白 and\u00A0no-break\nsecond line"));
        auto* plain = new SuperTextArea(tovtest::installedAlerts(), &window);
        plain->setFixedSize(360, 60);
        plain->setString(QStringLiteral(u"A plain area: 日本語 and English, wrapped at the area's width."));
        auto* label = new SuperTextArea(tovtest::installedAlerts(), &window);
        label->setFixedSize(360, 30);
        label->setString(QStringLiteral(u"Label-like: this line is cut off at the right edge of the area, "
                                        u"never wrapped onto a second row"));
        layout->addWidget(new QLabel(QStringLiteral("Find field, plain area, label-like area"), &window));
        layout->addWidget(find);
        layout->addWidget(plain);
        layout->addWidget(label);
        window.show();
        label->SetLikeLabel();
        find->setSelectedRange(0, 4);
        QCoreApplication::processEvents();
        shots[dark] = window.grab().toImage();
        const QString path =
            folder + (dark ? QStringLiteral("/TextAreas-dark.png") : QStringLiteral("/TextAreas-light.png"));
        EXPECT_TRUE(shots[dark].save(path));
        // The find field takes the appearance's field colours; the plain area stays white.
        const QImage field = picture(*find);
        // The pixel 20 from the right and 5 from the bottom lies past the text in the area, so it
        // shows only the background colour.
        EXPECT_EQ(QColor(field.pixel(field.width() - 20, field.height() - 5)),
                  appearance(dark).color(QPalette::Base));
        const QImage area = picture(*plain);
        EXPECT_EQ(QColor(area.pixel(area.width() - 20, area.height() - 5)), QColor(Qt::white));
        // The label-like area draws no background and writes in the window's text colour.
        EXPECT_EQ(label->drawing().textColor(), appearance(dark).color(QPalette::WindowText));
    }
    // The two appearances must produce different pictures. The light palette is set again
    // afterwards for the tests that follow.
    EXPECT_NE(shots[0], shots[1]);
    QApplication::setPalette(appearance(false));
}
