// The six file types read back exactly, and their dialog filters match the right files.
#include "TestSupport.h"
#include "shared/FileTypes1.h"

#include <QDir>
#include <gtest/gtest.h>

using FileTypes1::FileType;

TEST(FileTypes1, RecordsAsBuilt) {
    // The case holds a reference, so the test can check that each accessor returns the very record
    // stored in all().
    const struct {
        const FileType& type;
        const char* name;
        const char* extensions;
        const char* macType;
        const char* macCreator;
        const char* uti;
        const char* conformsTo;
        const char* filter;
    } cases[] = {
        {FileTypes1::Theme(), "Theme File", ".theme", "", "????", "", "", "Theme File (*.theme)"},
        {FileTypes1::txt(), "text/plain", ".txt;.text", "", "????", "public.text", "public.content",
         "text/plain (*.txt *.text)"},
        {FileTypes1::FormattingSet(), "Diriv Formatting Set File", ".set", "", "", "", "",
         "Diriv Formatting Set File (*.set)"},
        {FileTypes1::Checkup(), "Checkup Item File", ".duzezi", "", "", "", "",
         "Checkup Item File (*.duzezi)"},
        {FileTypes1::xml(), "XML File", ".xml", "", "????", "public.xml", "", "XML File (*.xml)"},
        {FileTypes1::Any(), "special/any", "", "????", "????", "", "", "special/any (*)"},
    };
    // all() must hold exactly these six types in this order.
    ASSERT_EQ(FileTypes1::all().size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(&FileTypes1::all()[i], &c.type) << c.name; // the accessors give the list's records
        EXPECT_EQ(c.type.Name, QLatin1String(c.name));
        EXPECT_EQ(c.type.Extensions, QLatin1String(c.extensions)) << c.name;
        EXPECT_EQ(c.type.MacType, QLatin1String(c.macType)) << c.name;
        EXPECT_EQ(c.type.MacCreator, QLatin1String(c.macCreator)) << c.name;
        // MIMEType is empty for all six, even for txt, whose Name is "text/plain".
        EXPECT_TRUE(c.type.MIMEType.isEmpty()) << c.name;
        EXPECT_EQ(c.type.UTI, QLatin1String(c.uti)) << c.name;
        EXPECT_EQ(c.type.ConformsTo, QLatin1String(c.conformsTo)) << c.name;
        EXPECT_TRUE(c.type.Imported) << c.name;
        // The filter is the Name followed by each extension written as "*" plus the extension,
        // joined by spaces in parentheses. Any has no extensions, so it gives "(*)".
        EXPECT_EQ(FileTypes1::nameFilter(c.type), QLatin1String(c.filter));
    }
}

TEST(FileTypes1, PatternsPickTheirFiles) {
    const QString folder = tovtest::freshFolder(QStringLiteral("types"));
    // "g.themes" and "h" are decoys: one has a longer extension, the other has none.
    for (const char* name : {"a.theme", "b.set", "c.duzezi", "d.txt", "e.text", "f.xml", "g.themes", "h"})
        ASSERT_TRUE(tovtest::writeFile(folder + u'/' + QLatin1String(name), "x"));
    const QDir dir(folder);
    const auto match = [&](const FileType& type) {
        // The patterns serve as QDir name filters. Matches come sorted by name and joined with
        // spaces.
        return dir.entryList(FileTypes1::patterns(type), QDir::Files, QDir::Name).join(u' ');
    };
    // "g.themes" must not match, so each pattern has to cover the whole extension.
    EXPECT_EQ(match(FileTypes1::Theme()), QStringLiteral("a.theme"));
    EXPECT_EQ(match(FileTypes1::FormattingSet()), QStringLiteral("b.set"));
    EXPECT_EQ(match(FileTypes1::Checkup()), QStringLiteral("c.duzezi"));
    EXPECT_EQ(match(FileTypes1::txt()), QStringLiteral("d.txt e.text"));
    EXPECT_EQ(match(FileTypes1::xml()), QStringLiteral("f.xml"));
    // Any must match all eight files, which gives seven separating spaces.
    EXPECT_EQ(match(FileTypes1::Any()).count(u' '), 7);
}
