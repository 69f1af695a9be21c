// The preference globals and their storage in an INI file, one key per value, in a fixed order.
//
// The INI file holds every value as text, so reading converts explicitly and ignores a value that
// does not convert. Within one process QSettings hands back the typed values it wrote, so every
// conversion takes both shapes.
#include "shared/forPlefs.h"

#include "shared/AliveTheme.h"
#include "shared/EncodingTables.h"
#include "shared/OpenRecent.h"
#include "shared/PrefsValues.h"
#include "shared/ResourcesFolder.h"
#include "shared/UnreadableFile.h"
#include "shared/forCodePoint.h"
#include "text/TabStops.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace forPlefs {

qint64 thisPrefsVer = 0;
QString pCharClassWhitespacesA;
QString pCharClassWhitespacesB;
QString pCharClassFullWidthLeftBrackets;
QString pCharClassFullWidthRightBrackets;
QString pCharClassFullWidthChars;

qint64 pStockPanelY = 820, pStockPanelX = 500, pStockPanelWidth = 320, pStockPanelHeight = 300;
qint64 pThemeManageSheetWidth = 270;
qint64 pThemeManageSheetHeight = 250;
qint64 pFormatManageSheetWidth = 270;
qint64 pFormatManageSheetHeight = 250;
qint64 pFormatSheetWidth = 0;
qint64 pFormatSheetHeight = 0;
qint64 pFormattingPopupID = 0;
bool pOpenReplaceAllWithLF = true;
bool pOpenConposite = true;
qint64 pOpenEncodingID = 0;
qint64 pSaveLineBreaksID = 0;
bool pSaveLineBreaksCP932CRLF = true;
bool pSaveForciblyAddTXT = true;
bool pSaveAttachEA = true;
qint64 pSaveEncodingID = 0;
bool pSaveLineBreaksMacJPCR = true;
qint64 pWinY = 530, pWinX = 500, pWinWidth = 655, pWinHeight = 400;
bool pDocumentRunSelectOnly = false;
qint64 pThemePanelY = 400, pThemePanelX = 500, pThemePanelWidth = 290, pThemePanelHeight = 590;

QString pRecentThemeID;
QString pRecentParentThemeID;
Color pEditTextColor;
Color pEditBackColor;
QString pEditFontName;
double pEditFontSize = 0.0;
double pEditLineSpacing = 0.0;
Color pEditInvisiblesColor;
bool pEditShowInvisibles = false;
qint64 pEditInvisiblesFontID = 0;
Color pEditSelectColor;
bool pEditSelectColorUseSystem = false;
qint64 pEditTabWidthBase = 0;
qint64 pEditTabWidthCount = 0;
Color pEditTabLinesColor;
bool pEditShowTabLines = false;
Color pEditInsertionPointColor;

AliasString pRecentUseFileAlias;

qint64 pFindWinY = 780, pFindWinX = 100, pFindWinWidth = 600, pFindWinHeight = 250;
double pFindFontSize = 14.0;
bool pFindUseRegEx = false;
bool pFindIgnoreCase = false;
bool pFindWrapAround = true;
bool pFindOnlySelection = false;
QString pFindStr;
QString pFindReplaceStr;
qint64 pCheckupPanelY = 170, pCheckupPanelX = 140, pCheckupPanelWidth = 330, pCheckupPanelHeight = 570;
bool pCheckupCompositeOnUpdate = true;
qint64 pCheckupSplitterPos = 310;
qint64 pCodepointPanelY = 1390, pCodepointPanelX = 500, pCodepointPanelWidth = 300,
       pCodepointPanelHeight = 220;
qint64 pFormatPanelY = 470, pFormatPanelX = 500, pFormatPanelWidth = 300, pFormatPanelHeight = 450;
bool pNewDocPrioritizeReadingSpeed = false;
bool pNewDocLineWrapText = true;
qint64 pMarginLR = 4;
qint64 pMarginTB = 13;

