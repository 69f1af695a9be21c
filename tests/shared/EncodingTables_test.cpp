// The encoding and line-break code tables: names, codes and the items of the pop-ups.
#include "shared/EncodingTables.h"

#include "TestSupport.h"
#include "shared/Localization.h"
#include "shared/Localized.h"

#include <gtest/gtest.h>

namespace {

using EncodingSetting::encodingFromStored;
using EncodingSetting::MenuItem;
using EncodingSetting::storedEncoding;

// Each row pairs a stored number with its expected English name. Numbers with no entry of their
// own (8 to 10, 15, 16, 20, 100, 105, -2) and -1 expect an empty name, while 101 to 104 expect
// file extensions. Note that 11 ("Shift JIS") and 19 ("Shift_JIS") are distinct entries with
// distinct spellings.
const std::pair<qint64, const char*> kDisplayNames[] = {
    {-1, ""},          {0, "Auto"},    {1, "UTF-8"},      {2, "UTF-16"},      {3, "UTF-16LE"},
    {4, "UTF-16BE"},   {5, "ASCII"},   {6, "CP932"},      {7, "MacJapanese"}, {8, ""},
    {9, ""},           {10, ""},       {11, "Shift JIS"}, {12, "EUC-JP"},     {13, "ISO-2022-JP"},
    {14, "UTF-32"},    {15, ""},       {16, ""},          {17, "UTF-32LE"},   {18, "UTF-32BE"},
    {19, "Shift_JIS"}, {20, ""},       {100, ""},         {101, ".doc"},      {102, ".docx"},
    {103, ".rtf"},     {104, ".rtfd"}, {105, ""},         {-2, ""},
};

// Each row goes number, then encodingFromStored, then EncodingIDToName. This tests the conversion
// of numbers that match no enumerator (such as 8 or -2) as well as the name lookup, and the id
// streamed after the check tells which row failed.
TEST(EncodingSetting, DisplayNames) {
    // The name of Auto follows the interface language, so English must be set first or the "Auto"
    // row would expect the wrong word.
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    for (const auto& [id, name] : kDisplayNames)
        EXPECT_EQ(EncodingSetting::EncodingIDToName(encodingFromStored(id)), QString::fromUtf8(name)) << id;
}

TEST(EncodingSetting, NamesToCodes) {
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    // Letter case is ignored and some alias spellings are accepted (Utf8, utf16, us-ascii,
    // x-mac-japanese, ShiftJIS). Surrounding whitespace is not trimmed, extension names and
    // unknown encodings are not accepted, and a value carrying a ";number" suffix is rejected;
    // each of these gives -1. "Shift JIS" and "ShiftJIS" give 11, while every casing of
    // "Shift_JIS" gives 19.
    const std::pair<QString, qint64> cases[] = {
        {QStringLiteral("CAN\u2018T BE GUESSED"), -1},
        {QStringLiteral("can\u2018t be guessed"), -1},
        {QStringLiteral("CAN'T BE GUESSED"), -1},
        {QStringLiteral("Auto"), 0},
        {QStringLiteral("auto"), 0},
        {QStringLiteral("UTF-8"), 1},
        {QStringLiteral("utf-8"), 1},
        {QStringLiteral("Utf8"), 1},
        {QStringLiteral("UTF-16"), 2},
        {QStringLiteral("utf16"), 2},
        {QStringLiteral("UTF-16le"), 3},
        {QStringLiteral("UTF-16BE"), 4},
        {QStringLiteral("ASCII"), 5},
        {QStringLiteral("us-ascii"), 5},
        {QStringLiteral("cp932"), 6},
        {QStringLiteral("MACJAPANESE"), 7},
        {QStringLiteral("x-mac-japanese"), 7},
        {QStringLiteral("Shift JIS"), 11},
        {QStringLiteral("ShiftJIS"), 11},
        {QStringLiteral("euc-jp"), 12},
        {QStringLiteral("ISO-2022-JP"), 13},
        {QStringLiteral("UTF-32"), 14},
        {QStringLiteral("utf32"), 14},
        {QStringLiteral("UTF-32LE"), 17},
        {QStringLiteral("UTF-32be"), 18},
        {QStringLiteral("Shift_JIS"), 19},
        {QStringLiteral("SHIFT_JIS"), 19},
        {QStringLiteral("shift_jis"), 19},
        {QStringLiteral("UTF-8\n"), -1},
        {QStringLiteral(" UTF-8"), -1},
        {QString(), -1},
        {QStringLiteral(".doc"), -1},
        {QStringLiteral(".docx"), -1},
        {QStringLiteral(".rtf"), -1},
        {QStringLiteral(".rtfd"), -1},
        {QStringLiteral("UTF-7"), -1},
        {QStringLiteral("utf-16;256"), -1},
    };
    // The result is turned back into its stored number, so a failure prints a plain number next to
    // the name.
    for (const auto& [name, id] : cases)
        EXPECT_EQ(storedEncoding(EncodingSetting::EncodingNameToEncodingID(name)), id) << name.toStdString();

    // The name parts the save writes into the attribute give the codes 1 to 7.
    const char* attributeNames[] = {"utf-8",    "utf-16", "utf-16le",      "utf-16be",
                                    "us-ascii", "cp932",  "x-mac-japanese"};
    // The list order sets the code: index 0 ("utf-8") must give 1, and index 6 ("x-mac-japanese")
    // must give 7.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(
            storedEncoding(EncodingSetting::EncodingNameToEncodingID(QString::fromLatin1(attributeNames[i]))),
            i + 1);
}

