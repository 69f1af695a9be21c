// The menu texts: exact English defaults, a Japanese text for every constant, the language code.
#include "TestSupport.h"
#include "app/InputMenu.h"
#include "shared/Localization.h"
#include "shared/LocalizedInputMenu.h"
#include "shared/LocalizedMenu.h"

#include <gtest/gtest.h>

namespace {

using TextFn = QString (*)(const QString&);

// Pairs an accessor with its exact English text as UTF-8 bytes.
struct Text {
    TextFn fn;
    const char* english;
};

// Every constant of both modules with its exact English text.
const Text kTexts[] = {
    {&LocalizedMenu::kDeleteAndQuit, "Delete and Quit"},
    {&LocalizedMenu::kCut, "Cut"},
    {&LocalizedMenu::kFile, "File"},
    {&LocalizedMenu::kEdit, "Edit"},
    {&LocalizedMenu::kCopy, "Copy"},
    {&LocalizedMenu::kPaste, "Paste"},
    {&LocalizedMenu::kHelp, "Help"},
    {&LocalizedMenu::kSelectAll, "Select All"},
    {&LocalizedMenu::kFileClose, "Close"},
    {&LocalizedMenu::kWindow, "Window"},
    {&LocalizedMenu::kMinimize, "Minimize"},
    {&LocalizedMenu::kZoom, "Zoom"},
    {&LocalizedMenu::kBringAllToFront, "Bring All to Front"},
    {&LocalizedMenu::kLang, "en"},
    {&LocalizedMenu::kView, "View"},
    {&LocalizedMenu::kBigger, "Bigger"},
    {&LocalizedMenu::kSmaller, "Smaller"},
    {&LocalizedMenu::kSaveAsMenu, "Save As\xE2\x80\xA6"},
    {&LocalizedMenu::kSaveMenu, "Save\xE2\x80\xA6"},
    {&LocalizedMenu::kNew, "New"},
    {&LocalizedMenu::kSave, "Save"},
    {&LocalizedMenu::kSaveAS, "Save AS"},
    {&LocalizedMenu::kOpenMenu, "Open\xE2\x80\xA6"},
    {&LocalizedMenu::kFindBarMenu, "Find Bar"},
    {&LocalizedMenu::kFindMenu, "Find..."},
    {&LocalizedMenu::kTools, "Tools"},
    {&LocalizedMenu::kDeleteSpecial, "Delete Special"},
    {&LocalizedMenu::kSeparate, "Separate"},
    {&LocalizedMenu::kMenuRegister, "Register..."},
    {&LocalizedMenu::kGroup, "Window Group"},
    {&LocalizedMenu::kFileSaved, "File Saved"},
    {&LocalizedMenu::kChange_Log, "Change Log"},
    {&LocalizedInputMenu::k00A0, "U+00A0  No-Break Space"},
    {&LocalizedInputMenu::k2002, "U+2002  EN Space"},
    {&LocalizedInputMenu::k2003, "U+2003  EM Space"},
    {&LocalizedInputMenu::k2004, "U+2004  Three-Per-EM Space"},
    {&LocalizedInputMenu::k2005, "U+2005  Four-Per-EM Space"},
    {&LocalizedInputMenu::k2006, "U+2006  Six-Per-EM Space"},
    {&LocalizedInputMenu::k2007, "U+2007  Figure Space"},
    {&LocalizedInputMenu::k2008, "U+2008  Punctuation Space"},
    {&LocalizedInputMenu::k2009, "U+2009  Thin Space"},
    {&LocalizedInputMenu::k200A, "U+200A  Hair Space"},
    {&LocalizedInputMenu::k200B, "U+200B  Zero Width Space"},
    {&LocalizedInputMenu::k00AD, "U+00AD  Soft Hyphen"},
    {&LocalizedInputMenu::k2011, "U+2011  Non-Breaking Hyphen"},
    {&LocalizedInputMenu::k2013, "U+2013  EN Dash"},
    {&LocalizedInputMenu::k2014, "U+2014  EM Dash"},
    {&LocalizedInputMenu::k2015, "U+2015  Horizontal Bar"},
    {&LocalizedInputMenu::k2500, "U+2500  Box Drawings Light Horizontal"},
};

// The first 32 entries of kTexts are the LocalizedMenu constants and the rest are input texts. A
// new menu constant must go before the input entries, and this number must be raised.
constexpr int kMenuConstants = 32;

} // namespace

