// Helpers shared by every test program.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

namespace tovtest {

QString homeDir() { return qEnvironmentVariable("HOME"); }
QString dataHome() { return homeDir() + QStringLiteral("/.local/share"); }
QString configHome() { return homeDir() + QStringLiteral("/.config"); }

QString freshFolder(const QString& name) {
    QDir dir(homeDir() + QStringLiteral("/work/") + name);
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

RecordingAlertSink::RecordingAlertSink(Other::AlertButton a) : answer(a), previous_(Other::alertSink()) {
    Other::setAlertSink(this);
}

RecordingAlertSink::~RecordingAlertSink() { Other::setAlertSink(previous_); }

Other::AlertButton RecordingAlertSink::showAlert(const Other::AlertRequest& request) {
    alerts.append(request);
    if (whileShown) whileShown(request);
    return answer;
}

bool withFileSizeLimit(long bytes, const std::function<void()>& write) {
    struct rlimit saved {};
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
    struct rlimit limited = saved;
    limited.rlim_cur = rlim_t(bytes);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
        std::signal(SIGXFSZ, previousHandler);
        return false;
    }
    write();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return true;
}

} // namespace tovtest
