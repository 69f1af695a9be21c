// The folders of src/ lean only on the folders below them, and the core (every file outside a ui/
// folder) uses no widget. The table of layers is the design: a change of it is a change of design.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace {

// From the bottom up. A folder includes its own files and those of the layers below it, never those
// of a higher layer or of another folder on its own layer. src/main.cpp stands above them all.
const std::vector<QStringList> kLayers = {
    {"text"},
    {"shared"},
    {"fileio", "themes"},
    {"editor"},
    {"controls"},
    {"document"},
    {"formatting"},
    {"find", "checkup", "themepanel"},
    {"formatpanel"},
    {"formatsheets"},
    {"prefswindow", "windowgroups"},
    {"app"},
};

QString sourceDir() {
    return QStringLiteral(TOVAREL_SOURCE_DIR "/src");
}

int layerOf(const QString& folder) {
    for (std::size_t i = 0; i < kLayers.size(); ++i)
        if (kLayers[i].contains(folder)) return int(i);
    return -1;
}

struct Include {
    QString file;   // relative to src/
    QString target; // as written between the quotes or angle brackets
    bool quoted;
};

std::vector<Include> allIncludes() {
    static const QRegularExpression line(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                         QRegularExpression::MultilineOption);
    std::vector<Include> found;
    const QDir root(sourceDir());
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = line.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            found.push_back({root.relativeFilePath(path), m.captured(2), m.captured(1) == u"\""});
        }
    }
    return found;
}

QString folderOf(const QString& relativePath) {
    const qsizetype slash = relativePath.indexOf(u'/');
    return slash < 0 ? QString() : relativePath.left(slash);
}

TEST(LayerOrder, EveryFolderOfTheSourcesHasItsLayer) {
    const QStringList folders = QDir(sourceDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(folders.isEmpty());
    for (const QString& folder : folders)
        EXPECT_GE(layerOf(folder), 0) << folder.toStdString();
}

TEST(LayerOrder, NoIncludeRunsUpwardOrAcrossALayer) {
    QStringList upward;
    for (const Include& include : allIncludes()) {
        if (!include.quoted) continue;
        const QString from = folderOf(include.file);
        const QString to = folderOf(include.target);
        if (from.isEmpty() || to == from || layerOf(to) < 0) continue; // main.cpp, own folder, not ours
        if (layerOf(to) >= layerOf(from))
            upward << include.file + QStringLiteral(" includes ") + include.target;
    }
    EXPECT_TRUE(upward.isEmpty()) << upward.join(u'\n').toStdString();
}

TEST(LayerOrder, TheCoreIncludesNoWidgetHeader) {
    const QStringList widgetHeaders = QDir(QStringLiteral(TOVAREL_QT_WIDGETS_INCLUDE)).entryList(QDir::Files);
    ASSERT_TRUE(widgetHeaders.contains(QStringLiteral("QWidget")));
    QStringList found;
    for (const Include& include : allIncludes()) {
        if (include.file.contains(QStringLiteral("/ui/")) || include.file == u"main.cpp") continue;
        QString header = include.target;
        if (header.startsWith(QStringLiteral("QtWidgets/")))
            header = header.mid(10);
        else if (include.quoted)
            continue;
        if (widgetHeaders.contains(header))
            found << include.file + QStringLiteral(" includes ") + include.target;
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