namespace {

using namespace PrefsValues;

constexpr qint64 kPrefsVer = 6;

using FrameGlobals = std::array<qint64*, 4>; // y, x, width, height
using Frame = std::array<qint64, 4>;
using Global = std::variant<qint64*, double*, bool*, QString*, Color*, FrameGlobals>;
using Value = std::variant<qint64, double, bool, QString, Color, Frame>;

struct Entry {
    const char16_t* key;
    Global global;
    // For a code from a table: whether a number is one of its codes. A number outside the table is
    // as malformed as a word, since every use of the key would fail on it.
    bool (*inTable)(qint64) = nullptr;
};

// Every code of the encoding table is a stored choice, also those without an item in a pop-up:
// opening and saving decide what each one does (UTF-16 is read little-endian and written behind a
// mark; a code without a reader or writer is refused with its message).
bool isEncodingCode(qint64 id) {
    const EncodingID encoding = EncodingSetting::encodingFromStored(id);
    return encoding == EncodingID::NotDetermined || !EncodingSetting::EncodingIDToName(encoding).isEmpty();
}

bool isLineBreak(qint64 id) {
    return id >= qint64(LineBreakID::NotDetermined) && id <= qint64(LineBreakID::Keep);
}

bool isTabWidthUnit(qint64 unit) {
    return unit == TabStops::HalfEm || unit == TabStops::FullEm || unit == TabStops::Space;
}

// Rows written before the editor snapshot, in their order.
const Entry kLeading[] = {
    {u"StockPanelSetting", FrameGlobals{&pStockPanelY, &pStockPanelX, &pStockPanelWidth, &pStockPanelHeight}},
    {u"ThemeManageSheetWidth", &pThemeManageSheetWidth},
    {u"ThemeManageSheetHeight", &pThemeManageSheetHeight},
    {u"FormatManageSheetWidth", &pFormatManageSheetWidth},
    {u"FormatManageSheetHeight", &pFormatManageSheetHeight},
    {u"FormatSheetWidth", &pFormatSheetWidth},
    {u"FormatSheetHeight", &pFormatSheetHeight},
    {u"FormattingPopupID", &pFormattingPopupID},
    {u"OpenReplaceAllWithLF", &pOpenReplaceAllWithLF},
    {u"OpenConposite", &pOpenConposite},
    {u"OpenEncodingID", &pOpenEncodingID, isEncodingCode},
    {u"SaveLineBreaksID", &pSaveLineBreaksID, isLineBreak},
    {u"SaveLineBreaksCP932CRLF", &pSaveLineBreaksCP932CRLF},
    {u"SaveForciblyAddTXT", &pSaveForciblyAddTXT},
    {u"SaveAttachEA", &pSaveAttachEA},
    {u"SaveEncodingID", &pSaveEncodingID, isEncodingCode},
    {u"SaveLineBreaksMacJPCR", &pSaveLineBreaksMacJPCR},
    // The first letter is U+FF57 FULLWIDTH LATIN SMALL LETTER W.
    {u"\uFF57indowSetting", FrameGlobals{&pWinY, &pWinX, &pWinWidth, &pWinHeight}},
    {u"DocumentRunSelectOnly", &pDocumentRunSelectOnly},
    {u"ThemePanelSetting", FrameGlobals{&pThemePanelY, &pThemePanelX, &pThemePanelWidth, &pThemePanelHeight}},
};

// The editor snapshot: read into the pEdit globals, written from a theme's fields.
using ThemeRef = const Theme::ThemeClass&;
struct SnapshotEntry {
    Entry entry;
    Value (*field)(ThemeRef);
};

const SnapshotEntry kSnapshot[] = {
    {{u"RecentThemeID", &pRecentThemeID}, [](ThemeRef t) -> Value { return t.ID; }},
    {{u"RecentParentThemeID", &pRecentParentThemeID}, [](ThemeRef t) -> Value { return t.ParentThemeID; }},
    {{u"EditTextColor", &pEditTextColor}, [](ThemeRef t) -> Value { return t.TextColor; }},
    {{u"EditBackColor", &pEditBackColor}, [](ThemeRef t) -> Value { return t.BackColor; }},
    {{u"EditFontName", &pEditFontName}, [](ThemeRef t) -> Value { return t.FontName; }},
    {{u"EditFontSize", &pEditFontSize}, [](ThemeRef t) -> Value { return t.FontSize; }},
    {{u"EditLineSpacing", &pEditLineSpacing}, [](ThemeRef t) -> Value { return double(t.LineSpacing); }},
    {{u"EditInvisiblesColor", &pEditInvisiblesColor}, [](ThemeRef t) -> Value { return t.InvisiblesColor; }},
    {{u"EditShowInvisibles", &pEditShowInvisibles}, [](ThemeRef t) -> Value { return t.ShowInvisibles; }},
    {{u"InvisiblesFontID", &pEditInvisiblesFontID}, [](ThemeRef t) -> Value { return t.InvisiblesFontID; }},
    {{u"EditSelectedTextBackgraundColor", &pEditSelectColor},
     [](ThemeRef t) -> Value { return t.SelectColor; }},
    {{u"pEditSelectColorUseSystem", &pEditSelectColorUseSystem},
     [](ThemeRef t) -> Value { return t.SelectColorUseSystem; }},
    {{u"TabWidthBase", &pEditTabWidthBase, isTabWidthUnit},
     [](ThemeRef t) -> Value { return t.TabWidthBase; }},
    {{u"TabWidthCount", &pEditTabWidthCount}, [](ThemeRef t) -> Value { return t.TabWidthCount; }},
    {{u"EditTabLinesColor", &pEditTabLinesColor}, [](ThemeRef t) -> Value { return t.TabLinesColor; }},
    {{u"EditShowTabLines", &pEditShowTabLines}, [](ThemeRef t) -> Value { return t.ShowTabLines; }},
    {{u"EditInsertionPointColor", &pEditInsertionPointColor},
     [](ThemeRef t) -> Value { return t.InsertionPointColor; }},
};

const char16_t kRecentUseFileKey[] = u"RecentUseFile";
const char16_t kOpenRecentKey[] = u"openRecent";

// Rows written after the Open Recent list, in their order.
const Entry kTrailing[] = {
    {u"find:WindowSetting", FrameGlobals{&pFindWinY, &pFindWinX, &pFindWinWidth, &pFindWinHeight}},
    {u"findFontSize", &pFindFontSize},
    {u"find:UseRegEx", &pFindUseRegEx},
    {u"find:IgnoreCase", &pFindIgnoreCase},
    {u"find:WrapAround", &pFindWrapAround},
    {u"find:OnlySelection", &pFindOnlySelection},
    {u"find:FindText", &pFindStr},
    {u"find:ReplaceText", &pFindReplaceStr},
    {u"CheckupSetting",
     FrameGlobals{&pCheckupPanelY, &pCheckupPanelX, &pCheckupPanelWidth, &pCheckupPanelHeight}},
    {u"checkup:CompositeOnUpdate", &pCheckupCompositeOnUpdate},
    {u"Checkup:SplitterPos", &pCheckupSplitterPos},
    {u"CodepointPanelSetting",
     FrameGlobals{&pCodepointPanelY, &pCodepointPanelX, &pCodepointPanelWidth, &pCodepointPanelHeight}},
    {u"FormatPanelSetting",
     FrameGlobals{&pFormatPanelY, &pFormatPanelX, &pFormatPanelWidth, &pFormatPanelHeight}},
    {u"PrioritizeReadingSpeed", &pNewDocPrioritizeReadingSpeed},
    {u"LineWrapText", &pNewDocLineWrapText},
    {u"MarginLR", &pMarginLR},
    {u"MarginTB", &pMarginTB},
};

template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

QString keyText(const char16_t* key) {
    return QString::fromUtf16(key);
}

QString toBase64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64Encoding));
}

