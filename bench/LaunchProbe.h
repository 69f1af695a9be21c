// What the launch benchmark reads of a running process tree from /proc: processor time, memory,
// children.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace bench::proc {

// The whole of a small /proc file, or an empty array when it cannot be read (the process is gone).
inline QByteArray readSmall(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray bytes(8192, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        const ssize_t got = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (got <= 0) break;
        used += got;
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    }
    ::close(fd);
    bytes.truncate(used);
    return bytes;
}

inline QByteArray procPath(pid_t pid, const char* rest) {
    return QByteArray("/proc/") + QByteArray::number(pid) + rest;
}

// The fields of /proc/<pid>/stat after the command name, which may hold blanks and parentheses:
// [0] is the state, [1] the parent's id. Empty when the process is gone.
inline QList<QByteArray> statFields(pid_t pid) {
    const QByteArray stat = readSmall(procPath(pid, "/stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return {};
    return stat.mid(close + 2).split(' ');
}

// False once the process has ended (a zombie counts as ended).
inline bool alive(pid_t pid) {
    const QList<QByteArray> fields = statFields(pid);
    return !fields.isEmpty() && fields[0] != "Z" && fields[0] != "X";
}

// Processor seconds the process has used, from /proc/<pid>/stat: user and system time of all its
// threads, those that have ended included, and of the children it has waited for (whose own
// waited-for children are in theirs); negative when the process is gone. The kernel counts in
// clock ticks (10 ms as a rule).
inline double cpuSeconds(pid_t pid) {
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 15) return -1;
    static const double tick = double(::sysconf(_SC_CLK_TCK));
    qint64 ticks = 0;
    for (int i = 11; i <= 14; ++i) // utime, stime, cutime, cstime
        ticks += fields[i].toLongLong();
    return double(ticks) / tick;
}

// A field of /proc/<pid>/status in KiB ("VmHWM:", "VmRSS:"), or -1 when it cannot be read.
inline qint64 statusKiB(pid_t pid, const char* field) {
    const QByteArray status = readSmall(procPath(pid, "/status"));
    const QByteArray key = QByteArray("\n") + field;
    const qsizetype at = status.indexOf(key);
    if (at < 0) return -1;
    const qsizetype end = status.indexOf('\n', at + 1);
    return status.mid(at + 1 + qstrlen(field), end - at - 1 - qsizetype(qstrlen(field)))
        .trimmed()
        .split(' ')
        .value(0)
        .toLongLong();
}

// Every descendant of root (children, grandchildren...), from the children lists of its threads.
inline QList<pid_t> descendants(pid_t root) {
    QList<pid_t> found{root};
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QDir tasks(QString::fromLatin1(procPath(found[i], "/task")));
        for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QByteArray& child :
                 readSmall(procPath(found[i], "/task/") + tid.toLatin1() + "/children").split(' '))
                if (!child.trimmed().isEmpty()) found.append(pid_t(child.trimmed().toInt()));
    }
    found.removeFirst();
    return found;
}

} // namespace bench::proc