TEST(EncodingSetting, DisplayNamesGiveTheirCodesBack) {
    // Both languages are covered so that the Japanese name of Auto round-trips as well as the
    // English one.
    for (const char* lang : {"en", "ja"}) {
        Localization::setInterfaceLanguage(QString::fromLatin1(lang));
        // These are the codes whose display name is a real encoding. Each name must parse back to
        // exactly its own code, which keeps 11 and 19 apart.
        for (const qint64 id : {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 17, 18, 19})
            EXPECT_EQ(storedEncoding(EncodingSetting::EncodingNameToEncodingID(
                          EncodingSetting::EncodingIDToName(encodingFromStored(id)))),
                      id)
                << lang << " " << id;
        // The empty name of -1 and the extension names of 101 to 104 must not parse back to their
        // codes; each gives -1.
        for (const qint64 id : {-1, 101, 102, 103, 104})
            EXPECT_EQ(storedEncoding(EncodingSetting::EncodingNameToEncodingID(
                          EncodingSetting::EncodingIDToName(encodingFromStored(id)))),
                      -1)
                << id;
    }
}

TEST(EncodingSetting, AutoFollowsTheInterfaceLanguage) {
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    // Read after the switch to Japanese, so it must already return the Japanese text.
    const QString japanese = Localized::kEncodingAuto();
    EXPECT_EQ(japanese, QStringLiteral("自動"));
    EXPECT_EQ(EncodingSetting::EncodingIDToName(EncodingID::Auto), japanese);
    EXPECT_EQ(EncodingSetting::EncodingNameToEncodingID(japanese), EncodingID::Auto);
    // Under Japanese the English word no longer parses. The lookup accepts only the current
    // language's word for Auto.
    EXPECT_EQ(EncodingSetting::EncodingNameToEncodingID(QStringLiteral("Auto")), EncodingID::NotDetermined);
    EXPECT_EQ(EncodingSetting::OpenEncodingMenu().first().title, japanese);
    EXPECT_EQ(EncodingSetting::LineBreakMenu().last(), QStringLiteral("置換しない"));
}

// Builds a non-separator item: the flag is false and the stored number is converted to its
// encoding ID.
MenuItem item(const char* title, qint64 id) {
    return MenuItem{QString::fromUtf8(title), false, encodingFromStored(id)};
}
// A separator has an empty title, the flag set, and Auto as its encoding. This is why
// index-to-code lookups below give Auto (0) at separator positions.
const MenuItem kSeparator{QString(), true, EncodingID::Auto};

