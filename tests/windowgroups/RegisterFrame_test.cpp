// RegisterFrame.xml: the records read back as written, by position, in every locale; a file that
// does not read is reported each time and never overwritten.
#include "TestSupport.h"
#include "shared/AppSupport.h"
#include "shared/UnreadableFile.h"
#include "windowgroups/RegisterFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace RegisterFrame;

namespace {

// Builds a shared group whose frames come first and name second, the order WindowGroupClass's
// aggregate initialisation takes them in; the frame list is moved in.
WindowGroupPtr group(const QString& name, QList<FrameClass> frames) {
    return std::make_shared<WindowGroupClass>(WindowGroupClass{std::move(frames), name});
}

// Compares the groups the pointers point to, not the pointers themselves, because ReadFile returns
// newly made objects; lists of different length, or with equal groups in another order, count as
// different.
bool sameGroups(const QList<WindowGroupPtr>& a, const QList<WindowGroupPtr>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(*a[i] == *b[i])) return false;
    return true;
}

// Groups that hold what the file has to carry: fractions, whole values, awkward names and kinds.
QList<WindowGroupPtr> awkwardGroups() {
    // One third has no finite decimal form, so it reads back exactly only if realText writes
    // enough digits.
    const double third = 1.0 / 3.0;
    // Names carry XML markup characters, tab, newline and carriage return; the third group has an
    // empty name and no frames; two groups share the name "Same", so duplicates must survive in
    // place; values include -0.0, a subnormal, 1e20 and -1e300.
    return {
        group(QStringLiteral("A & B <c> \"d\" 'e'"),
              {FrameClass{QStringLiteral("ThemePanel"), -12.5, third, 290, 590.75, QStringLiteral("1")},
               FrameClass{QStringLiteral("Document"), 500, 530, 655, 400, QStringLiteral("1")}}),
        group(QStringLiteral("tab\there\nline\rend"),
              {FrameClass{QStringLiteral("Toolbox"), 1e-7, -0.0, 123456.789, 1e20, QStringLiteral("")},
               FrameClass{QStringLiteral("findpanel"), 2.5e-320, -1e300, 0.1, 7, QStringLiteral("yes")}}),
        group(QString(), {}),
        group(QStringLiteral("Same"), {FrameClass{}}),
        group(QStringLiteral("Same"),
              {FrameClass{QStringLiteral("Document"), 1, 2, 3, 4, QStringLiteral("0")}}),
        group(QStringLiteral("日本語 -"), {FrameClass{QStringLiteral("Stock\u00A0Panel"), 1, 2, 3, 4, "1"}}),
    };
}

} // namespace

TEST(RegisterFrameFile, RealsAsText) {
    // The exact text realText must write: whole values without a point (-20 gives "-20"), 1e20 in
    // exponent form "1e+20", yet 123456789012 in plain digits.
    const struct {
        double value;
        const char* text;
    } writes[] = {{100, "100"}, {-12.5, "-12.5"}, {0.1, "0.1"},    {590.75, "590.75"},
                  {0, "0"},     {-20, "-20"},     {1e20, "1e+20"}, {123456789012.0, "123456789012"}};
    for (const auto& w : writes)
        EXPECT_EQ(realText(w.value), QString::fromLatin1(w.text)) << w.text;
    // Whole values never get a decimal point; every value reads back the same.
    for (const double value : {1.0 / 3.0, -2.0 / 7.0, 1e-7, 5e-324, 1.7976931348623157e308, 65536.0, -0.0}) {
        const QString text = realText(value);
        // EXPECT_EQ compares doubles exactly; since -0.0 == 0.0 holds, the sign check on the next
        // line is what catches a lost minus sign on zero.
        EXPECT_EQ(realValue(text), value) << qPrintable(text);
        EXPECT_EQ(std::signbit(realValue(text)), std::signbit(value)) << qPrintable(text);
    }

    const double inf = std::numeric_limits<double>::infinity();
    // realValue reads a leading number and stops at the first character that cannot continue it:
    // "12abc" gives 12 and "1,5" gives 1. Text with no leading number ("abc", "--1", "0x10",
    // full-width digits) gives 0; leading spaces are skipped; overflow gives an infinity and
    // underflow gives 0.
    const struct {
        const char* text;
        double value;
    } reads[] = {{"", 0},        {"abc", 0},       {"12abc", 12}, {"  7.5", 7.5}, {"+3", 3},
                 {"1,5", 1},     {"-.5", -0.5},    {"--1", 0},    {"+-1", 0},     {"1e3", 1000},
                 {"1e999", inf}, {"-1e999", -inf}, {"1e-999", 0}, {"0x10", 0},    {"１２", 0}};
    for (const auto& r : reads)
        EXPECT_EQ(realValue(QString::fromUtf8(r.text)), r.value) << r.text;
}

