// The checkup items, their file, the quick test and the display names.
#include "checkup/Checkup.h"

#include "checkup/CheckupRun.h"
#include "shared/Alerts.h"
#include "shared/AppSupport.h"
#include "shared/DataFile.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LongWorkLocalized.h"
#include "shared/ResourcesFolder.h"
#include "shared/XmlDocument.h"
#include "text/LongWork.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Checkup {

#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("Checkup", name, english)
#include "checkup/Checkup.def"
#undef TOVAREL_TEXT

QList<CheckupClass> ALL;

namespace {

const QString kCompatibilityKey = QStringLiteral("CJKCompatibilityIdeograph");

// The number a "ver" text starts with, as a number reader takes it (leading blanks, a sign,
// digits with a fraction, an exponent), cut toward zero; 0 when it starts with no number.
int versionNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) return 0;
    const double value = match.captured(0).trimmed().toDouble();
    if (!std::isfinite(value)) return value > 0 ? INT_MAX : INT_MIN;
    return int(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

CheckupClass itemFromElement(const XmlElement& element, bool oldFormat) {
    CheckupClass item;
    item.Name = element.attribute(QStringLiteral("name"));
    item.RegEx = element.attribute(QStringLiteral("regex"));
    item.Default = element.attribute(QStringLiteral("default"));
    item.Use = element.attribute(QStringLiteral("use"));
    if (oldFormat && item.Name.compare(kCompatibilityKey, Qt::CaseInsensitive) == 0)
        item.RegEx = compatibilityIdeographPattern();
    return item;
}

// The eight built-in keys and their display names, in the order names are compared.
struct BuiltIn {
    const char* key;
    QString (*text)(const QString&);
};
const BuiltIn kBuiltIns[] = {
    {"CJKCompatibilityIdeograph", &kCJKCompatibilityIdeograph},
    {"CJKRadicalAndKangxiRadical", &kCJKRadicalAndKangxiRadical},
    {"CombiningCharacters", &kCombiningCharacters},
    {"ControlCharacters", &kControlCharactersExcludingLineCreakAndTab},
    {"EmojiModifiers", &kEmojiModifier},
    {"PUA", &kPrivateUseArea},
    {"RegionalIndicatorSymbol", &kRegionalIndicatorSymbol},
    {"ZeroWidthCharacters", &kZeroWidthCharacter},
};

} // namespace

QString compatibilityIdeographPattern() {
    return QStringLiteral("[\\x{F900}-\\x{FA0D}\\x{FA10}\\x{FA12}\\x{FA15}-\\x{FA1E}\\x{FA20}\\x{FA22}"
                          "\\x{FA25}\\x{FA26}\\x{FA2A}-\\x{FAFF}\\x{2F800}-\\x{2FFFF}]");
}

QString getCheckupFile() {
    return Other::userDataFile(QStringLiteral("Checkup.xml"));
}

QString getDefaultCheckupFile() {
    return Bundle::resourcePath(QStringLiteral("DefaultCheckup.xml"));
}

bool ReadCheckupXML(Other::AlertSink& sink) {
    ALL.clear();
    const DataFile::UserOrDefault file =
        DataFile::readUserOrDefault(sink, getCheckupFile(), getDefaultCheckupFile());
    const bool usersFile = file.usersFile;
    const XmlDocument& doc = file.doc;
    // A missing file, or a zero-byte one (the empty list: the defaults are not consulted).
    if (doc.isNull()) return false;
    // Neither the root's nor the items' names are checked; the attributes are read by name.
    const XmlElement root = doc.documentElement();
    const bool oldFormat = versionNumber(root.attribute(QStringLiteral("ver"))) < 1;
    for (const XmlElement& element : root.children)
        ALL.append(itemFromElement(element, oldFormat));
    if (!usersFile && !ALL.isEmpty()) SaveCheckupXML(sink);
    return usersFile && !ALL.isEmpty() && oldFormat;
}

