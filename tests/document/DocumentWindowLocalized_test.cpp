// The document window's own interface texts: English defaults and a Japanese text for each.
#include "document/ui/DocumentWindowLocalized.h"

#include <gtest/gtest.h>

namespace {

// One row per interface text: its name for failure messages, the function that returns it for a
// given language code, and its English default.
struct Text {
    const char* name;
    QString (*text)(const QString&);
    const char* english;
};

// Each TOVAREL_TEXT entry in the .def file becomes one row here. #name turns the function's name
// into its label.
#define TOVAREL_TEXT(name, english) {#name, &DocumentWindowLocalized::name, english},
const Text kTexts[] = {
#include "document/ui/DocumentWindowLocalized.def"
};
#undef TOVAREL_TEXT

} // namespace

TEST(DocumentWindowLocalized, EveryTextInBothLanguages) {
    for (const Text& t : kTexts) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.text(QStringLiteral("en")), QString::fromUtf8(t.english));
        const QString japanese = t.text(QStringLiteral("ja"));
        EXPECT_FALSE(japanese.isEmpty());
        EXPECT_NE(japanese, QString::fromUtf8(t.english));
    }
    // After the interface language is set, the language-less kFindNext returns the Japanese text.
    // The setting is reset afterwards.
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    EXPECT_EQ(DocumentWindowLocalized::kFindNext(), QStringLiteral("次へ"));
    Localization::setInterfaceLanguage(QString());
}
