// The small label: small size with its font family kept, one colon appended when it opens.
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
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), NSFont::smallSystemFontSize());
    EXPECT_EQ(label.font().family(), "DejaVu Serif");
}
