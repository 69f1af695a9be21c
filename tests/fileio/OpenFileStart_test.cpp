// The entry of opening: drops, the last file used, files already open, refusals, the record and
// the indented-XML road.
#include "fileio/OpenFile.h"

#include "shared/EncodingTables.h"
#include "shared/Localization.h"
#include "shared/forAliasConvert.h"
#include "shared/forPlefs.h"

#include "OpenFileTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

using Other::AlertIcon;

// Turns the stored last-used alias back into a folder-item path, so tests can compare it with a
// canonical path.
QString lastUsedFile() {
    return forAliasConvert::toFolderitem(forPlefs::pRecentUseFileAlias);
}
// canonicalFilePath resolves symbolic links and gives an empty string for a path that does not
// exist, so a symlink and its target compare equal.
QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// The extension is the text after the last point, kept in its letter case: "notes.rtf.txt" gives
// "txt", a leading point as in ".docx" gives "docx", and a trailing point as in "a.b." gives an
// empty extension.
TEST(OpenFileStart, ExtensionOfANameIsAfterTheLastPoint) {
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {
        {"Report.DOCX", "DOCX"},
        {"notes.rtf.txt", "txt"},
        {"archive.doc.zip", "zip"},
        {".docx", "docx"},
        {"README", ""},
        {"notes.", ""},
        {"a.b.", ""},
        {"data.XML", "XML"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenFile::FileExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.extension))
            << c.name;
}

// Refusal goes by the last extension alone, compared without regard to case: "Report.DOCX" and
// "a.Rtf" are refused, while "notes.rtf.txt" and "archive.doc.zip" open as text because only "txt"
// and "zip" count.
TEST(OpenFileStart, RefusesWordProcessorDocumentsInAnyLetterCase) {
    const QString folder = tovtest::freshFolder(QStringLiteral("refuse"));
    const struct {
        const char* name;
        bool refused;
        const char* extension;
    } cases[] = {
        {"Report.DOCX", true, "DOCX"},     {"a.Rtf", true, "Rtf"},  {"bundle.rtfd", true, "rtfd"},
        {"old.doc", true, "doc"},          {".docx", true, "docx"}, {"notes.rtf.txt", false, "txt"},
        {"archive.doc.zip", false, "zip"}, {"README", false, ""},   {"notes.", false, ""},
    };
    // Each case gets its own host, detector and sink, and a cleared preference, so every
    // expectation sees only this one opening.
    for (const auto& c : cases) {
        const QString path = folder + u'/' + QString::fromUtf8(c.name);
        ASSERT_TRUE(tovtest::writeFile(path, "text"));
        tovtest::FakeOpenFileHost host;
        tovtest::FixedDetector detector(host);
        detector.guess = EncodingID::UTF8;
        tovtest::RecordingAlertSink sink;
        // Clearing first means the equality below proves that this opening wrote the last-used
        // file.
        forPlefs::pRecentUseFileAlias.clear();
        host.open(path);

        // Refused or not, the file is the last one used.
        EXPECT_EQ(lastUsedFile(), canonical(path)) << c.name;
        // A refused file gets exactly one caution alert with only an OK button, and no record.
        // Since the detector count stays zero, the refusal comes after the last-used file is
        // recorded but before any encoding is detected.
        if (c.refused) {
            ASSERT_EQ(sink.alerts.size(), 1) << c.name;
            EXPECT_EQ(sink.alerts[0].icon, AlertIcon::Caution);
            EXPECT_EQ(sink.alerts[0].message, QStringLiteral("This file is not supported."));
            EXPECT_EQ(sink.alerts[0].explanation, QString());
            EXPECT_EQ(sink.alerts[0].actionCaption, QStringLiteral("OK"));
            EXPECT_FALSE(sink.alerts[0].showCancel || sink.alerts[0].showAlternate);
            EXPECT_EQ(host.fc, nullptr) << c.name;
            EXPECT_TRUE(host.shown.isEmpty()) << c.name;
            EXPECT_EQ(detector.calls(), 0) << c.name;
        } else {
            // An accepted file is decoded with the detector's UTF-8 guess and shown once, titled
            // with its bare file name; the shown text and the returned record are the same object.
            EXPECT_TRUE(sink.alerts.isEmpty()) << c.name;
            ASSERT_EQ(host.shown.size(), 1) << c.name;
            ASSERT_NE(host.fc, nullptr);
            EXPECT_EQ(host.shown[0].fc, host.fc);
            EXPECT_EQ(host.fc->Extention, QString::fromUtf8(c.extension)) << c.name;
            EXPECT_EQ(host.fc->File(), canonical(path)) << c.name;
            EXPECT_EQ(host.shown[0].title, QString::fromUtf8(c.name));
            EXPECT_EQ(host.shown[0].text, QStringLiteral("text"));
        }
    }
}

