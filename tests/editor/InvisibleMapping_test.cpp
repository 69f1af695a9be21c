// The invisible-character mapping: default text, the mapping file, and the substitutes it gives.
#include "TestSupport.h"
#include "editor/InvisibleMapping.h"
#include "shared/BundleResources.h"
#include "shared/ResourcesFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Invisible;

namespace {

QString mappingFile() {
    return tovtest::dataHome() + QStringLiteral("/quimbrel/Tovarel/InvisiblesMapping.xml");
}

void useDefaultText(const QByteArray& text) {
    const QString resources = tovtest::freshFolder(QStringLiteral("resources"));
    ASSERT_TRUE(tovtest::writeFile(resources + QStringLiteral("/DefaultInvisibleCharMapping.txt"), text));
    Bundle::setResourcesFolder(resources);
    BundleResources::resetCachesForTesting();
}

// "number:use,codepoint,sub,note" for each row, joined by ";"; "absent" without a mapping.
std::string rows() {
    if (!mappingDic) return "absent";
    QStringList out;
    for (auto it = mappingDic->cbegin(); it != mappingDic->cend(); ++it)
        out << QStringLiteral("%1:%2,%3,%4,%5").arg(it.key()).arg(it->use, it->codepoint, it->sub, it->note);
    return out.join(QLatin1Char(';')).toStdString();
}

// The same rows without their numbers (numbers differ between the default text and the file).
QList<MappingRow> rowValues() {
    return mappingDic ? mappingDic->values() : QList<MappingRow>();
}

const MappingRow kMarker{QStringLiteral("1"), QStringLiteral("0041"), QStringLiteral("0042"),
                         QStringLiteral("kept")};

} // namespace

TEST(InvisibleMapping, ShippedDefaultMakesTheUsersFile) {
    tovtest::RecordingAlertSink alerts;
    EXPECT_TRUE(getInvisiblesMappingFile().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tovtest::dataHome() + QStringLiteral("/quimbrel"))); // nothing made
    EXPECT_FALSE(mappingDic.has_value());

    makeMappingDictionary(tovtest::installedAlerts());
    ASSERT_TRUE(mappingDic.has_value());
    ASSERT_FALSE(mappingDic->isEmpty());
    // The shipped text starts with three comment lines, which count in the numbering.
    EXPECT_EQ(mappingDic->firstKey(), 3);
    EXPECT_EQ(mappingDic->first(), (MappingRow{"1", "0009", "2192", "TAB: rightwards arrow"}));
    EXPECT_EQ(getInvisiblesMappingFile(), mappingFile());
    const QString text = QString::fromUtf8(tovtest::readFile(mappingFile()));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\n<InvisiblesMapping>\n  <set>\n"
                                               "    <use>1</use>\n    <codepoint>0009</codepoint>\n"
                                               "    <sub>2192</sub>\n    <note>TAB: rightwards arrow</note>\n"
                                               "  </set>\n")))
        << qPrintable(text);
    EXPECT_EQ(text.count(QStringLiteral("<set>")), mappingDic->size());

    // Later reads take the file, numbering rows by position.
    const QList<MappingRow> built = rowValues();
    mappingDic.reset();
    makeMappingDictionary(tovtest::installedAlerts());
    EXPECT_EQ(rowValues(), built);
    EXPECT_EQ(mappingDic->firstKey(), 0);
    EXPECT_EQ(mappingDic->lastKey(), built.size() - 1);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(InvisibleMapping, DefaultTextEdgeCases) {
    const struct {
        QByteArray text;
        std::string built;    // the mapping after the default build (and its save)
        QByteArray inFile;    // a piece of the written file; empty: no file
        std::string readBack; // the mapping after reading the file into an absent mapping
    } cases[] = {
        // CR before LF stays in the note, through the file too.
        {"1\t0009\t2192\ttab\r\n1\t3000\t25A1\tspace\r\n", "0:1,0009,2192,tab\r;1:1,3000,25A1,space\r",
         "<note>tab&#13;</note>", "0:1,0009,2192,tab\r;1:1,3000,25A1,space\r"},
        // Lines of three or five fields are skipped but counted.
        {"head\ta\tb\n1\t0009\t2192\tn\n1\t2\t3\t4\t5\n\n0\t3000\t25A1\tm", "1:1,0009,2192,n;4:0,3000,25A1,m",
         "<codepoint>3000</codepoint>", "0:1,0009,2192,n;1:0,3000,25A1,m"},
        // Rows with an empty codepoint or sub are dropped when the file is written.
        {"1\t\t2192\ta\n1\t0009\t\tb\n1\t000A\t2193\tc", "2:1,000A,2193,c", "<codepoint>000A</codepoint>",
         "0:1,000A,2193,c"},
        // No row at all: an empty mapping and the empty root element, never a zero-byte file.
        {"x\ny\tz\n", "", "<?xml version=\"1.0\"?>\n<InvisiblesMapping/>\n", "absent"},
        // An empty note is written without content and does not read back.
        {"1\t0009\t2192\t", "0:1,0009,2192,", "<note/>", ""},
        // An empty default builds and writes nothing.
        {"", "absent", "", "absent"},
    };
    for (const auto& c : cases) {
        tovtest::RecordingAlertSink alerts;
        QDir(tovtest::dataHome() + QStringLiteral("/quimbrel")).removeRecursively();
        mappingDic.reset();
        useDefaultText(c.text);
        makeMappingDictionary(tovtest::installedAlerts());
        EXPECT_EQ(rows(), c.built) << c.text.constData();
        if (c.inFile.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(mappingFile())) << c.text.constData();
        } else {
            EXPECT_TRUE(tovtest::readFile(mappingFile()).contains(c.inFile)) << c.text.constData();
        }
        mappingDic.reset();
        makeMappingDictionary(tovtest::installedAlerts());
        EXPECT_EQ(rows(), c.readBack) << c.text.constData();
        EXPECT_TRUE(alerts.alerts.isEmpty()) << c.text.constData();
    }
}