TEST(RegisterFrameFile, WritesTheFormAndReadsItBack) {
    // Asking for the path makes the folders on the way, which the next two checks rely on.
    const QString path = getFile();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path)); // the folders are made, the file is not
    EXPECT_TRUE(QFileInfo(QFileInfo(path).path()).isDir());

    // The sink's list is checked at the end: neither the two saves nor the reads may raise an
    // alert.
    tovtest::RecordingAlertSink alerts;
    // &, " and < in the name must come out as &amp;, &quot; and &lt; in the attribute; 20.5 keeps
    // its point, while 10, 600 and 400 have none.
    const QList<WindowGroupPtr> one = {
        group(QStringLiteral("A&\"<"), {FrameClass{QStringLiteral("Document"), 10, 20.5, 600, 400, "1"}})};
    ASSERT_TRUE(SaveFile(tovtest::installedAlerts(), one));
    // contains is used so that a declaration or line breaks around the root element do not fail
    // the check.
    const QByteArray bytes = tovtest::readFile(path);
    EXPECT_TRUE(bytes.contains("<register><group name=\"A&amp;&quot;&lt;\"><frame kind=\"Document\" "
                               "visible=\"1\" x=\"10\" y=\"20.5\" width=\"600\" height=\"400\"/></group>"
                               "</register>"))
        << bytes.constData();
    EXPECT_TRUE(sameGroups(ReadFile(tovtest::installedAlerts()), one));

    const QList<WindowGroupPtr> groups = awkwardGroups();
    // The second save replaces the first file's content completely; reading back must give exactly
    // the awkward groups.
    ASSERT_TRUE(SaveFile(tovtest::installedAlerts(), groups));
    EXPECT_TRUE(sameGroups(ReadFile(tovtest::installedAlerts()), groups));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(RegisterFrameFile, ReadsBackUnderADecimalComma) {
    // A locale whose only category is a decimal comma, compiled here so that the test does not
    // depend on the locales the machine happens to have.
    const QString folder = tovtest::freshFolder(QStringLiteral("locales"));
    // A locale source whose only category, LC_NUMERIC, has a comma as decimal point and a full
    // stop as thousands separator.
    ASSERT_TRUE(tovtest::writeFile(folder + QStringLiteral("/comma.src"),
                                   "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                                   "grouping 3;3\nEND LC_NUMERIC\n"));
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-c"), QStringLiteral("-i"), folder + QStringLiteral("/comma.src"),
                     QStringLiteral("-f"), QStringLiteral("UTF-8"), folder + QStringLiteral("/comma.UTF-8")});
    // localedef gets no input on stdin; closing the channel keeps it from waiting for any.
    localedef.closeWriteChannel();
    // The test is skipped, not failed, when localedef is missing, too slow, or leaves no compiled
    // LC_NUMERIC.
    if (!localedef.waitForFinished(tovtest::kPatientMs) ||
        !QFileInfo::exists(folder + QStringLiteral("/comma.UTF-8/LC_NUMERIC")))
        GTEST_SKIP() << "localedef could not make a decimal-comma locale";
    // LOCPATH makes the C library look for "comma.UTF-8" in this folder, so the next setlocale
    // call finds it.
    qputenv("LOCPATH", folder.toLocal8Bit());
    // Copied into a string because the next setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "comma.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // Qt's default locale gets a decimal comma too, so formatting that follows either Qt's locale
    // or the C locale would show up.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    const QList<WindowGroupPtr> groups = awkwardGroups();
    tovtest::RecordingAlertSink alerts;
    ASSERT_TRUE(SaveFile(tovtest::installedAlerts(), groups));
    const QByteArray bytes = tovtest::readFile(getFile());
    // The file still holds points: -12.5 stays "-12.5" under the comma locale.
    EXPECT_TRUE(bytes.contains("x=\"-12.5\"")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("height=\"590.75\"")) << bytes.constData();
    EXPECT_TRUE(sameGroups(ReadFile(tovtest::installedAlerts()), groups));
    // "1,5" still reads as 1, so realValue does not take the C locale's decimal comma.
    EXPECT_EQ(realValue(QStringLiteral("1,5")), 1.0);
    EXPECT_TRUE(alerts.alerts.isEmpty());

    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(RegisterFrameFile, ReadsByPosition) {
    const QString path = getFile();
    const QList<WindowGroupPtr> expected = {
        group(QStringLiteral("One"), {FrameClass{QStringLiteral("FindPanel"), 1.5, 2, 3, 4, "1"},
                                      FrameClass{QStringLiteral("Document"), 5, 6, 7, 8, "0"}}),
        group(QStringLiteral("Empty"), {}),
    };
    // The same two groups in two forms. The first adds a declaration, comments, indentation and
    // explicit end tags; the second uses other element names and reverses the attribute order.
    // Both must read alike, so elements are taken by nesting depth and attributes by name.
    const struct {
        const char* what;
        const char* text;
    } files[] = {
        {"indented, with a declaration and comments",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- groups -->\n<register>\n\t<group name=\"One\">\n"
         "\t\t<frame kind=\"FindPanel\" visible=\"1\" x=\"1.5\" y=\"2\" width=\"3\" height=\"4\"/>\n"
         "\t\t<!-- the window -->\n"
         "\t\t<frame kind=\"Document\" visible=\"0\" x=\"5\" y=\"6\" width=\"7\" height=\"8\"></frame>\n"
         "\t</group>\n  <group name=\"Empty\"/>\n</register>\n"},
        {"other element names, other attribute order",
         "<layouts><set name=\"One\"><w height=\"4\" width=\"3\" y=\"2\" x=\"1.5\" visible=\"1\" "
         "kind=\"FindPanel\"/><w kind=\"Document\" visible=\"0\" x=\"5\" y=\"6\" width=\"7\" "
         "height=\"8\"/></set><set name=\"Empty\"></set></layouts>"},
    };
    for (const auto& file : files) {
        ASSERT_TRUE(tovtest::writeFile(path, file.text));
        tovtest::RecordingAlertSink alerts;
        // Each file is read with a fresh sink, so an alert is tied to the file that raised it.
        EXPECT_TRUE(sameGroups(ReadFile(tovtest::installedAlerts()), expected)) << file.what;
        EXPECT_TRUE(alerts.alerts.isEmpty()) << file.what;
    }

    // Missing attributes read as empty texts and zeros: the frame is hidden.
    ASSERT_TRUE(tovtest::writeFile(path, "<r><g><f kind=\"StockPanel\" x=\"9\"/></g><g/></r>"));
    // Both groups lack a name and read as empty; the frame's missing y, width and height read as 0
    // and its missing visible as "".
    EXPECT_TRUE(sameGroups(ReadFile(tovtest::installedAlerts()),
                           {group(QString(), {FrameClass{QStringLiteral("StockPanel"), 9, 0, 0, 0, ""}}),
                            group(QString(), {})}));
    // A root without children, and a zero-byte file, are no groups and no message.
    for (const char* text : {"<register/>", ""}) {
        ASSERT_TRUE(tovtest::writeFile(path, text));
        tovtest::RecordingAlertSink alerts;
        // Both an empty root and a zero-byte file give an empty list and no alert, unlike the
        // truncated file in the next test.
        EXPECT_TRUE(ReadFile(tovtest::installedAlerts()).isEmpty()) << text;
        EXPECT_TRUE(alerts.alerts.isEmpty()) << text;
    }
}

TEST(RegisterFrameFile, AnEmptyListRemovesTheFile) {
    const QString path = getFile();
    tovtest::RecordingAlertSink alerts;
    ASSERT_TRUE(SaveFile(tovtest::installedAlerts(), awkwardGroups()));
    ASSERT_TRUE(QFileInfo::exists(path));
    // Saving an empty list deletes the file and still reports success.
    EXPECT_TRUE(SaveFile(tovtest::installedAlerts(), {}));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(ReadFile(tovtest::installedAlerts()).isEmpty());
    // Nothing to remove: nothing happens and nothing is said.
    EXPECT_TRUE(SaveFile(tovtest::installedAlerts(), {}));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // Counts hidden files too, so no temporary or leftover file of the save may stay in the
    // folder.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST(RegisterFrameFile, ATruncatedFileIsReportedEachTimeAndSetAside) {
    const QString path = getFile();
    const QString folder = QFileInfo(path).path();
    // The text stops inside an attribute value, so the XML cannot parse.
    const QByteArray truncated = "<register><group name=\"A\"><frame kind=\"Document\" visible=\"1\" x=\"1";
    const QList<WindowGroupPtr> groups = awkwardGroups();
    // Runs once saving groups and once saving an empty list; the bad file must be set aside in
    // both cases.
    for (const bool emptyList : {false, true}) {
        // Removing the whole folder keeps a set-aside copy from the first round out of the second
        // round's count.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(tovtest::writeFile(path, truncated));
        {
            tovtest::RecordingAlertSink alerts;
            EXPECT_TRUE(ReadFile(tovtest::installedAlerts()).isEmpty());
            // A second read reports again: a failed read is not remembered.
            EXPECT_TRUE(ReadFile(tovtest::installedAlerts()).isEmpty());
            ASSERT_EQ(alerts.alerts.size(), 2);
            for (const Other::AlertRequest& alert : alerts.alerts) {
                // "XML error: " is 11 characters long, so the size check below requires some
                // detail after the prefix.
                EXPECT_TRUE(alert.message.startsWith(QStringLiteral("XML error: ")));
                EXPECT_GT(alert.message.size(), 11);
            }
        }
        tovtest::RecordingAlertSink alerts;
        ASSERT_TRUE(SaveFile(tovtest::installedAlerts(), emptyList ? QList<WindowGroupPtr>{} : groups));
        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("RegisterFrame.xml.unreadable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << emptyList;
        // The set-aside copy holds the truncated bytes unchanged.
        EXPECT_EQ(tovtest::readFile(folder + QLatin1Char('/') + aside[0]), truncated);
        // With an empty list no new file is written, but the unreadable one is still moved aside
        // rather than left in place.
        EXPECT_EQ(QFileInfo::exists(path), !emptyList);
        if (!emptyList) {
            EXPECT_TRUE(sameGroups(ReadFile(tovtest::installedAlerts()), groups));
        }
        EXPECT_TRUE(alerts.alerts.isEmpty());
    }
}

TEST(RegisterFrameFile, TextsXmlCannotHoldAreReplacedNotRefused) {
    // U+0001, U+0007, U+001B and a lone high surrogate cannot appear in XML. Saving still
    // succeeds, and each one reads back as U+FFFD. The tab and newline in the awkward groups are
    // allowed and survive unchanged.
    const QList<WindowGroupPtr> groups = {
        group(QStringLiteral("a\u0001b") + QChar(0xD800),
              {FrameClass{QStringLiteral("Doc\u0007"), 1, 2, 3, 4, QStringLiteral("\u001B")}})};
    tovtest::RecordingAlertSink alerts;
    ASSERT_TRUE(SaveFile(tovtest::installedAlerts(), groups));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    const QList<WindowGroupPtr> read = ReadFile(tovtest::installedAlerts());
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0]->Name, QStringLiteral("a\uFFFDb\uFFFD"));
    ASSERT_EQ(read[0]->Frames.size(), 1);
    EXPECT_EQ(read[0]->Frames[0].Kind, QStringLiteral("Doc\uFFFD"));
    EXPECT_EQ(read[0]->Frames[0].Visible, QStringLiteral("\uFFFD"));
}

