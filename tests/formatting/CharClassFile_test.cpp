// CharacterClasses.xml as real files under the test's HOME: written as built and read back, the
// reading rules, and the launch taking and writing the built-in classes when the first class is
// still empty, with an unreadable file set aside first.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "formatting/CharacterClasses.h"
#include "formatting/FormattingFile.h"
#include "formatting/ui/FormattingLinks.h"
#include "shared/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Formatting;

namespace {

const QString kNames[] = {QStringLiteral("WhitespacesA"), QStringLiteral("WhitespacesB"),
                          QStringLiteral("FullWidthLeftBrackets"), QStringLiteral("FullWidthRightBrackets"),
                          QStringLiteral("FullWidthChars")};

// The element names and "charClass" values of the file as it stands.
QList<QPair<QString, QString>> stored() {
    QList<QPair<QString, QString>> out;
    const XmlDocument doc = XmlDocument::parse(tovtest::readFile(getCharClassFile()));
    const XmlElement root = doc.documentElement();
    if (root.name != QStringLiteral("CharacterClass") || !root.attributes.isEmpty()) return out;
    for (const XmlElement& element : root.children)
        out.append({element.name, element.attributes.size() == 1
                                      ? element.attribute(QStringLiteral("charClass"))
                                      : QStringLiteral("(attributes)")});
    return out;
}

QList<QPair<QString, QString>> expectedStored(const CharClasses& c) {
    return {{kNames[0], c.whitespacesA},
            {kNames[1], c.whitespacesB},
            {kNames[2], c.fullWidthLeftBrackets},
            {kNames[3], c.fullWidthRightBrackets},
            {kNames[4], c.fullWidthChars}};
}

QStringList setAside() {
    return QFileInfo(getCharClassFile())
        .dir()
        .entryList({QStringLiteral("CharacterClasses.xml.unreadable-*")}, QDir::Files);
}

} // namespace

TEST(CharClassFile, WrittenAsBuiltAndReadBack) {
    tovtest::RecordingAlertSink alerts;
    CharClasses classes = builtInCharClasses();
    classes.whitespacesB = QStringLiteral("[ \t\n\r<&>\"'\u3000]");
    setCurrentCharClasses(classes);
    ASSERT_TRUE(saveCharClassFile(tovtest::installedAlerts()));

    const QByteArray bytes = tovtest::readFile(getCharClassFile());
    EXPECT_EQ(bytes.count('\n'), 2) << bytes.constData(); // after the declaration and at the end
    EXPECT_TRUE(bytes.contains("<CharacterClass><WhitespacesA charClass=\"[\\x{0009}")) << bytes.constData();
    EXPECT_EQ(stored(), expectedStored(classes));
    EXPECT_EQ(stored().last().second.size(), 2519);

    setCurrentCharClasses({});
    getCharClassSetting(tovtest::installedAlerts());
    EXPECT_EQ(currentCharClasses(), classes);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(CharClassFile, ReadingRules) {
    tovtest::RecordingAlertSink alerts;
    const CharClasses before{QStringLiteral("[a]"), QStringLiteral("[b]"), QStringLiteral("[c]"),
                             QStringLiteral("[d]"), QStringLiteral("[e]")};
    struct Case {
        QByteArray file;
        CharClasses after;
    };
    const Case cases[] = {
        // Missing and zero-byte files, and a root without children, change nothing.
        {QByteArray(), before},
        {"<CharacterClass/>", before},
        // Any letter case; others skipped; a later element wins; a missing attribute is empty; an
        // element not there keeps its class; the root's name is not tested.
        {"<Other><whitespacesa charClass=\"[1]\"/><Extra charClass=\"[x]\"/>"
         "<FULLWIDTHCHARS charClass=\"[2]\"/><FullWidthChars charClass=\"[3]\"/>"
         "<FullWidthLeftBrackets/></Other>",
         {QStringLiteral("[1]"), QStringLiteral("[b]"), QString(), QStringLiteral("[d]"),
          QStringLiteral("[3]")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.constData());
        ASSERT_TRUE(tovtest::writeFile(getCharClassFile(), c.file));
        setCurrentCharClasses(before);
        getCharClassSetting(tovtest::installedAlerts());
        EXPECT_EQ(currentCharClasses(), c.after);
        EXPECT_EQ(tovtest::readFile(getCharClassFile()), c.file); // reading never writes
    }
    QFile::remove(getCharClassFile());
    setCurrentCharClasses(before);
    getCharClassSetting(tovtest::installedAlerts());
    EXPECT_EQ(currentCharClasses(), before);
    EXPECT_FALSE(QFile::exists(getCharClassFile()));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(CharClassFile, LaunchTakesTheBuiltInsWhenTheFirstClassIsEmpty) {
    tovtest::RecordingAlertSink alerts;

    // No file: the built-ins are taken and written.
    ASSERT_FALSE(QFile::exists(getCharClassFile()));
    App::Event_Open();
    EXPECT_EQ(currentCharClasses(), builtInCharClasses());
    EXPECT_EQ(stored(), expectedStored(builtInCharClasses()));

    // Stored classes are kept as they are, the file untouched.
    const QByteArray own = "<CharacterClass><WhitespacesA charClass=\"[ ]\"/></CharacterClass>";
    ASSERT_TRUE(tovtest::writeFile(getCharClassFile(), own));
    setCurrentCharClasses({});
    App::Event_Open();
    EXPECT_EQ(currentCharClasses().whitespacesA, QStringLiteral("[ ]"));
    EXPECT_TRUE(currentCharClasses().fullWidthChars.isEmpty());
    EXPECT_EQ(tovtest::readFile(getCharClassFile()), own);

    // An empty first class replaces all five, even those that were set.
    ASSERT_TRUE(tovtest::writeFile(getCharClassFile(), "<CharacterClass><WhitespacesA charClass=\"\"/>"
                                                       "<WhitespacesB charClass=\"[b]\"/></CharacterClass>"));
    setCurrentCharClasses({});
    App::Event_Open();
    EXPECT_EQ(currentCharClasses(), builtInCharClasses());
    EXPECT_EQ(stored(), expectedStored(builtInCharClasses()));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_TRUE(setAside().isEmpty());

    // A file that does not read: "XML error: ", then set aside before the built-ins are written.
    const QByteArray broken = "<CharacterClass><WhitespacesA charClass=\"[x]\">";
    ASSERT_TRUE(tovtest::writeFile(getCharClassFile(), broken));
    setCurrentCharClasses({});
    App::Event_Open();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: ")));
    EXPECT_EQ(currentCharClasses(), builtInCharClasses());
    EXPECT_EQ(stored(), expectedStored(builtInCharClasses()));
    const QStringList aside = setAside();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(tovtest::readFile(QFileInfo(getCharClassFile()).dir().filePath(aside[0])), broken);
}