TEST(InvisibleMapping, FileReadByPosition) {
    const QByteArray row = "<set><use>1</use><codepoint>0009</codepoint><sub>2192</sub><note>t</note></set>";
    const struct {
        QByteArray text;
        std::string expected; // the previous mapping is the marker row "7:1,0041,0042,kept"
    } cases[] = {
        {"<InvisiblesMapping>" + row + row + "</InvisiblesMapping>", "0:1,0009,2192,t;1:1,0009,2192,t"},
        {"<?xml version=\"1.0\"?>\n<!-- c -->\n<InvisiblesMapping>\n  " + row + "\n  <!-- c -->\n  junk\n  " +
             row + "\n</InvisiblesMapping>\n",
         "0:1,0009,2192,t;1:1,0009,2192,t"},
        // Other names, short rows skipped with gaps, children after the fourth ignored.
        {"<m><a><u>1</u><c>0009</c><s>2192</s><n>x</n></a><a><u>1</u><c>000A</c><s>2193</s></a>"
         "<a><u>0</u><c>3000</c><s>25A1</s><n>y</n><e>z</e></a></m>",
         "0:1,0009,2192,x;2:0,3000,25A1,y"},
        {"<m><set><use>1</use><codepoint/><sub>2192</sub><note>x</note></set>" + row + "</m>",
         "1:1,0009,2192,t"},
        // Rows present but none complete: an empty mapping.
        {"<m><set/><set><use>1</use></set></m>", ""},
        // No child elements: the mapping stays as it was.
        {"<InvisiblesMapping/>", "7:1,0041,0042,kept"},
        {"<InvisiblesMapping>\n  <!-- none -->\n</InvisiblesMapping>", "7:1,0041,0042,kept"},
    };
    for (const auto& c : cases) {
        tovtest::RecordingAlertSink alerts;
        ASSERT_TRUE(tovtest::writeFile(mappingFile(), c.text));
        mappingDic = QMap<qint64, MappingRow>{{7, kMarker}};
        makeMappingDictionary(tovtest::installedAlerts());
        EXPECT_EQ(rows(), c.expected) << c.text.constData();
        EXPECT_TRUE(alerts.alerts.isEmpty()) << c.text.constData();
    }
}

