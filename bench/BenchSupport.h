// Memory figures for the benchmarks: the process's resident and peak sizes from /proc.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace bench {

constexpr qsizetype kMiB = 1024 * 1024;

// A field of /proc/self/status in KiB, or -1 when it cannot be read.
inline qsizetype statusKiB(const char* field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Lets VmHWM start again from the present resident size.
inline void resetPeak() {
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly)) file.write("5");
}

} // namespace bench
