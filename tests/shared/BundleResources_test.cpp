// Shipped Resources files: read once and cached, bytes untouched, and the shipped files themselves.
#include "TestSupport.h"
#include "shared/BundleResources.h"
#include "shared/ResourcesFolder.h"
#include "shared/forCodePoint.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QSet>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace {

// Pairs an accessor with the file it reads from the Resources folder, so one loop can cover every
// accessor.
struct Accessor {
    QByteArray (*fn)();
    const char* file;
};

// BytesComeBackUnchanged writes each row's file and expects that row's accessor to return its
// bytes. ShippedPicturesAreValidSvg parses every row whose file ends in .svg.
const Accessor kAccessors[] = {
    {&BundleResources::Add, "Add.svg"},
    {&BundleResources::AddDisabled, "AddDisabled.svg"},
    {&BundleResources::AddPressed, "AddPressed.svg"},
    {&BundleResources::Remove, "Remove.svg"},
    {&BundleResources::RemoveDisabled, "RemoveDisabled.svg"},
    {&BundleResources::RemovePressed, "RemovePressed.svg"},
    {&BundleResources::DMAdd, "DMAdd.svg"},
    {&BundleResources::DMAddDisabled, "DMAddDisabled.svg"},
    {&BundleResources::DMAddPressed, "DMAddPressed.svg"},
    {&BundleResources::DMRemove, "DMRemove.svg"},
    {&BundleResources::DMRemoveDisabled, "DMRemoveDisabled.svg"},
    {&BundleResources::DMRemovePressed, "DMRemovePressed.svg"},
    {&BundleResources::Setting, "Setting.svg"},
    {&BundleResources::DMSetting, "DMSetting.svg"},
    {&BundleResources::Advance, "Advance.svg"},
    {&BundleResources::DMAdvance, "DMAdvance.svg"},
    {&BundleResources::HamburgerButton, "HamburgerButton.svg"},
    {&BundleResources::iconopen, "icon-open.svg"},
    {&BundleResources::iconsave, "icon-save.svg"},
    {&BundleResources::iconnew, "icon-new.svg"},
    {&BundleResources::DefaultInvisibleCharMapping, "DefaultInvisibleCharMapping.txt"},
};

// The folder is set before the caches are reset, so the next call of any accessor reads from this
// new folder and not bytes cached by an earlier test.
QString useFreshResources(const char* name) {
    const QString folder = tovtest::freshFolder(QString::fromLatin1(name));
    Bundle::setResourcesFolder(folder);
    BundleResources::resetCachesForTesting();
    return folder;
}

// The rows of the shipped default mapping: lines of exactly four TAB-separated fields.
QList<QStringList> shippedMappingRows() {
    QList<QStringList> rows;
    // Splits on '\n' only, so a CR at a line's end would stay in the last field. Blank lines and
    // lines with any other number of fields are dropped without notice.
    for (const QByteArray& line : BundleResources::DefaultInvisibleCharMapping().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(u'\t');
        if (fields.size() == 4) rows.append(fields);
    }
    return rows;
}

} // namespace

// The first call caches: rewriting the file, or deleting it, leaves Setting returning the first
// bytes.
TEST(BundleResources, FirstCallReadsLaterCallsKeepTheBytes) {
    const QString folder = useFreshResources("res-cache");
    const QString path = folder + QStringLiteral("/Setting.svg");
    ASSERT_TRUE(tovtest::writeFile(path, "first"));
    EXPECT_EQ(BundleResources::Setting(), QByteArray("first"));
    ASSERT_TRUE(tovtest::writeFile(path, "changed"));
    EXPECT_EQ(BundleResources::Setting(), QByteArray("first"));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(BundleResources::Setting(), QByteArray("first"));
}

// A missing file is cached as empty too, so writing it later changes nothing until the caches are
// reset.
TEST(BundleResources, MissingFileStaysEmptyForTheRun) {
    const QString folder = useFreshResources("res-missing");
    EXPECT_TRUE(BundleResources::Advance().isEmpty());
    ASSERT_TRUE(tovtest::writeFile(folder + QStringLiteral("/Advance.svg"), "back again"));
    EXPECT_TRUE(BundleResources::Advance().isEmpty());
    // Other accessors keep their own state.
    EXPECT_EQ(BundleResources::DMAdvance(), QByteArray());
    // Add is first read only after its file exists, so it gets the bytes even though Advance
    // stayed empty.
    ASSERT_TRUE(tovtest::writeFile(folder + QStringLiteral("/Add.svg"), "add"));
    EXPECT_EQ(BundleResources::Add(), QByteArray("add"));

    // No Resources folder at all.
    Bundle::setResourcesFolder(folder + QStringLiteral("/nowhere"));
    // After this reset, Add reads again from a folder that doesn't exist and comes back empty.
    BundleResources::resetCachesForTesting();
    EXPECT_TRUE(BundleResources::Add().isEmpty());
    BundleResources::setUnicodeChecker({QStringLiteral("12354")}); // nothing to run here
}