// With the interface language set to "ja", the refusal message is translated while the button
// caption stays "OK".
TEST(OpenFileStart, RefusalInJapanese) {
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    const QString path = tovtest::freshFolder(QStringLiteral("ja")) + u"/a.rtf";
    ASSERT_TRUE(tovtest::writeFile(path, "{\\rtf1}"));
    tovtest::FakeOpenFileHost host;
    tovtest::RecordingAlertSink sink;
    host.open(path);
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("このファイルは非対応です。"));
    EXPECT_EQ(sink.alerts[0].actionCaption, QStringLiteral("OK"));
}

// Four paths are tried: an empty one, a file that does not exist, a folder, and a named pipe. Each
// returns a null record, writes no last-used file, never asks the host whether the file is open,
// shows nothing and raises no alert.
TEST(OpenFileStart, MissingFilesFoldersAndPipesAreDroppedSilently) {
    const QString folder = tovtest::freshFolder(QStringLiteral("drop"));
    // A named pipe is no document: opening it to read would wait for a writer for ever.
    const QString pipe = folder + u"/pipe.txt";
    // mkfifo returns 0 on success; the pipe gets mode 0600 and its name ends in ".txt", so the
    // extension alone would not stop it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : QStringList{QString(), folder + u"/gone.txt", folder, pipe}) {
        tovtest::FakeOpenFileHost host;
        // A non-null record is set beforehand, so the null check below proves the return value
        // replaced it.
        host.fc = std::make_shared<FileClass>(); // the record of an earlier opening
        tovtest::FixedDetector detector(host);
        tovtest::RecordingAlertSink sink;
        forPlefs::pRecentUseFileAlias.clear();
        host.open(path);
        EXPECT_EQ(host.fc, nullptr) << path.toStdString();
        EXPECT_TRUE(forPlefs::pRecentUseFileAlias.isEmpty());
        EXPECT_TRUE(host.asked.isEmpty());
        EXPECT_TRUE(host.shown.isEmpty());
        EXPECT_TRUE(sink.alerts.isEmpty());
        EXPECT_EQ(detector.calls(), 0);
    }
}

// The file is opened through a symbolic link while the windows list its target.
// FileIdentity::sameFile matches the two, so the target's window is brought to the front and no
// new record is made. The last-used file is still set to the target's canonical path.
TEST(OpenFileStart, FileAlreadyOpenComesToTheFrontWithoutDecoding) {
    const QString folder = tovtest::freshFolder(QStringLiteral("open"));
    const QString path = folder + u"/notes.txt";
    const QString link = folder + u"/link.txt";
    ASSERT_TRUE(tovtest::writeFile(path, "text"));
    ASSERT_TRUE(QFile::link(path, link));
    tovtest::FakeOpenFileHost host;
    host.openFiles = {path};
    tovtest::FixedDetector detector(host);
    detector.guess = EncodingID::UTF8;
    tovtest::RecordingAlertSink sink;
    host.open(link);
    EXPECT_EQ(host.broughtToFront, QStringList{path});
    EXPECT_EQ(lastUsedFile(), canonical(path));
    EXPECT_EQ(host.fc, nullptr);
    EXPECT_TRUE(host.shown.isEmpty());
    EXPECT_EQ(detector.calls(), 0);
    EXPECT_TRUE(sink.alerts.isEmpty());
}

