// Formatting.xml, the shipped defaults in its place and RecentFormatting.xml, as real files under
// the test's HOME, and the messages of a failed write, which name their file.
#include "TestSupport.h"
#include "formatting/CharacterClasses.h"
#include "formatting/FormattingFile.h"
#include "shared/AppSupport.h"
#include "shared/ResourcesFolder.h"
#include "shared/UnreadableFile.h"
#include "shared/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace Formatting;

namespace {

const QByteArray kTwoSets = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Formatting>\n"
                            "  <Set name=\"Tidy\" id=\"2025-02-01 07:05:09\">\n"
                            "    <Row kind=\"non-RegEx\" name=\"\" find=\"&#9;x\" replace=\"y\" "
                            "caseless=\"1\" note=\"\" use=\"1\"/>\n"
                            "    <Row kind=\"UserSet\" note=\"2025-02-01 07:05:10\" use=\"0\"/>\n"
                            "  </Set>\n"
                            "  <Set name=\"-\" id=\"2025-02-01 07:05:10\"/>\n"
                            "</Formatting>\n";

// A Resources folder of the test's own, holding DefaultFormatting.xml when `defaults` is given,
// and no user file.
class FormattingFile : public ::testing::Test {
protected:
    void useDefaults(const QByteArray* defaults) {
        const QString resources = tovtest::freshFolder(QStringLiteral("formatting-resources"));
        if (defaults) {
            ASSERT_TRUE(tovtest::writeFile(resources + QStringLiteral("/DefaultFormatting.xml"), *defaults));
        }
        Bundle::setResourcesFolder(resources);
    }
    void SetUp() override {
        QFile::remove(getFormattingFile());
        QFile::remove(getRecentFormattingFile());
        useDefaults(nullptr);
    }
    void TearDown() override {
        Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
        ALL.clear();
    }
    tovtest::RecordingAlertSink alerts;
};

QStringList names() {
    QStringList out;
    for (const SetPtr& set : std::as_const(ALL))
        out << set->setname + QLatin1Char('/') + set->id + QLatin1Char('/') +
                   QString::number(set->arrRow.size());
    return out;
}

} // namespace