TEST(BundleResources, BytesComeBackUnchanged) {
    const QString folder = useFreshResources("res-bytes");
    // The literal is split so that "a" is not read as another hex digit of the escape before it.
    // The bytes mix a byte-order mark, CR, LF and CRLF endings, a NUL and invalid UTF-8, so any
    // text decoding or newline handling would change them.
    const QByteArray bytes("\xEF\xBB\xBF"
                           "a\r\nb\rc\n\xFF\xFE\x00\x80 \xC3(\tend",
                           23);
    // Each file gets its own name appended, so two accessors reading each other's files would show
    // as a mismatch.
    for (const Accessor& a : kAccessors)
        ASSERT_TRUE(tovtest::writeFile(folder + u'/' + QString::fromLatin1(a.file), bytes + a.file));
    for (const Accessor& a : kAccessors)
        EXPECT_EQ(a.fn(), bytes + a.file) << a.file;
}

TEST(BundleResources, ShippedPicturesAreValidSvg) {
    for (const Accessor& a : kAccessors) {
        const QByteArray bytes = a.fn();
        ASSERT_FALSE(bytes.isEmpty()) << a.file;
        // DefaultInvisibleCharMapping.txt is only checked for being non-empty, not parsed as SVG.
        if (!QByteArray(a.file).endsWith(".svg")) continue;
        QSvgRenderer renderer(bytes);
        EXPECT_TRUE(renderer.isValid()) << a.file;
        EXPECT_FALSE(renderer.defaultSize().isEmpty()) << a.file;
    }
    // The add half fills x 0..17 of the 35-point control, the remove half x 18..34.
    EXPECT_EQ(QSvgRenderer(BundleResources::Add()).defaultSize(), QSize(18, 18));
    EXPECT_EQ(QSvgRenderer(BundleResources::Remove()).defaultSize(), QSize(17, 18));
}

// Rows need a 0/1 flag, two code fields that round-trip, a substitute outside the private use
// areas and a non-empty last field. The mapped codes must include every needed one and none twice.
TEST(BundleResources, DefaultMappingRows) {
    const QList<QStringList> rows = shippedMappingRows();
    QStringList mapped;
    for (const QStringList& row : rows) {
        EXPECT_TRUE(row[0] == QStringLiteral("1") || row[0] == QStringLiteral("0"));
        for (const QString& code : {row[1], row[2]}) {
            // Uppercase hex that converts to one character and back.
            EXPECT_EQ(forCodePoint::CharacterToCodepoint(forCodePoint::CodepointToCharacter(code)), code);
        }
        // Parsed as hex: "E000" gives 0xE000, the first code of the BMP private use area, and
        // fails. Anything from 0xF0000 up falls in the supplementary private use planes.
        const uint sub = row[2].toUInt(nullptr, 16);
        EXPECT_FALSE((sub >= 0xE000 && sub <= 0xF8FF) || sub >= 0xF0000) << qPrintable(row[2]);
        EXPECT_FALSE(row[3].isEmpty());
        mapped.append(row[1]);
    }
    for (const char* needed :
         {"0009", "000A", "000D", "3000", "00A0", "200B", "200C", "200D", "2060", "FEFF", "2028", "2029"})
        EXPECT_TRUE(mapped.contains(QString::fromLatin1(needed))) << needed;
    // The set drops duplicates, so the sizes match only when no code is mapped twice.
    EXPECT_EQ(mapped.size(), QSet<QString>(mapped.begin(), mapped.end()).size());
}

TEST(BundleResources, DefaultMappingSubstitutesAreInTheInvisiblesFonts) {
    const QList<QStringList> rows = shippedMappingRows();
    ASSERT_FALSE(rows.isEmpty());
    const QStringList installed = QFontDatabase::families();
    int checked = 0;
    for (const char* family :
         {"DejaVu Sans", "DejaVu Sans Mono", "Noto Sans CJK JP", "DejaVu Serif", "Noto Sans Mono CJK JP"}) {
        const QString name = QString::fromLatin1(family);
        if (!installed.contains(name)) continue;
        ++checked;
        QFont font(name);
        // Without merging, Qt could take a glyph from a fallback family and report a character as
        // supported by this one.
        font.setStyleStrategy(QFont::NoFontMerging);
        const QRawFont raw = QRawFont::fromFont(font);
        // Fails here if Qt resolved another family, rather than checking the wrong font.
        ASSERT_EQ(raw.familyName(), name);
        for (const QStringList& row : rows)
            EXPECT_TRUE(raw.supportsCharacter(row[2].toUInt(nullptr, 16)))
                << family << " U+" << qPrintable(row[2]);
    }
    // Skips only when no listed family is installed; any installed one is fully checked.
    if (checked == 0) GTEST_SKIP() << "none of the invisibles fonts is installed";
}