// With the option key down and the extension "XML" in capitals, the file takes the indented-XML
// road. No detector is called, and ".txt" is added to the title. The record is not plain text,
// keeps "XML" as its extension and leaves its encoding NotDetermined. The output gains line breaks
// such as "<root>\n" but no xmlns:xml declaration.
TEST(OpenFileStart, XmlWithOptionIsReindentedAndTitledAsText) {
    const QString folder = tovtest::freshFolder(QStringLiteral("xml"));
    const QString path = folder + u"/data.XML";
    // A byte-order mark and no line breaks: the road reads it as UTF-8 and indents it.
    ASSERT_TRUE(
        tovtest::writeFile(path, "\xEF\xBB\xBF<?xml version=\"1.0\"?><root><item>あ</item><item/></root>"));
    tovtest::FakeOpenFileHost host;
    host.option = true;
    tovtest::FixedDetector detector(host);
    tovtest::RecordingAlertSink sink;
    host.open(path);

    EXPECT_TRUE(sink.alerts.isEmpty());
    EXPECT_EQ(detector.calls(), 0);
    ASSERT_EQ(host.shown.size(), 1);
    const OpenedText& opened = host.shown[0];
    EXPECT_TRUE(opened.indentedXml);
    EXPECT_EQ(opened.title, QStringLiteral("data.XML.txt"));
    EXPECT_EQ(opened.fc, host.fc);
    ASSERT_NE(host.fc, nullptr);
    EXPECT_FALSE(host.fc->isPleinText);
    EXPECT_EQ(host.fc->Extention, QStringLiteral("XML"));
    EXPECT_EQ(host.fc->useEncodingID, EncodingID::NotDetermined);
    EXPECT_TRUE(opened.text.startsWith(QStringLiteral("<?xml version=\"1.0\"")));
    EXPECT_TRUE(opened.text.contains(QStringLiteral("<root>\n")));
    EXPECT_TRUE(opened.text.contains(QStringLiteral("<item>あ</item>")));
    EXPECT_FALSE(opened.text.contains(QStringLiteral("xmlns:xml")));
}

