// The code tables of encodings and line breaks, and the encoding pop-ups' items.
#include "shared/EncodingTables.h"

#include "shared/Localized.h"

#include <array>
#include <optional>

namespace EncodingSetting {

namespace {

// One row of the name table: the code, the name shown for it, and up to two names that read back
// as it. Rows whose accepted names are both nullptr, as for the four document types, can be shown
// but are never matched by a name.
struct NamedCode {
    EncodingID id;
    const char* displayName;
    std::array<const char*, 2> acceptedNames; // the names that give this code; nullptr when fewer
};

// Codes 1 to 19 in the order their names are matched; Auto and NotDetermined are handled apart.
constexpr NamedCode kNamedCodes[] = {
    {EncodingID::UTF8, "UTF-8", {"UTF-8", "UTF8"}},
    {EncodingID::UTF16, "UTF-16", {"UTF-16", "UTF16"}},
    {EncodingID::UTF16LE, "UTF-16LE", {"UTF-16LE", nullptr}},
    {EncodingID::UTF16BE, "UTF-16BE", {"UTF-16BE", nullptr}},
    {EncodingID::ASCII, "ASCII", {"ASCII", "US-ASCII"}},
    {EncodingID::CP932, "CP932", {"CP932", nullptr}},
    {EncodingID::MacJapanese, "MacJapanese", {"MacJapanese", "X-MAC-JAPANESE"}},
    {EncodingID::ShiftJIS, "Shift JIS", {"Shift JIS", "ShiftJIS"}},
    {EncodingID::EUCJP, "EUC-JP", {"EUC-JP", nullptr}},
    {EncodingID::ISO2022JP, "ISO-2022-JP", {"ISO-2022-JP", nullptr}},
    {EncodingID::UTF32, "UTF-32", {"UTF-32", "UTF32"}},
    {EncodingID::UTF32LE, "UTF-32LE", {"UTF-32LE", nullptr}},
    {EncodingID::UTF32BE, "UTF-32BE", {"UTF-32BE", nullptr}},
    {EncodingID::Shift_JIS, "Shift_JIS", {"SHIFT_JIS", nullptr}},
    {EncodingID::Doc, ".doc", {nullptr, nullptr}},
    {EncodingID::Docx, ".docx", {nullptr, nullptr}},
    {EncodingID::Rtf, ".rtf", {nullptr, nullptr}},
    {EncodingID::Rtfd, ".rtfd", {nullptr, nullptr}},
};

// The encodings of the pop-ups in item order; kSeparator marks a separator, which no code matches.
using Item = std::optional<EncodingID>;
// A null entry is a separator; since no EncodingID compares equal to std::nullopt, indexOf never
// lands on one.
constexpr Item kSeparator = std::nullopt;
// Open menu, indices 0 to 9: UTF16 is absent, so its index lookup gives 0, the Auto item, and
// CP932 sits at index 8.
constexpr Item kOpenMenuCodes[] = {
    EncodingID::Auto, kSeparator,        EncodingID::UTF8, EncodingID::UTF16LE, EncodingID::UTF16BE,
    kSeparator,       EncodingID::ASCII, kSeparator,       EncodingID::CP932,   EncodingID::MacJapanese};
// Save menu, indices 0 to 10: the same items plus UTF16 at index 3, which shifts CP932 to index 9.
constexpr Item kSaveMenuCodes[] = {
    EncodingID::Auto,       kSeparator, EncodingID::UTF8,  EncodingID::UTF16, EncodingID::UTF16LE,
    EncodingID::UTF16BE,    kSeparator, EncodingID::ASCII, kSeparator,        EncodingID::CP932,
    EncodingID::MacJapanese};

// Builds the items in table order; a separator gets an empty title and Auto, the shape MenuItem
// documents, and each other item takes its title from EncodingIDToName.
template <std::size_t N> QList<MenuItem> menuOf(const Item (&codes)[N]) {
    QList<MenuItem> items;
    for (const Item& code : codes) {
        if (!code)
            items.append(MenuItem{QString(), true, EncodingID::Auto});
        else
            items.append(MenuItem{EncodingIDToName(*code), false, *code});
    }
    return items;
}

template <std::size_t N> EncodingID codeAt(const Item (&codes)[N], qint64 index) {
    // A bad range and a separator both fall back to Auto: in the open menu, index 1 (a separator)
    // and index 10 (past the ten items) both give Auto.
    if (index < 0 || index >= qint64(N) || !codes[index]) return EncodingID::Auto;
    return *codes[index];
}

template <std::size_t N> qint64 indexOf(const Item (&codes)[N], EncodingID id) {
    for (std::size_t i = 0; i < N; ++i) {
        if (codes[i] == id) return qint64(i);
    }
    return 0;
}

} // namespace

QList<MenuItem> OpenEncodingMenu() {
    return menuOf(kOpenMenuCodes);
}

QList<MenuItem> SaveEncodingMenu() {
    return menuOf(kSaveMenuCodes);
}

QStringList LineBreakMenu() {
    // The order is what ties an item index to a LineBreakID; only the last text is localized.
    return {QStringLiteral("LF"), QStringLiteral("CRLF"), QStringLiteral("CR"), Localized::kKeep()};
}

QString EncodingIDToName(EncodingID id) {
    // Auto has no row in kNamedCodes, so it is handled first; NotDetermined and any stored number
    // without a row fall through to the empty string.
    if (id == EncodingID::Auto) return Localized::kEncodingAuto();
    for (const NamedCode& named : kNamedCodes) {
        if (named.id == id) return QString::fromLatin1(named.displayName);
    }
    return QString();
}

EncodingID EncodingNameToEncodingID(const QString& name) {
    // Every comparison below is case-insensitive, so "shift_jis" reaches Shift_JIS (19) while
    // "Shift JIS", with a space, reaches ShiftJIS (11).
    const QString upper = name.toUpper();
    const auto same = [&upper](const QString& other) {
        return upper.compare(other, Qt::CaseInsensitive) == 0;
    };
    if (same(QStringLiteral("CAN\u2018T BE GUESSED"))) return EncodingID::NotDetermined;
    if (same(Localized::kEncodingAuto())) return EncodingID::Auto;
    // The first row with a matching accepted name wins; nullptr entries are skipped.
    for (const NamedCode& named : kNamedCodes) {
        for (const char* accepted : named.acceptedNames) {
            if (accepted && same(QString::fromLatin1(accepted))) return named.id;
        }
    }
    return EncodingID::NotDetermined;
}

EncodingID OpenPopupMenuID2EncodingID(qint64 index) {
    return codeAt(kOpenMenuCodes, index);
}

qint64 OpenEncodingID2PopupMenuID(EncodingID id) {
    return indexOf(kOpenMenuCodes, id);
}

EncodingID SavePopupMenuID2EncodingID(qint64 index) {
    return codeAt(kSaveMenuCodes, index);
}

qint64 SaveEncodingID2PopupMenuID(EncodingID id) {
    return indexOf(kSaveMenuCodes, id);
}

} // namespace EncodingSetting
