// The Japanese text table, read once from Resources, and the choice of the interface language.
#include "shared/Localization.h"

#include "shared/LocalizedMenu.h"
#include "shared/ResourcesFolder.h"
#include "shared/UnreadableFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QStringDecoder>
#include <QTranslator>

namespace Localization {
namespace {

const QString kJapanese = QStringLiteral("ja");
const QString kEnglish = QStringLiteral("en");

// Qt's Japanese catalogue lacks the type name of a folder in the file dialogs' list; the dialog's
// own word for a folder stands in for it.
class FolderTypeTranslator : public QTranslator {
public:
    FolderTypeTranslator(QString folder, QObject* parent) : QTranslator(parent), folder_(std::move(folder)) {}
    bool isEmpty() const override { return folder_.isEmpty(); }
    // Answers only the folder type name of the file icon provider. Every other text gets the empty
    // result, so Qt goes on to the other installed translators, and isEmpty reports a translator
    // holding no folder word as empty.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || qstrcmp(sourceText, "Folder") != 0)
            return {};
        return folder_;
    }

private:
    QString folder_;
};

// loaded is separate from texts because a missing or unreadable file leaves texts empty, and the
// flag stops it from being read again.
struct JapaneseTable {
    bool loaded = false;
    QHash<QString, QString> texts;
};

JapaneseTable& table() {
    static JapaneseTable t;
    return t;
}

QString& forcedLanguage() {
    static QString lang;
    return lang;
}

// "\n" → LF, "\t" → TAB, "\\" → backslash; any other backslash stays as written.
QString unescape(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[i + 1];
        if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'\\')
            out += u'\\';
        else {
            out += c;
            continue;
        }
        ++i;
    }
    return out;
}

// Lines of "key<TAB>text"; blank lines, "#" lines and lines without a key or a TAB are skipped.
// A file that is not valid UTF-8 gives no table at all.
QHash<QString, QString> parseTable(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // A single invalid byte discards the whole file, so every lookup falls back to English.
    if (decoder.hasError()) return {};
    QHash<QString, QString> texts;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Lines that end in CRLF lose the CR, so keys and texts carry no trailing CR.
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype tab = line.indexOf(u'\t');
        // tab <= 0 skips lines without a TAB (-1) and lines with an empty key (0). For a repeated
        // key, insert keeps the last line.
        if (tab <= 0) continue;
        texts.insert(line.left(tab).toString(), unescape(line.mid(tab + 1)));
    }
    return texts;
}

const QHash<QString, QString>& japaneseTexts() {
    JapaneseTable& t = table();
    if (!t.loaded) {
        // The flag is set before reading, so a failed read is not retried until resetForTesting
        // clears it.
        t.loaded = true;
        const QString file = Bundle::resourcePath(QStringLiteral("Localization/ja.txt"));
        if (const std::optional<QByteArray> bytes = Other::readDataFile(file)) t.texts = parseTable(*bytes);
    }
    return t.texts;
}

QString systemLanguage() {
    static const QString lang = languageFromUiLanguages(QLocale::system().uiLanguages());
    return lang;
}

bool isLanguage(const QString& entry, const QString& lang) {
    // "ja" matches "ja", "JA-JP" and "ja_JP" but not "jav", because the character after the prefix
    // must be "-" or "_".
    return entry.compare(lang, Qt::CaseInsensitive) == 0 ||
           (entry.size() > lang.size() && entry.startsWith(lang, Qt::CaseInsensitive) &&
            (entry[lang.size()] == u'-' || entry[lang.size()] == u'_'));
}

} // namespace

QString languageFromUiLanguages(const QStringList& uiLanguages) {
    // The user's order decides: ["fr-FR", "en-US", "ja-JP"] gives "en", since English comes before
    // Japanese.
    for (const QString& entry : uiLanguages) {
        if (isLanguage(entry, kJapanese)) return kJapanese;
        if (isLanguage(entry, kEnglish)) return kEnglish;
    }
    return kEnglish;
}

QString interfaceLanguage() {
    return forcedLanguage().isEmpty() ? systemLanguage() : forcedLanguage();
}

void setInterfaceLanguage(const QString& lang) {
    // Any other non-empty value forces English, so "fr" gives "en".
    forcedLanguage() = lang.compare(kJapanese, Qt::CaseInsensitive) == 0 ? kJapanese
                       : lang.isEmpty()                                  ? QString()
                                                                         : kEnglish;
}

QString lookup(const QString& key, const QString& english, const QString& lang) {
    QString language = interfaceLanguage();
    // An explicit "ja" or "en" overrides the interface language for this lookup only.
    if (lang.compare(kJapanese, Qt::CaseInsensitive) == 0)
        language = kJapanese;
    else if (lang.compare(kEnglish, Qt::CaseInsensitive) == 0)
        language = kEnglish;
    // English returns before the table is touched, so the file is read only when a Japanese text
    // is first asked for.
    if (language != kJapanese) return english;
    const auto& texts = japaneseTexts();
    const auto found = texts.constFind(key);
    return found == texts.constEnd() ? english : found.value();
}

bool isJapanese() {
    return LocalizedMenu::kLang().compare(kJapanese, Qt::CaseInsensitive) == 0;
}

bool applyPlatformTranslations() {
    // QPointer becomes null once its translator is deleted, so repeated calls can switch between
    // installing and removing.
    static QPointer<QTranslator> installed;
    static QPointer<QTranslator> folderType;
    if (!QCoreApplication::instance()) return false;
    if (!isJapanese()) {
        for (QPointer<QTranslator>* one : {&installed, &folderType}) {
            if (!*one) continue;
            // Each translator is removed from the application before it is deleted, and deleting
            // it clears its pointer.
            QCoreApplication::removeTranslator(*one);
            delete one->data();
        }
        return false;
    }
    if (installed) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Without Qt's Japanese catalogue, nothing is installed and false comes back.
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    // Read before it is installed: a translator does not ask the application while it is asked.
    QString folder = QCoreApplication::translate("QFileDialog", "Folder");
    // A lookup that returns the English word means no translation exists, which leaves the folder
    // translator empty.
    if (folder == QLatin1String("Folder")) folder.clear();
    folderType = new FolderTypeTranslator(folder, QCoreApplication::instance());
    // Qt asks the most recently installed translator first, so this one answers before qtbase_ja.
    QCoreApplication::installTranslator(folderType);
    return true;
}

void resetForTesting() {
    // Replacing the whole table resets loaded to false along with the texts.
    table() = JapaneseTable();
}

} // namespace Localization
