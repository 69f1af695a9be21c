// Extended attributes on real files: set, read, list, remove, and the "none" answers.
#include "TestSupport.h"
#include "shared/ExtendedAttributes.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace {
// A fresh file in the temporary HOME.
QString makeFile() {
    // Returns an empty string when the write fails; the skip macro asserts against that before
    // using the file.
    const QString file = tovtest::freshFolder(QStringLiteral("xattr")) + QStringLiteral("/doc.txt");
    return tovtest::writeFile(file, "text") ? file : QString();
}

// False when the file's file system keeps no user attributes (the test then skips).
bool keepsUserAttributes(const QString& file) {
    // set and remove return 0 on success or an errno value. Requiring the remove to succeed means
    // the probe leaves nothing behind, so the empty-list checks still hold.
    return XAttr::set(file, "user.probe", "1") != ENOTSUP && XAttr::remove(file, "user.probe") == 0;
}
} // namespace

// Written as a macro so that the ASSERT and GTEST_SKIP return from the test body itself, which a
// helper function could not do.
#define SKIP_WITHOUT_USER_ATTRIBUTES(file)                                                                   \
    ASSERT_FALSE(file.isEmpty());                                                                            \
    if (!keepsUserAttributes(file)) GTEST_SKIP() << "the test file system keeps no user attributes"

TEST(ExtendedAttributes, SetGetListRemove) {
    const QString file = makeFile();
    SKIP_WITHOUT_USER_ATTRIBUTES(file);
    const QByteArray name = "user.com.apple.TextEncoding";
    // Before any set, the attribute is absent and the list of user attributes is empty.
    EXPECT_FALSE(XAttr::get(file, name).has_value());
    EXPECT_TRUE(XAttr::listUser(file).isEmpty());

    ASSERT_EQ(XAttr::set(file, name, "utf-8;134217984"), 0);
    EXPECT_EQ(XAttr::get(file, name), QByteArray("utf-8;134217984"));
    ASSERT_EQ(XAttr::set(file, name, "cp932;1056"), 0); // replaces
    EXPECT_EQ(XAttr::get(file, name), QByteArray("cp932;1056"));

    // Empty values and bytes that are not text survive unchanged.
    const QByteArray binary("\x00\xff\x01", 3);
    ASSERT_EQ(XAttr::set(file, "user.binary", binary), 0);
    ASSERT_EQ(XAttr::set(file, "user.empty", QByteArray()), 0);
    EXPECT_EQ(XAttr::get(file, "user.binary"), binary);
    const std::optional<QByteArray> empty = XAttr::get(file, "user.empty");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());

    // listUser gives no fixed order, so the names are sorted before comparing.
    QList<QByteArray> names = XAttr::listUser(file);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QList<QByteArray>{"user.binary", "user.com.apple.TextEncoding", "user.empty"}));

    EXPECT_EQ(XAttr::remove(file, name), 0);
    EXPECT_FALSE(XAttr::get(file, name).has_value());
    // Removing an attribute that is already gone still returns 0.
    EXPECT_EQ(XAttr::remove(file, name), 0); // already gone reads as done
}

TEST(ExtendedAttributes, LinksAreFollowed) {
    const QString file = makeFile();
    SKIP_WITHOUT_USER_ATTRIBUTES(file);
    const QString link = file + QStringLiteral(".link");
    // Set, list and remove through the link must all act on the target file.
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_EQ(XAttr::set(link, "user.k", "v"), 0);
    EXPECT_EQ(XAttr::get(file, "user.k"), QByteArray("v"));
    EXPECT_EQ(XAttr::listUser(link), QList<QByteArray>{"user.k"});
    EXPECT_EQ(XAttr::remove(link, "user.k"), 0);
    EXPECT_FALSE(XAttr::get(file, "user.k").has_value());
}

TEST(ExtendedAttributes, MissingFile) {
    const QString missing = tovtest::freshFolder(QStringLiteral("xattr-missing")) + QStringLiteral("/none");
    EXPECT_FALSE(XAttr::get(missing, "user.k").has_value());
    // A missing file gives ENOENT from set and remove, while get and listUser simply report
    // nothing.
    EXPECT_EQ(XAttr::set(missing, "user.k", "v"), ENOENT);
    EXPECT_EQ(XAttr::remove(missing, "user.k"), ENOENT);
    EXPECT_TRUE(XAttr::listUser(missing).isEmpty());
}