bool SaveCheckupXML(Other::AlertSink& sink) {
    const QString path = getCheckupFile();
    if (path.isEmpty()) return false;
    QByteArray bytes;
    if (!ALL.isEmpty()) {
        XmlElement root(QStringLiteral("checkup"), {}, false, {});
        root.appendAttribute(QStringLiteral("ver"), QStringLiteral("1"));
        for (const CheckupClass& item : std::as_const(ALL)) {
            // A character that XML cannot hold is stored as U+FFFD rather than losing the file.
            XmlElement element(QStringLiteral("item"), {}, false, {});
            element.appendAttribute(QStringLiteral("name"), XmlDocument::holdableText(item.Name))
                .appendAttribute(QStringLiteral("regex"), XmlDocument::holdableText(item.RegEx))
                .appendAttribute(QStringLiteral("default"), XmlDocument::holdableText(item.Default))
                .appendAttribute(QStringLiteral("use"), XmlDocument::holdableText(item.Use));
            root.children.append(element);
        }
        QString error;
        const XmlDocument doc = XmlDocument::fromElement(root, &error);
        if (doc.isNull()) {
            DataFile::reportXmlError(sink, error, path);
            return false;
        }
        bytes = doc.toBytes();
    }
    const int code = DataFile::write(path, bytes);
    if (code != 0) DataFile::reportSaveError(sink, code, path);
    return code == 0;
}

void ReportItemErrors(Other::AlertSink& sink, const QList<ItemError>& errors) {
    // Gathered by message, in the order each first failed.
    QList<std::pair<QString, QStringList>> gathered;
    for (const ItemError& error : errors) {
        const QString quoted = QStringLiteral("“") + LocalName(error.name) + QStringLiteral("”");
        auto same = std::find_if(gathered.begin(), gathered.end(),
                                 [&](const auto& entry) { return entry.first == error.message; });
        if (same == gathered.end())
            gathered.append({error.message, {quoted}});
        else
            same->second << quoted;
    }
    const bool japanese = Localization::isJapanese();
    for (const auto& [message, names] : std::as_const(gathered)) {
        QString named;
        if (japanese)
            named = QStringLiteral("チェック項目: ") + names.join(QStringLiteral("、"));
        else
            named =
                (names.size() == 1 ? QStringLiteral("Checkup item: ") : QStringLiteral("Checkup items: ")) +
                names.join(QStringLiteral(", "));
        Other::ShowModalOK(sink, message, named);
    }
}

bool CheckupCommon(Other::AlertSink& sink, const QString& text) {
    if (text.isEmpty()) return false;
    // A copy: a message about a bad pattern may let other code change the list meanwhile.
    const QList<CheckupClass> items = ALL;
    const PcreSubject subject(text);
    const qsizetype start = firstSearchedPosition(text);
    QList<ItemError> errors; // shown together when the test ends
    const auto failed = [&](const CheckupClass& item, const QString& engineMessage) {
        errors.append({Localized::kRegExError() + QLatin1Char('\n') + engineMessage, item.Name});
    };
    // One budget for every item: slow items one after another would each take it in full. It
    // covers the text once for each item, as a scan that finds nothing reads it. A cancel of the
    // work the test runs in stops the search at its next look, as a spent budget.
    const auto searched = std::count_if(items.cbegin(), items.cend(), [](const CheckupClass& item) {
        return item.Use == QLatin1String("1") && !item.RegEx.isEmpty();
    });
    PcreBudget budget(qsizetype(searched) * (subject.size() - start));
    budget.stopWhen(LongWork::cancelFlag());
    bool found = false;
    for (const CheckupClass& item : items) {
        if (item.Use != QLatin1String("1") || item.RegEx.isEmpty()) continue;
        PcreRegex re(item.RegEx, PcreOptions{false, true});
        if (!re.isValid()) {
            failed(item, re.errorMessage());
            continue;
        }
        const PcreRegex::Result result = re.exec(subject, start, budget);
        if (result == PcreRegex::Result::LimitReached)
            errors.append({LongWorkLocalized::kAlertSearchTookTooLong(), item.Name});
        if (result == PcreRegex::Result::Match) {
            found = true;
            break;
        }
    }
    // Cancelled: what the stopped searches said is no failure of theirs, and nothing is shown.
    LongWork::poll();
    ReportItemErrors(sink, errors);
    return found;
}

QString LocalName(const QString& name) {
    for (const BuiltIn& builtIn : kBuiltIns)
        if (name.compare(QLatin1String(builtIn.key), Qt::CaseInsensitive) == 0)
            return builtIn.text(QString());
    return name;
}

} // namespace Checkup
