// Stored encoding and line-break choices as the preferences file holds them: every code of the
// encoding and line-break tables is a choice, also those no pop-up lists (UTF-16 for opening, a code
// without a reader or writer), and opening and saving decide what it does; a number outside the
// tables or a word keeps the default. Each case goes from the stored text through a real opening and
// a save, with the saved bytes and encoding attribute compared.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/WindowMenu.h"
#include "checkup/Checkup.h"
#include "document/ui/Window1.h"
#include "shared/EncodingTables.h"
#include "shared/ExtendedAttributes.h"
#include "shared/ResourcesFolder.h"
#include "shared/forPlefs.h"

#include <gtest/gtest.h>

namespace {

QByteArray utf16le(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// The window showing a file, or null when no window shows it.
Window1* windowOf(const QString& file) {
    for (WindowMenuItem* entry : WindowMenu::entries()) {
        if (entry->mWindow && entry->mWindow->documentFile() == file) return entry->mWindow;
    }
    return nullptr;
}

void writeStore(const QString& storeName, const char* key, const char* value) {
    Bundle::setExecutableName(storeName);
    const QByteArray text = QByteArray("[General]\nPrefs%20Ver=6\n") + key + '=' + value + '\n';
    ASSERT_TRUE(tovtest::writeFile(forPlefs::preferencesFilePath(), text));
}

} // namespace

TEST(StoredEncodingCodes, EveryCodeOfTheTablesOpensAndSavesAsItsCodeSays) {
    const QString text = QStringLiteral(u"日本語のテキスト text\r\nline\r\n");
    const QByteArray le = utf16le(text);
    const QByteArray crlf = text.toUtf8();
    const QByteArray lf = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8();
    const QByteArray unchanged; // the save writes nothing: the bytes and attribute stay as they were
    const struct {
        const char* key;
        const char* value;
        QByteArray bytes;       // the file as opened
        const char* alertStart; // the one alert shown (opening or saving), or null for none
        QByteArray saved;       // after File > Save
        QByteArray attribute;
    } cases[] = {
        // UTF-16 is read little-endian without a mark, and saved behind one.
        {"OpenEncodingID", "2", le, nullptr, "\xFF\xFE" + le, "utf-16;256"},
        // Codes without a reader are refused.
        {"OpenEncodingID", "12", le, "Text encoding of document", unchanged, {}},
        {"OpenEncodingID", "-1", le, "Text encoding of document", unchanged, {}},
        // Outside the table: Auto, so the guess reads UTF-16LE and the save keeps it.
        {"OpenEncodingID", "77", le, nullptr, le, "utf-16le;335544576"},
        {"OpenEncodingID", "-5", le, nullptr, le, "utf-16le;335544576"},
        {"OpenEncodingID", "text", le, nullptr, le, "utf-16le;335544576"},
        {"SaveEncodingID", "2", crlf, nullptr, "\xFF\xFE" + le, "utf-16;256"},
        // A code without a writer: the save refuses rather than write something else.
        {"SaveEncodingID", "12", crlf, "It will be garbled when saved in EUC-JP.", unchanged, {}},
        {"SaveEncodingID", "77", crlf, nullptr, crlf, "utf-8;134217984"},
        {"SaveEncodingID", "-5", crlf, nullptr, crlf, "utf-8;134217984"},
        // Not determined: the line breaks stay; outside the table: the default LF.
        {"SaveLineBreaksID", "-1", crlf, nullptr, crlf, "utf-8;134217984"},
        {"SaveLineBreaksID", "3", crlf, nullptr, crlf, "utf-8;134217984"},
        {"SaveLineBreaksID", "4", crlf, nullptr, lf, "utf-8;134217984"},
        {"SaveLineBreaksID", "text", crlf, nullptr, lf, "utf-8;134217984"},
    };
    App::startUp({});
    Checkup::ALL.clear();
    const QString dir = tovtest::freshFolder(QStringLiteral("stored-codes"));
    int n = 0;
    for (const auto& c : cases) {
        const std::string trace = std::string(c.key) + " = " + c.value;
        SCOPED_TRACE(trace);
        forPlefs::resetToDefaults();
        writeStore(QStringLiteral("StoredCodes-%1").arg(++n), c.key, c.value);
        forPlefs::UserDefaultsRead();
        // The text as read, and its line breaks as they are unless the case is about them.
        forPlefs::pOpenReplaceAllWithLF = false;
        forPlefs::pOpenConposite = false;
        forPlefs::pSaveAttachEA = true;
        if (qstrcmp(c.key, "SaveLineBreaksID") != 0) forPlefs::pSaveLineBreaksID = qint64(LineBreakID::Keep);

        const QString file = dir + QStringLiteral("/f%1.txt").arg(n);
        ASSERT_TRUE(tovtest::writeFile(file, c.bytes));
        tovtest::RecordingAlertSink sink;
        App::Event_OpenDocument({file});
        if (Window1* window = windowOf(file)) {
            EXPECT_FALSE(window->isDocumentChanged());
            window->FileSave_Action(); // File > Save is disabled while nothing changed
        }
        EXPECT_EQ(sink.alerts.size(), c.alertStart ? 1 : 0) << sink.alerts.value(0).message.toStdString();
        if (c.alertStart) {
            EXPECT_TRUE(sink.alerts.value(0).message.startsWith(QString::fromUtf8(c.alertStart)));
        }
        const QByteArray saved = c.saved.isNull() ? c.bytes : c.saved;
        EXPECT_EQ(tovtest::readFile(file).toHex(' '), saved.toHex(' '));
        EXPECT_EQ(XAttr::get(file, "user.com.apple.TextEncoding").value_or(QByteArray()), c.attribute);
    }
    Bundle::setExecutableName(QStringLiteral("Tovarel"));
}