TEST(InvisibleMapping, UnreadableFileIsReportedAndKept) {
    for (const QByteArray& bad : {QByteArray(), QByteArray("<InvisiblesMapping><set>")}) {
        tovtest::RecordingAlertSink alerts;
        ASSERT_TRUE(tovtest::writeFile(mappingFile(), bad));
        mappingDic = QMap<qint64, MappingRow>{{7, kMarker}};
        makeMappingDictionary(tovtest::installedAlerts());
        makeMappingDictionary(tovtest::installedAlerts()); // reported at every read
        ASSERT_EQ(alerts.alerts.size(), 2);
        EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: ")));
        EXPECT_GT(alerts.alerts[0].message.size(), 11);
        EXPECT_EQ(rows(), "7:1,0041,0042,kept");
        EXPECT_EQ(tovtest::readFile(mappingFile()), bad);
    }
    // A write sets the unreadable file aside first, once.
    EXPECT_EQ(saveMappingFile(), 0);
    EXPECT_EQ(saveMappingFile(), 0);
    const QStringList aside =
        QDir(QFileInfo(mappingFile()).path())
            .entryList({QStringLiteral("InvisiblesMapping.xml.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(tovtest::readFile(QFileInfo(mappingFile()).path() + QLatin1Char('/') + aside[0]),
              QByteArray("<InvisiblesMapping><set>"));
    mappingDic.reset();
    makeMappingDictionary(tovtest::installedAlerts());
    EXPECT_EQ(rows(), "0:1,0041,0042,kept");
}

TEST(InvisibleMapping, MappingFileThatIsNoFileIsReportedAndSetAside) {
    const QString folder = QFileInfo(mappingFile()).path();
    for (const tovtest::NoDataFile kind : tovtest::kNoDataFiles) {
        SCOPED_TRACE(tovtest::nameOf(kind));
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(tovtest::makeNoDataFile(kind, mappingFile()));
        // In a child process with a time-out: a text view that waits on the FIFO or reads the
        // endless device fails here instead of holding the test program or filling the memory.
        const tovtest::ChildRun run = tovtest::runInChild([]() -> QByteArray {
            tovtest::RecordingAlertSink alerts;
            mappingDic = QMap<qint64, MappingRow>{{7, kMarker}};
            makeMappingDictionary(tovtest::installedAlerts());
            QByteArray report = QByteArray::fromStdString(rows()) + '\n';
            for (const Other::AlertRequest& alert : alerts.alerts)
                report += alert.message.toUtf8() + '\n';
            return report + QByteArray::number(saveMappingFile());
        });
        ASSERT_TRUE(run.finished) << "reading InvisiblesMapping.xml hung";
        ASSERT_EQ(run.exitCode, 0) << run.report.constData();
        const QStringList lines = QString::fromUtf8(run.report).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << run.report.constData();
        EXPECT_EQ(lines[0], QStringLiteral("7:1,0041,0042,kept")); // the mapping stays as it was
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("XML error: \u201CInvisiblesMapping.xml\u201D is ")))
            << qPrintable(lines[1]);
        EXPECT_EQ(lines[2], QStringLiteral("0")); // written

        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("InvisiblesMapping.xml.unreadable-*")},
                                   QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(tovtest::isNoDataFile(kind, folder + QLatin1Char('/') + aside[0]));
        EXPECT_TRUE(QFileInfo(mappingFile()).isFile() && !QFileInfo(mappingFile()).isSymLink());
    }
}