QVariant storedForm(const Value& value) {
    return std::visit(
        Overloaded{
            [](qint64 n) { return QVariant(qlonglong(n)); },
            [](double d) { return QVariant(d); },
            [](bool b) { return QVariant(b); },
            [](const QString& s) { return QVariant(forCodePoint::withLoneSurrogatesReplaced(s)); },
            [](Color c) { return QVariant(forNSColor::ColorToString(c)); },
            [](const Frame& f) {
                return QVariant(
                    QVariantList{qlonglong(f[0]), qlonglong(f[1]), qlonglong(f[2]), qlonglong(f[3])});
            },
        },
        value);
}

Value currentValue(const Global& global) {
    return std::visit(Overloaded{
                          [](const FrameGlobals& g) -> Value {
                              return Frame{*g[0], *g[1], *g[2], *g[3]};
                          },
                          [](auto* g) -> Value { return *g; },
                      },
                      global);
}

void assign(const Global& global, const Value& value) {
    std::visit(Overloaded{
                   [&](const FrameGlobals& g) {
                       const Frame& f = std::get<Frame>(value);
                       for (int i = 0; i < 4; ++i)
                           *g[i] = f[i];
                   },
                   [&](auto* g) { *g = std::get<std::remove_pointer_t<decltype(g)>>(value); },
               },
               global);
}

// The stored value converted to the global's kind, or nothing when it does not convert.
std::optional<Value> parse(const Global& global, const QVariant& v) {
    const auto wrap = [](const auto& parsed) -> std::optional<Value> {
        if (!parsed) return std::nullopt;
        return Value(*parsed);
    };
    return std::visit(Overloaded{
                          [&](qint64*) { return wrap(toInteger(v)); },
                          [&](double*) { return wrap(toReal(v)); },
                          [&](bool*) { return wrap(toBoolean(v)); },
                          [&](QString*) { return wrap(toText(v)); },
                          [&](Color*) { return wrap(toColour(v)); },
                          [&](const FrameGlobals&) { return wrap(toFrame(v)); },
                      },
                      global);
}

void writeEntry(QSettings& store, const Entry& e) {
    store.setValue(keyText(e.key), storedForm(currentValue(e.global)));
}

void readEntry(const QSettings& store, const Entry& e) {
    const QString key = keyText(e.key);
    if (!store.contains(key)) return;
    const std::optional<Value> v = parse(e.global, store.value(key));
    if (!v) return;
    if (e.inTable && !e.inTable(std::get<qint64>(*v))) return;
    assign(e.global, *v);
}