TEST_F(FormattingFile, DefaultsAreTakenAndSavedWhileTheUserHasNoFile) {
    ReadFormattingXML(tovtest::installedAlerts()); // no file at all
    EXPECT_TRUE(ALL.isEmpty());
    EXPECT_FALSE(QFile::exists(getFormattingFile()));

    useDefaults(&kTwoSets);
    ReadFormattingXML(tovtest::installedAlerts());
    const QStringList expected = {"Tidy/2025-02-01 07:05:09/2", "-/2025-02-01 07:05:10/0"};
    EXPECT_EQ(names(), expected);
    ASSERT_EQ(ALL[0]->arrRow.size(), 2);
    EXPECT_EQ(ALL[0]->arrRow[0].find, QStringLiteral("\tx"));
    EXPECT_EQ(ALL[0]->arrRow[1].note, QStringLiteral("2025-02-01 07:05:10"));
    EXPECT_EQ(ALL[0]->arrRow[1].find, QString()); // missing: empty
    // The user's file now holds the shipped sets, saved as built.
    const QByteArray saved = tovtest::readFile(getFormattingFile());
    EXPECT_EQ(saved.count('\n'), 2) << saved.constData(); // after the declaration and at the end
    EXPECT_TRUE(saved.contains("<Formatting><Set name=\"Tidy\"")) << saved.constData();
    EXPECT_TRUE(saved.contains("find=\"&#9;x\"")) << saved.constData();

    // Saving an empty list deletes the file, and the next read takes the defaults again.
    ALL.clear();
    EXPECT_TRUE(SaveFormattingXML(tovtest::installedAlerts()));
    EXPECT_FALSE(QFile::exists(getFormattingFile()));
    ReadFormattingXML(tovtest::installedAlerts());
    EXPECT_EQ(names(), expected);
    EXPECT_TRUE(QFile::exists(getFormattingFile()));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(FormattingFile, EmptyFilesAndRootsGiveNoSets) {
    const QByteArray emptyRoot = "<Formatting/>";
    useDefaults(&emptyRoot);
    ReadFormattingXML(tovtest::installedAlerts());
    EXPECT_TRUE(ALL.isEmpty());
    EXPECT_FALSE(QFile::exists(getFormattingFile())); // nothing to save

    useDefaults(&kTwoSets);
    for (const QByteArray& user : {QByteArray(), emptyRoot}) {
        ASSERT_TRUE(tovtest::writeFile(getFormattingFile(), user));
        ReadFormattingXML(tovtest::installedAlerts());
        EXPECT_TRUE(ALL.isEmpty());
        EXPECT_EQ(tovtest::readFile(getFormattingFile()), user); // left as it is
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(FormattingFile, ElementNamesAreNotTested) {
    ASSERT_TRUE(tovtest::writeFile(getFormattingFile(),
                                   "<A><!-- c --><B name=\"n\" id=\"i\"><C kind=\"x\"/></B></A>"));
    ReadFormattingXML(tovtest::installedAlerts());
    EXPECT_EQ(names(), QStringList{"n/i/1"});
    EXPECT_EQ(ALL[0]->arrRow[0].kind, QStringLiteral("x"));
}

TEST_F(FormattingFile, SavedSetsReadBack) {
    auto set = std::make_shared<SetClass>();
    set->setname = QStringLiteral("Name <&> \"q\"\x01");
    set->id = makeSetID();
    RowClass row;
    row.kind = QStringLiteral("RegEx: PCRE");
    row.find = QStringLiteral("a\tb\nc\rd\x1b\u2028") + QChar(0xFFFF);
    row.replace = QStringLiteral("\r\n");
    row.caseless = QStringLiteral("0");
    row.use = QStringLiteral("1");
    set->arrRow = {row, RowClass()};
    ALL = {set, std::make_shared<SetClass>()};
    ASSERT_TRUE(SaveFormattingXML(tovtest::installedAlerts()));
    ALL.clear();
    ReadFormattingXML(tovtest::installedAlerts());
    ASSERT_EQ(ALL.size(), 2);
    EXPECT_EQ(ALL[0]->setname, QStringLiteral("Name <&> \"q\"\uFFFD")); // a set name is stored unescaped
    EXPECT_EQ(ALL[0]->id, set->id);
    ASSERT_EQ(ALL[0]->arrRow.size(), 2);
    EXPECT_EQ(ALL[0]->arrRow[0], row);
    EXPECT_EQ(ALL[0]->arrRow[1], RowClass());
    EXPECT_TRUE(ALL[1]->arrRow.isEmpty());
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(FormattingFile, UnreadableFileIsReportedAndKeptAside) {
    const QString path = getFormattingFile();
    ASSERT_TRUE(tovtest::writeFile(path, "<Formatting><Set name=\"a\" id=\"1\"><Row/></Formatting>"));
    useDefaults(&kTwoSets);
    ReadFormattingXML(tovtest::installedAlerts());
    EXPECT_TRUE(ALL.isEmpty()); // neither the broken file's sets nor the defaults
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: ")));
    EXPECT_TRUE(Other::isNotedUnreadable(path));

    // Even saving an empty list keeps the unreadable file: set aside rather than deleted.
    EXPECT_TRUE(SaveFormattingXML(tovtest::installedAlerts()));
    EXPECT_FALSE(QFile::exists(path));
    const QStringList aside =
        QDir(QFileInfo(path).path()).entryList({QStringLiteral("Formatting.xml.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QFile::remove(QFileInfo(path).path() + QLatin1Char('/') + aside[0]));
}

TEST_F(FormattingFile, RecentFileHoldsTheSelectedSetAndItsKindedRows) {
    SetClass selected;
    selected.setname = QStringLiteral("Current");
    selected.id = QStringLiteral("2025-02-01 07:05:09");
    RowClass kinded;
    kinded.kind = QStringLiteral("EOL: DelWhite");
    kinded.note = QStringLiteral("\x1f");
    ASSERT_TRUE(saveRecentFormattingSet(tovtest::installedAlerts(), &selected, {RowClass(), kinded}));
    const XmlElement root =
        XmlDocument::parse(tovtest::readFile(getRecentFormattingFile())).documentElement();
    ASSERT_EQ(root.children.size(), 1);
    EXPECT_EQ(root.children[0].attribute(QStringLiteral("id")), selected.id);
    ASSERT_EQ(root.children[0].children.size(), 1);
    EXPECT_EQ(root.children[0].children[0].attribute(QStringLiteral("note")),
              QStringLiteral("<#\u2613001F>"));

    // Only kindless rows: a set without rows; no rows: a file of zero bytes.
    ASSERT_TRUE(saveRecentFormattingSet(tovtest::installedAlerts(), &selected, {RowClass()}));
    EXPECT_TRUE(XmlDocument::parse(tovtest::readFile(getRecentFormattingFile()))
                    .documentElement()
                    .children[0]
                    .children.isEmpty());
    ASSERT_TRUE(saveRecentFormattingSet(tovtest::installedAlerts(), &selected, {}));
    EXPECT_TRUE(QFile::exists(getRecentFormattingFile()));
    EXPECT_EQ(QFileInfo(getRecentFormattingFile()).size(), 0);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

namespace {

// Sets XDG_DATA_HOME for its lifetime.
class DataHomeScope {
public:
    explicit DataHomeScope(const QString& path) : old_(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(path));
    }
    ~DataHomeScope() { qputenv("XDG_DATA_HOME", old_); }

private:
    QByteArray old_;
};

// Each writer with a text too long for the XML reader to take back (the document cannot be
// built), and the name of its file.
struct Writer {
    const char* file;
    std::function<bool(const QString& text)> save;
};

const Writer kWriters[] = {
    {"Formatting.xml",
     [](const QString& text) {
         auto set = std::make_shared<SetClass>();
         set->setname = QStringLiteral("Long");
         RowClass row;
         row.kind = QStringLiteral("non-RegEx");
         row.find = text;
         set->arrRow = {row};
         ALL = {set};
         return SaveFormattingXML(tovtest::installedAlerts());
     }},
    {"RecentFormatting.xml",
     [](const QString& text) {
         SetClass selected;
         selected.setname = QStringLiteral("Long");
         RowClass row;
         row.kind = QStringLiteral("non-RegEx");
         row.replace = text;
         return saveRecentFormattingSet(tovtest::installedAlerts(), &selected, {row});
     }},
    {"CharacterClasses.xml",
     [](const QString& text) {
         CharClasses classes = builtInCharClasses();
         classes.fullWidthChars = text;
         setCurrentCharClasses(classes);
         const bool saved = saveCharClassFile(tovtest::installedAlerts());
         setCurrentCharClasses(builtInCharClasses());
         return saved;
     }},
};

} // namespace

// Every failure names the file it was about: a document that cannot be built, and a write while
// the data folder cannot be made (the file is then named where it would have been).
TEST_F(FormattingFile, FailuresNameTheirFile) {
    const QString tooLong(10'000'001, QLatin1Char('a'));
    for (const Writer& writer : kWriters) {
        const QString path = Other::userDataFile(QLatin1String(writer.file));
        ASSERT_TRUE(tovtest::writeFile(path, "old"));
        alerts.alerts.clear();
        EXPECT_FALSE(writer.save(tooLong)) << writer.file;
        ASSERT_EQ(alerts.alerts.size(), 1) << writer.file;
        EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: "))) << writer.file;
        EXPECT_EQ(alerts.alerts[0].explanation, path);
        EXPECT_EQ(tovtest::readFile(path), "old") << writer.file;
        EXPECT_TRUE(QFile::remove(path));
    }

    // XDG_DATA_HOME below a plain file: the data folder cannot be made.
    const QString plain =
        tovtest::freshFolder(QStringLiteral("formatting-nowhere")) + QStringLiteral("/plain");
    ASSERT_TRUE(tovtest::writeFile(plain, "x"));
    const DataHomeScope nowhere(plain + QStringLiteral("/share"));
    ASSERT_TRUE(Other::userDataFile(QStringLiteral("Formatting.xml")).isEmpty());
    for (const Writer& writer : kWriters) {
        alerts.alerts.clear();
        EXPECT_FALSE(writer.save(QStringLiteral("x"))) << writer.file;
        ASSERT_EQ(alerts.alerts.size(), 1) << writer.file;
        EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Save error: %1").arg(ENOENT));
        EXPECT_TRUE(alerts.alerts[0].explanation.startsWith(Other::applicationSupportFolderPath() +
                                                            QLatin1Char('/') + QLatin1String(writer.file) +
                                                            QLatin1Char('\n')))
            << qPrintable(alerts.alerts[0].explanation);
    }
}