// The declaration names Shift_JIS but the bytes are UTF-8. The character still comes out right, so
// the road decodes as UTF-8 whatever the declaration says.
TEST(OpenFileStart, XmlWithOptionIgnoresItsEncodingDeclaration) {
    const QString path = tovtest::freshFolder(QStringLiteral("decl")) + u"/decl.xml";
    ASSERT_TRUE(tovtest::writeFile(
        path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r><i>\xE3\x81\x82</i></r>")); // あ in UTF-8
    tovtest::FakeOpenFileHost host;
    host.option = true;
    tovtest::RecordingAlertSink sink;
    host.open(path);
    EXPECT_TRUE(sink.alerts.isEmpty());
    ASSERT_EQ(host.shown.size(), 1);
    EXPECT_TRUE(host.shown[0].text.contains(QStringLiteral("<i>あ</i>"))) << host.shown[0].text.toStdString();
}

// The option key is read only for a file with an XML extension, in either case ("data.XML" gives
// one read, "notes.txt" none). Without the option, an XML file goes the plain-text road: detectors
// run and the CRLF stays as written.
TEST(OpenFileStart, OptionDecidesTheRoadOfXmlFilesOnly) {
    const QString folder = tovtest::freshFolder(QStringLiteral("roads"));
    const struct {
        const char* name;
        bool option;
        bool indented;
        int optionReads;
    } cases[] = {
        {"data.XML", false, false, 1},
        {"data.xml", true, true, 1},
        {"notes.txt", true, false, 0},
    };
    for (const auto& c : cases) {
        const QString path = folder + u'/' + QString::fromUtf8(c.name);
        ASSERT_TRUE(tovtest::writeFile(path, "<a>\r\n</a>"));
        tovtest::FakeOpenFileHost host;
        host.option = c.option;
        tovtest::FixedDetector detector(host);
        detector.guess = EncodingID::UTF8;
        host.open(path);
        EXPECT_EQ(host.optionReads, c.optionReads) << c.name;
        ASSERT_EQ(host.shown.size(), 1) << c.name;
        EXPECT_EQ(host.shown[0].indentedXml, c.indented) << c.name;
        EXPECT_EQ(host.fc->isPleinText, !c.indented) << c.name;
        // The detector runs exactly when the file is not indented.
        EXPECT_EQ(detector.calls() > 0, !c.indented) << c.name;
        if (!c.indented) {
            EXPECT_EQ(host.shown[0].text, QStringLiteral("<a>\r\n</a>")) << c.name;
        }
    }
}

// Three files fail on the XML road: one with mismatched tags, one holding a NUL byte, and one
// whose bytes are not valid UTF-8. Each raises one alert and shows nothing.
TEST(OpenFileStart, XmlErrorsOpenNothing) {
    const QString folder = tovtest::freshFolder(QStringLiteral("xmlerr"));
    const struct {
        const char* name;
        QByteArray bytes;
        QString messageStart;
    } cases[] = {
        {"malformed.xml", "<root><a></root>", QStringLiteral("XML error: ")},
        {"nul.xml", QByteArray("<r>a\0b</r>", 10), QStringLiteral("XML error: ")},
        {"latin1.xml", "<r>\xE9</r>",
         QStringLiteral("The document “latin1.xml” is not text encoding UTF-8.")},
    };
    for (const auto& c : cases) {
        const QString path = folder + u'/' + QString::fromUtf8(c.name);
        ASSERT_TRUE(tovtest::writeFile(path, c.bytes));
        tovtest::FakeOpenFileHost host;
        host.option = true;
        tovtest::RecordingAlertSink sink;
        host.open(path);
        EXPECT_TRUE(host.shown.isEmpty()) << c.name;
        ASSERT_EQ(sink.alerts.size(), 1) << c.name;
        EXPECT_TRUE(sink.alerts[0].message.startsWith(c.messageStart))
            << sink.alerts[0].message.toStdString();
        if (c.messageStart.endsWith(QStringLiteral(": "))) {
            // Parse errors carry a detail after "XML error: ", so the message must be longer than
            // that prefix.
            EXPECT_GT(sink.alerts[0].message.size(), c.messageStart.size()) << c.name;
        }
        // The host keeps the new record, as after any stop of the pipeline.
        ASSERT_NE(host.fc, nullptr);
        EXPECT_FALSE(host.fc->isPleinText);
    }
}

TEST(OpenFileStart, XmlRoadFetchesNoExternalEntity) {
    const QString folder = tovtest::freshFolder(QStringLiteral("xxe"));
    ASSERT_TRUE(tovtest::writeFile(folder + u"/secret.txt", "SECRET-TEXT"));
    ASSERT_TRUE(tovtest::writeFile(folder + u"/evil.dtd", "<!ENTITY e \"SECRET-DTD\">"));
    // The URL is built from the test folder, so the named file exists and could be read if the
    // road resolved it.
    const QByteArray internal = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY ext SYSTEM \"file://" +
                                folder.toUtf8() + "/secret.txt\">]>\n<r>&ext;</r>";
    const QByteArray external = "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"file://" + folder.toUtf8() +
                                "/evil.dtd\">\n<r>&e;</r>";
    const struct {
        QByteArray bytes;
        QString reference;
    } cases[] = {{internal, QStringLiteral("<r>&ext;</r>")}, {external, QStringLiteral("<r>&e;</r>")}};
    for (const auto& c : cases) {
        const QString path = folder + u"/doc.xml";
        ASSERT_TRUE(tovtest::writeFile(path, c.bytes));
        tovtest::FakeOpenFileHost host;
        host.option = true;
        tovtest::RecordingAlertSink sink;
        host.open(path);
        EXPECT_TRUE(sink.alerts.isEmpty());
        ASSERT_EQ(host.shown.size(), 1);
        // The reference stays a reference: nothing it names was read.
        EXPECT_TRUE(host.shown[0].text.contains(c.reference)) << host.shown[0].text.toStdString();
        // Neither the file's text nor the DTD's value appears, so neither file was read.
        EXPECT_FALSE(host.shown[0].text.contains(QStringLiteral("SECRET")));
    }
}

} // namespace

// The record takes the file's state before any of it is read: bytes another program writes
// meanwhile are in the text but not in the record, so the first save asks before replacing them.
TEST(OpenFileStart, RecordTakesTheFilesStateBeforeReadingIt) {
    // The recorded disk state must equal the state taken before opening, even if the file changes
    // during decoding.
    const QString path = tovtest::freshFolder(QStringLiteral("state")) + QStringLiteral("/a.txt");
    ASSERT_TRUE(tovtest::writeFile(path, "text"));
    // diskStateOf is taken before any opening, as the reference both loops compare against.
    const FileClass::DiskState before = FileClass::diskStateOf(path);
    // The same file is opened twice, once left alone and once appended to. SCOPED_TRACE labels any
    // failure with its case.
    for (const bool writtenMeanwhile : {false, true}) {
        SCOPED_TRACE(writtenMeanwhile ? "written meanwhile" : "left alone");
        tovtest::FakeOpenFileHost host;
        tovtest::FixedDetector detector(host);
        detector.guess = EncodingID::UTF8;
        if (writtenMeanwhile)
            detector.onFirstCall = [&] {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::Append));
                f.write("+");
            };
        host.open(path);
        ASSERT_EQ(host.shown.size(), 1);
        // The shown text includes the "+", proving the bytes were read after the append.
        EXPECT_EQ(host.shown[0].text, writtenMeanwhile ? QStringLiteral("text+") : QStringLiteral("text"));
        EXPECT_EQ(host.fc->diskState(), before);
        // Only when nothing was written does the record still match the disk, which leaves a
        // mismatch for a later save to find.
        EXPECT_EQ(host.fc->diskState() == FileClass::diskStateOf(path), !writtenMeanwhile);
    }
}