template <class F> void forEachEntry(F&& f) {
    for (const Entry& e : kLeading)
        f(e);
    for (const SnapshotEntry& s : kSnapshot)
        f(s.entry);
    for (const Entry& e : kTrailing)
        f(e);
}

// The process-start value of every stored global, taken from the definitions above so that a
// reset cannot drift from them. Defined after the globals and tables: initialised after them.
const std::vector<Value> kStartValues = [] {
    std::vector<Value> values;
    forEachEntry([&](const Entry& e) { values.push_back(currentValue(e.global)); });
    return values;
}();

void writeSnapshot(QSettings& store) {
    const Theme::ThemePtr theme = AliveTheme::LastWindowThemeClass;
    if (!theme) {
        // Only the IDs are emptied; the appearance values stored earlier stay.
        store.setValue(keyText(kSnapshot[0].entry.key), QString());
        store.setValue(keyText(kSnapshot[1].entry.key), QString());
        return;
    }
    for (const SnapshotEntry& s : kSnapshot)
        store.setValue(keyText(s.entry.key), storedForm(s.field(*theme)));
}

bool fileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

void writeOpenRecent(QSettings& store) {
    // Written even when empty, so that an emptied list stays empty at the next launch.
    QStringList texts;
    for (const AliasString& alias : OpenRecent::arrOpenRecentFile)
        if (fileExists(forAliasConvert::toFolderitem(alias))) texts.append(toBase64(alias));
    store.setValue(keyText(kOpenRecentKey), texts);
}

void readOpenRecent(const QSettings& store) {
    OpenRecent::arrOpenRecentFile.clear();
    const std::optional<QVariantList> list = toList(store.value(keyText(kOpenRecentKey)));
    if (!list) return;
    for (const QVariant& item : *list) {
        const std::optional<QByteArray> alias = fromBase64(item);
        if (!alias) continue;
        const QString path = forAliasConvert::toFolderitem(*alias);
        if (!fileExists(path)) continue;
        // A fresh alias, so that a file found again after a rename is kept under its new path.
        const AliasString fresh = forAliasConvert::toAliasString(path);
        if (!fresh.isEmpty()) OpenRecent::arrOpenRecentFile.append(fresh);
    }
}

// QSettings reads the file itself, when it is made and again before it writes: a FIFO there would
// hold the program and a device would be read without end. Such a file counts as unreadable, the
// preferences keep their values, and it is set aside before the next write.
bool preferencesFileReadable(const QString& path) {
    if (!QFileInfo::exists(path) || Other::isReadableDataFile(path)) return true;
    Other::noteUnreadableFile(path);
    return false;
}

} // namespace

QString preferencesFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/quimbrel/") + Bundle::executableName() + QLatin1String(".ini");
}

void UserDefaultsRead() {
    const QString path = preferencesFilePath();
    if (!preferencesFileReadable(path)) return;
    const QSettings store(path, QSettings::IniFormat);
    if (store.status() == QSettings::AccessError) return;

    thisPrefsVer = toInteger(store.value(QStringLiteral("Prefs Ver"))).value_or(0);
    if (thisPrefsVer < kPrefsVer) return;

    forEachEntry([&](const Entry& e) { readEntry(store, e); });

    const QString useFileKey = keyText(kRecentUseFileKey);
    if (store.contains(useFileKey))
        if (const std::optional<QByteArray> alias = fromBase64(store.value(useFileKey)))
            pRecentUseFileAlias = *alias;

    readOpenRecent(store);
}

void UserDefaultsWrite() {
    const QString path = preferencesFilePath();
    preferencesFileReadable(path);
    if (Other::setAsideUnreadableFile(path) != 0) return; // never written over
    QSettings store(path, QSettings::IniFormat);
    if (!store.isWritable()) return;

    store.setValue(QStringLiteral("Prefs Ver"), qlonglong(kPrefsVer));
    for (const Entry& e : kLeading)
        writeEntry(store, e);
    writeSnapshot(store);
    store.setValue(keyText(kRecentUseFileKey), toBase64(pRecentUseFileAlias));
    writeOpenRecent(store);
    for (const Entry& e : kTrailing)
        writeEntry(store, e);
    store.sync();
}

void resetToDefaults() {
    std::size_t i = 0;
    forEachEntry([&](const Entry& e) { assign(e.global, kStartValues[i++]); });
    thisPrefsVer = 0;
    pCharClassWhitespacesA.clear();
    pCharClassWhitespacesB.clear();
    pCharClassFullWidthLeftBrackets.clear();
    pCharClassFullWidthRightBrackets.clear();
    pCharClassFullWidthChars.clear();
    pRecentUseFileAlias.clear();
}

} // namespace forPlefs
