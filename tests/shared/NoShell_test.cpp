// No text from a document, a set or a file name may ever reach a shell: outside programs run with
// an argument list. This scans the program's sources for every road to a shell.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Finding {
    QString file;
    int line;
    QString text;
};

std::vector<Finding> scan(const QString& root, const QRegularExpression& road) {
    std::vector<Finding> found;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found.push_back({path, 0, QStringLiteral("unreadable")});
            continue;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            if (road.match(lines[i]).hasMatch()) found.push_back({path, i + 1, lines[i].trimmed()});
    }
    return found;
}

const QRegularExpression& shellRoads() {
    static const QRegularExpression re(QStringLiteral(
        R"((?<![\w.:>])(?:std::)?(?:system|popen|execl|execlp|execle|wordexp)\()"
        R"(|QProcess::startCommand|startCommand\s*\(|"/bin/(?:ba|da|z|k|c)?sh\b|"/usr/bin/env\b|"(?:ba|da)?sh"\s*,)"));
    return re;
}

} // namespace

TEST(NoShell, TheScanSeesEachRoad) {
    const char* roads[] = {
        "system(command);",       "std::system(cmd)",       "FILE* f = popen(c, \"r\");",
        "execl(\"/bin/sh\", x)",  "p.startCommand(text);",  "QProcess::startCommand(t)",
        "run(\"/bin/bash\", {})", "args << \"sh\", \"-c\"", "QStringList{\"/usr/bin/env\"}",
    };
    for (const char* road : roads)
        EXPECT_TRUE(shellRoads().match(QString::fromUtf8(road)).hasMatch()) << road;
    const char* harmless[] = {"QLocale::system()", "fileSystem(x)", "os.system_clock", "mySystem(x)"};
    for (const char* text : harmless)
        EXPECT_FALSE(shellRoads().match(QString::fromUtf8(text)).hasMatch()) << text;
}

TEST(NoShell, SourcesHoldNoRoadToAShell) {
    const QString root = QStringLiteral(TOVAREL_SOURCE_DIR "/src");
    ASSERT_TRUE(QDir(root).exists());
    for (const Finding& f : scan(root, shellRoads()))
        ADD_FAILURE() << qPrintable(f.file) << ':' << f.line << ": " << qPrintable(f.text);
}