// While the data folder cannot be made (XDG_DATA_HOME below a plain file) there is no file to
// write: the message names the file where it would have been, and no file appears.
TEST(RegisterFrameFile, NoDataFolderNamesTheFileInTheSaveError) {
    // A plain file standing where a folder would be, so no data folder can be made below it.
    const QString plain = tovtest::freshFolder(QStringLiteral("register-nowhere")) + QStringLiteral("/plain");
    ASSERT_TRUE(tovtest::writeFile(plain, "x"));
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(plain + QStringLiteral("/share")));
    const QString path = getFile();
    const QString expected = Other::applicationSupportFolderPath() + QStringLiteral("/RegisterFrame.xml");
    tovtest::RecordingAlertSink alerts;
    const bool saved = SaveFile(tovtest::installedAlerts(), awkwardGroups());
    // Restored straight after the save, before any ASSERT can return early and leave the variable
    // pointing below the plain file.
    qputenv("XDG_DATA_HOME", old);
    // An empty path is how getFile reports that the folder could not be made.
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(saved);
    ASSERT_EQ(alerts.alerts.size(), 1);
    // The message carries errno's number; the explanation gives the would-be path and then the
    // system's text for that error on the next line.
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Save error: %1").arg(ENOENT));
    EXPECT_EQ(alerts.alerts[0].explanation,
              expected + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_FALSE(QFileInfo::exists(expected));
}
