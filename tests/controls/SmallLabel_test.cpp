// The small label: small size with its font family kept, one colon appended when it opens.
#include "controls/ui/SmallCheckBox.h"
#include "controls/ui/SmallLabel.h"
#include "text/NSFont.h"

#include <gtest/gtest.h>

TEST(SmallLabel, OpeningAppendsAColonWhateverTheTextIs) {
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Encoding", "Encoding:"},
        {"", ":"},
        {"Margins:", "Margins::"},
        {"文字コード", "文字コード:"},
    };
    for (const Case& c : cases) {
        SmallLabel label(QString::fromUtf8(c.text));
        QString textInOpen;
        QObject::connect(&label, &SmallLabel::Open, [&] { textInOpen = label.text(); });
        label.show();
        EXPECT_EQ(label.text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(textInOpen, QString::fromUtf8(c.shown));
    }
}

TEST(SmallLabel, TextsSetAfterOpeningGetNoColonAndItOpensOnce) {
    SmallLabel label(QStringLiteral("Old"));
    QObject::connect(&label, &SmallLabel::Open, [&] { label.setText(QStringLiteral("From handler")); });
    label.show();
    EXPECT_EQ(label.text(), "From handler");
    label.setText(QStringLiteral("Later"));
    label.hide();
    label.show();
    label.Event_Open();
    EXPECT_EQ(label.text(), "Later");
}

TEST(SmallLabel, TakesTheSmallSystemSizeAndKeepsItsFontFamily) {
    SmallLabel label(QStringLiteral("Size"));
    QFont f = label.font();
    f.setFamily(QStringLiteral("DejaVu Serif"));
    label.setFont(f);
    label.show();
    EXPECT_DOUBLE_EQ(label.font().pixelSize(), NSFont::smallSystemFontSize());
    EXPECT_EQ(label.font().family(), "DejaVu Serif");
}

// A holder opens its controls as its own opening begins, before it sets their texts: those texts
// are then taken as they are, while a text set before the opening still gets its colon. Controls
// at any depth open, in the order they were made, and each only once.
TEST(SmallLabel, AHolderOpensItsControlsBeforeSettingTheirTexts) {
    QWidget holder;
    auto* first = new SmallLabel(QStringLiteral("Name"), &holder);
    auto* group = new QWidget(&holder);
    auto* deeper = new SmallLabel(QStringLiteral("Note"), group);
    auto* box = new SmallCheckBox(QStringLiteral("Wrap"), group);
    QStringList opened;
    QObject::connect(first, &SmallLabel::Open, [&] { opened << QStringLiteral("first"); });
    QObject::connect(deeper, &SmallLabel::Open, [&] { opened << QStringLiteral("deeper"); });
    QObject::connect(box, &SmallCheckBox::Open, [&] { opened << QStringLiteral("box"); });

    // The holder's opening: its controls first, then its own settings.
    openControls(&holder);
    EXPECT_EQ(opened, (QStringList{"first", "deeper", "box"}));
    EXPECT_EQ(first->text(), QStringLiteral("Name:"));
    EXPECT_DOUBLE_EQ(deeper->font().pixelSize(), NSFont::smallSystemFontSize());
    first->setText(QStringLiteral("Title"));
    deeper->setText(QStringLiteral("Memo"));

    holder.show();
    openControls(&holder);
    EXPECT_EQ(first->text(), QStringLiteral("Title"));
    EXPECT_EQ(deeper->text(), QStringLiteral("Memo"));
    EXPECT_EQ(opened.size(), 3);
    openControls(nullptr);
}