TEST(EncodingSetting, PopupItems) {
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    // The open menu has no UTF-16 (2) item, while the save menu does. The open menu has 10 items
    // and the save menu has 11.
    const QList<MenuItem> open = {
        item("Auto", 0), kSeparator,       item("UTF-8", 1), item("UTF-16LE", 3), item("UTF-16BE", 4),
        kSeparator,      item("ASCII", 5), kSeparator,       item("CP932", 6),    item("MacJapanese", 7)};
    const QList<MenuItem> save = {
        item("Auto", 0),       kSeparator, item("UTF-8", 1), item("UTF-16", 2), item("UTF-16LE", 3),
        item("UTF-16BE", 4),   kSeparator, item("ASCII", 5), kSeparator,        item("CP932", 6),
        item("MacJapanese", 7)};
    EXPECT_EQ(EncodingSetting::OpenEncodingMenu(), open);
    EXPECT_EQ(EncodingSetting::SaveEncodingMenu(), save);
    EXPECT_EQ(EncodingSetting::LineBreakMenu(),
              QStringList({"LF", "CRLF", "CR", QStringLiteral("Don\u2019t Replace")}));

    // Index to code: the item's code, 0 for separators and for indexes outside the list.
    for (qint64 index = -2; index < 13; ++index) {
        // Indexes run from -2 to 12, covering negatives and positions past the end of both lists.
        const bool inOpen = index >= 0 && index < open.size();
        const bool inSave = index >= 0 && index < save.size();
        EXPECT_EQ(EncodingSetting::OpenPopupMenuID2EncodingID(index),
                  inOpen ? open[index].encodingID : EncodingID::Auto)
            << index;
        EXPECT_EQ(EncodingSetting::SavePopupMenuID2EncodingID(index),
                  inSave ? save[index].encodingID : EncodingID::Auto)
            << index;
    }
}

TEST(EncodingSetting, CodesToPopupIndexes) {
    // Each pair is (code, popup index). For example, ASCII (5) sits at open index 6 because UTF-16
    // is absent there, but at save index 7. Both indexes count the separators before it.
    const std::pair<qint64, qint64> openCases[] = {{1, 2}, {3, 3}, {4, 4}, {5, 6}, {6, 8}, {7, 9}};
    const std::pair<qint64, qint64> saveCases[] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 7}, {6, 9}, {7, 10}};
    // Every number from -2 to 105 is tried. Any code missing from the tables, Auto (0) included,
    // expects index 0, the Auto item.
    for (qint64 id = -2; id <= 105; ++id) {
        qint64 openIndex = 0, saveIndex = 0;
        for (const auto& [code, index] : openCases)
            if (code == id) openIndex = index;
        for (const auto& [code, index] : saveCases)
            if (code == id) saveIndex = index;
        EXPECT_EQ(EncodingSetting::OpenEncodingID2PopupMenuID(encodingFromStored(id)), openIndex) << id;
        EXPECT_EQ(EncodingSetting::SaveEncodingID2PopupMenuID(encodingFromStored(id)), saveIndex) << id;
    }
}

TEST(EncodingSetting, ChoicesStartEmpty) {
    // A default-constructed SaveChoices must hold Auto, LF and no extended attribute.
    const EncodingSetting::SaveChoices choices;
    EXPECT_EQ(choices.encodingID, EncodingID::Auto);
    EXPECT_EQ(choices.lineBreaksID, LineBreakID::LF);
    EXPECT_FALSE(choices.addEA);
}

TEST(EncodingSetting, IdConstants) {
    // The numbers are those the preferences store: a stored choice must keep its meaning.
    const std::pair<EncodingID, qint64> encodings[] = {
        {EncodingID::NotDetermined, -1}, {EncodingID::Auto, 0},     {EncodingID::UTF8, 1},
        {EncodingID::UTF16, 2},          {EncodingID::UTF16LE, 3},  {EncodingID::UTF16BE, 4},
        {EncodingID::ASCII, 5},          {EncodingID::CP932, 6},    {EncodingID::MacJapanese, 7},
        {EncodingID::ShiftJIS, 11},      {EncodingID::EUCJP, 12},   {EncodingID::ISO2022JP, 13},
        {EncodingID::UTF32, 14},         {EncodingID::UTF32LE, 17}, {EncodingID::UTF32BE, 18},
        {EncodingID::Shift_JIS, 19},     {EncodingID::Doc, 101},    {EncodingID::Docx, 102},
        {EncodingID::Rtf, 103},          {EncodingID::Rtfd, 104},
    };
    // Both directions are checked, so the enum and the stored numbers map one to one.
    for (const auto& [encoding, value] : encodings) {
        EXPECT_EQ(storedEncoding(encoding), value);
        EXPECT_EQ(encodingFromStored(value), encoding);
    }
    const std::pair<LineBreakID, qint64> cases[] = {
        {LineBreakID::NotDetermined, -1}, {LineBreakID::LF, 0}, {LineBreakID::CRLF, 1}, {LineBreakID::CR, 2},
        {LineBreakID::Keep, 3},
    };
    // LineBreakID is compared through a plain cast, so its underlying values themselves are the
    // stored numbers.
    for (const auto& [form, value] : cases)
        EXPECT_EQ(qint64(form), value);
}

} // namespace
