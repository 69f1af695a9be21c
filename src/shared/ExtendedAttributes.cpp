// Extended attributes through getxattr, setxattr, removexattr and listxattr.
#include "shared/ExtendedAttributes.h"

#include <QFile>

#include <cerrno>
#include <sys/xattr.h>

namespace XAttr {

std::optional<QByteArray> get(const QString& path, const QByteArray& name, int* error) {
    const QByteArray file = QFile::encodeName(path);
    int unused = 0;
    // With no `error` given, the code goes to a local, so the body writes `code` the same way in
    // both cases.
    int& code = error ? *error : unused;
    code = 0;
    // The value may grow between asking its size and reading it: ask again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Asking with a null buffer and size 0 returns the value's current size without reading
        // it.
        const ssize_t size = ::getxattr(file.constData(), name.constData(), nullptr, 0);
        if (size < 0) {
            code = errno;
            return std::nullopt;
        }
        QByteArray value(qsizetype(size), Qt::Uninitialized);
        const ssize_t got =
            ::getxattr(file.constData(), name.constData(), value.data(), size_t(value.size()));
        if (got >= 0) {
            value.truncate(qsizetype(got));
            return value;
        }
        // ERANGE means the value outgrew the buffer between the two calls, so the loop asks for
        // the size again; any other failure ends at once.
        if (errno != ERANGE) {
            code = errno;
            return std::nullopt;
        }
    }
    // Four ERANGE failures in a row end here, with ERANGE as the reported code.
    code = ERANGE;
    return std::nullopt;
}

int set(const QString& path, const QByteArray& name, const QByteArray& value) {
    const QByteArray file = QFile::encodeName(path);
    return ::setxattr(file.constData(), name.constData(), value.constData(), size_t(value.size()), 0) == 0
               ? 0
               : errno;
}

int remove(const QString& path, const QByteArray& name) {
    const QByteArray file = QFile::encodeName(path);
    if (::removexattr(file.constData(), name.constData()) == 0) return 0;
    return (errno == ENODATA || errno == ENOTSUP) ? 0 : errno;
}

QList<QByteArray> listUser(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    QByteArray names;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::listxattr(file.constData(), nullptr, 0);
        // Zero means the file has no attributes and a negative size means failure; both give an
        // empty list.
        if (size <= 0) return {};
        names.resize(qsizetype(size));
        const ssize_t got = ::listxattr(file.constData(), names.data(), size_t(names.size()));
        if (got >= 0) {
            names.truncate(qsizetype(got));
            break;
        }
        if (errno != ERANGE) return {};
        // If all four tries hit ERANGE, the buffer stays empty and the filter below returns no
        // names.
        names.clear();
    }
    QList<QByteArray> result;
    // The system's list is NUL-separated with a trailing NUL; the empty last piece and names of
    // other namespaces, such as "security.", fail the prefix test.
    for (const QByteArray& name : names.split('\0'))
        if (name.startsWith("user.")) result.append(name);
    return result;
}

int set(int fd, const QByteArray& name, const QByteArray& value) {
    // Flags 0, as in the path form: the attribute is created or replaced.
    return ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) == 0 ? 0 : errno;
}

int remove(int fd, const QByteArray& name) {
    if (::fremovexattr(fd, name.constData()) == 0) return 0;
    return (errno == ENODATA || errno == ENOTSUP) ? 0 : errno;
}

} // namespace XAttr