TEST(LocalizedMenu, EnglishTextsAreExact) {
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    // 32 menu entries plus 17 input entries give 49, so an entry added without updating the counts
    // fails here first.
    ASSERT_EQ(std::size(kTexts), std::size_t(kMenuConstants + 17));
    for (const Text& t : kTexts) {
        EXPECT_EQ(t.fn(QString()).toUtf8(), QByteArray(t.english));
        EXPECT_EQ(t.fn(QStringLiteral("en")).toUtf8(), QByteArray(t.english));
    }
    EXPECT_EQ(LocalizedMenu::kLang(), QStringLiteral("en"));
    EXPECT_FALSE(Localization::isJapanese());
}

TEST(LocalizedMenu, JapaneseTextForEveryConstant) {
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    for (const Text& t : kTexts) {
        const QString japanese = t.fn(QString());
        EXPECT_FALSE(japanese.isEmpty()) << t.english;
        // The Japanese text must differ from the English one byte for byte. That holds for kLang
        // too: "ja" against "en".
        EXPECT_NE(japanese.toUtf8(), QByteArray(t.english)) << t.english;
        // Ellipses keep their form: "…" stays one character, "..." three full stops.
        const QByteArray english(t.english);
        EXPECT_EQ(japanese.endsWith(u'\u2026'), english.endsWith("\xE2\x80\xA6")) << t.english;
        EXPECT_EQ(japanese.endsWith(QLatin1String("...")), english.endsWith("...")) << t.english;
    }
    EXPECT_EQ(LocalizedMenu::kLang(), QStringLiteral("ja"));
    EXPECT_TRUE(Localization::isJapanese());
    EXPECT_EQ(LocalizedMenu::kSaveMenu(), QStringLiteral("保存…"));
    // Asking for English by name still gives the English text.
    EXPECT_EQ(LocalizedMenu::kFile(QStringLiteral("en")), QStringLiteral("File"));
}

TEST(LocalizedMenu, InputTextsNameTheirCharacterInBothLanguages) {
    // Each input text must keep its "U+XXXX  " prefix in both languages, so a translation may
    // rename the character but not the prefix.
    for (const char* lang : {"en", "ja"}) {
        Localization::setInterfaceLanguage(QString::fromLatin1(lang));
        for (int i = kMenuConstants; i < int(std::size(kTexts)); ++i) {
            const QString text = kTexts[i].fn(QString());
            // Skips "U+" in the English text and takes the four hex digits. Example: "U+00A0
            // No-Break Space" gives "00A0", which parses to 0xA0.
            const QString hex = QString::fromLatin1(kTexts[i].english + 2, 4);
            EXPECT_TRUE(text.startsWith(QStringLiteral("U+") + hex + QStringLiteral("  ")))
                << lang << " " << qPrintable(hex);
            // InputMenu::characterOf must turn the menu text back into exactly the one character
            // its prefix names.
            const QString c = InputMenu::characterOf(text);
            // ASSERT keeps at(0) below from being read on an empty result.
            ASSERT_EQ(c.size(), 1) << lang << " " << qPrintable(hex);
            EXPECT_EQ(c.at(0).unicode(), hex.toUShort(nullptr, 16)) << lang << " " << qPrintable(hex);
        }
    }
}

// false gives the text ending in an ellipsis and true gives the bare word, in both languages.
TEST(LocalizedMenu, SaveTextSaysWhetherTheDocumentHasAFile) {
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    EXPECT_EQ(LocalizedMenu::fileSaveText(false), QStringLiteral("Save\u2026"));
    EXPECT_EQ(LocalizedMenu::fileSaveText(true), QStringLiteral("Save"));
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    EXPECT_EQ(LocalizedMenu::fileSaveText(false), QStringLiteral("保存…"));
    EXPECT_EQ(LocalizedMenu::fileSaveText(true), QStringLiteral("保存"));
}
