// Test entry point: a private temporary HOME with XDG folders, the offscreen platform and a
// QApplication, then GoogleTest.
#include "shared/ResourcesFolder.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {
struct TempHome {
    QString path;
    TempHome() {
        char tmpl[] = "/tmp/tovarel-test-XXXXXX";
        const char* made = mkdtemp(tmpl);
        path = QString::fromLocal8Bit(made ? made : "/tmp");
        for (const char* sub : {"/.local/share", "/.config", "/.cache", "/run"})
            QDir().mkpath(path + QLatin1String(sub));
        ::chmod(QFile::encodeName(path + QStringLiteral("/run")).constData(), 0700);
        qputenv("HOME", QFile::encodeName(path));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path + QStringLiteral("/.local/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path + QStringLiteral("/.config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path + QStringLiteral("/.cache")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path + QStringLiteral("/run")));
    }
    ~TempHome() {
        if (path.startsWith(QLatin1String("/tmp/tovarel-test-"))) QDir(path).removeRecursively();
    }
};
} // namespace

int main(int argc, char** argv) {
    TempHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
    Bundle::setExecutableName(QStringLiteral("Tovarel"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