TEST(InvisibleMapping, FileTextInAscendingOrder) {
    mappingDic = QMap<qint64, MappingRow>{{5, {"1", "3000", "25A1", "c"}},
                                          {1, {"0", "0009", "2192", "a"}},
                                          {3, {"1", "000A", "", "b"}},
                                          {4, {"1", "", "2193", "d"}}};
    const QString text = makeMappingXML();
    EXPECT_LT(text.indexOf(QStringLiteral("0009")), text.indexOf(QStringLiteral("3000")));
    EXPECT_FALSE(text.contains(QStringLiteral("000A")));
    EXPECT_EQ(text.count(QStringLiteral("<set>")), 2);
    EXPECT_EQ(rows(), "1:0,0009,2192,a;5:1,3000,25A1,c");

    mappingDic.reset();
    EXPECT_EQ(makeMappingXML(), QStringLiteral("<?xml version=\"1.0\"?>\n<InvisiblesMapping/>\n"));
    // A text XML cannot carry builds nothing, and nothing is written.
    mappingDic = QMap<qint64, MappingRow>{{0, {"1", "0009", "2192", "bell\u0007"}}};
    EXPECT_TRUE(makeMappingXML().isEmpty());
    EXPECT_NE(saveMappingFile(), 0);
    EXPECT_FALSE(QFileInfo::exists(mappingFile()));
}

TEST(InvisibleMapping, ActiveSubstitutions) {
    EXPECT_TRUE(activeSubstitutions().isEmpty()); // no mapping
    EXPECT_TRUE(useInvisibleChar.isEmpty());
    mappingDic =
        QMap<qint64, MappingRow>{{7, {"1", "1F600", "0020", "last"}},     {0, {"1", "0009", "2192", ""}},
                                 {1, {"0", "0020", "00B7", "off"}},       {2, {"1", "3000", "25A1", ""}},
                                 {4, {"1", "0009", "21E5", "later tab"}}, {5, {"1", "XYZ", "2192", "bad"}},
                                 {6, {"1", "00a0", "10FFFF", "bad sub"}}, {8, {"yes", "000A", "2193", ""}}};
    using Sub = std::pair<char32_t, QString>;
    const QList<Sub> expected = {{0x9, QStringLiteral("→")},
                                 {0x3000, QStringLiteral("□")},
                                 {0x9, QStringLiteral("⇥")},
                                 {0x1F600, QStringLiteral(" ")}};
    EXPECT_EQ(activeSubstitutions(), expected);
    const QStringList characters = {QStringLiteral("\t"), QStringLiteral("\u3000"), QStringLiteral("\u00A0"),
                                    QStringLiteral("\U0001F600")};
    EXPECT_EQ(useInvisibleChar, characters);
    // Another pass keeps one of each; a later mapping adds to the list, which is never emptied.
    EXPECT_EQ(activeSubstitutions(), expected);
    EXPECT_EQ(useInvisibleChar, characters);
    mappingDic = QMap<qint64, MappingRow>{{0, {"1", "000D", "2190", ""}}};
    EXPECT_EQ(activeSubstitutions(), (QList<Sub>{{0xD, QStringLiteral("←")}}));
    EXPECT_EQ(useInvisibleChar, characters + QStringList{QStringLiteral("\r")});
}

TEST(InvisibleMapping, RemoveDuplicateMapping) {
    const struct {
        QStringList in, out;
    } cases[] = {
        {{"\t", "\n", "\t", "\u3000", "\n"}, {"\t", "\n", "\u3000"}},
        {{}, {}},
        {{"a"}, {"a"}},
        {{"a", "a", "a"}, {"a"}},
        {{"a", "A"}, {"a", "A"}},
    };
    for (const auto& c : cases) {
        QStringList list = c.in;
        EXPECT_EQ(&removeDuplicateMapping(list), &list);
        EXPECT_EQ(list, c.out) << qPrintable(c.in.join(QLatin1Char(',')));
    }
}

TEST(InvisibleMapping, FolderItemMakesTheFolders) {
    EXPECT_FALSE(QFileInfo::exists(tovtest::dataHome() + QStringLiteral("/quimbrel")));
    EXPECT_EQ(makeXMLFileFolderItem(), mappingFile());
    EXPECT_TRUE(QFileInfo(QFileInfo(mappingFile()).path()).isDir());
    EXPECT_FALSE(QFileInfo::exists(mappingFile()));
    EXPECT_TRUE(getInvisiblesMappingFile().isEmpty()); // folders alone are no file
}
