// The application support folder, its guarded deletion, and Boolean texts.
#include "shared/AppSupport.h"
#include "shared/ResourcesFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Other {
namespace {

const QString kMaker = QStringLiteral("quimbrel");

// The absolute, cleaned path with every link resolved except in its last piece, which is the item
// the caller acts on without following it. Empty when the parent does not exist.
QString canonicalParentPlusName(const QString& path) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    if (parent.isEmpty()) return {};
    return QDir(parent).filePath(info.fileName());
}

bool isOwnFolder(const QString& folder) {
    const QString own = canonicalParentPlusName(getMyApplicationSupportFolder());
    const QString candidate = canonicalParentPlusName(folder);
    if (own.isEmpty() || candidate.isEmpty()) return false;
    return candidate == own || candidate.startsWith(own + QLatin1Char('/'));
}

// Remembers the first error, or tells the caller to stop at once.
bool noteError(int code, bool continueOnError, int* first) {
    if (code == 0) return true;
    if (*first == 0) *first = code;
    return continueOnError;
}

// Empties the folder open at `fd` (which this takes over). Every entry is examined with
// AT_SYMLINK_NOFOLLOW and every sub-folder is opened with O_NOFOLLOW, so no link is ever followed.
int deleteContents(int fd, bool continueOnError) {
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int code = errno;
        ::close(fd);
        return code;
    }
    // Count the items once, then act on that list.
    std::vector<std::string> files;
    std::vector<std::string> folders;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue; // gone meanwhile
        (S_ISDIR(st.st_mode) ? folders : files).push_back(name);
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());

    int first = 0;
    for (const std::string& name : files) {
        const int code = ::unlinkat(fd, name.c_str(), 0) == 0 ? 0 : errno;
        if (!noteError(code, continueOnError, &first)) break;
    }
    if (first == 0 || continueOnError) {
        for (const std::string& name : folders) {
            int code = 0;
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0)
                code = errno;
            else
                code = deleteContents(sub, continueOnError);
            if (code == 0) code = ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
            if (!noteError(code, continueOnError, &first)) break;
        }
    }
    ::closedir(dir);
    return first;
}

} // namespace

QString applicationSupportFolderPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return {};
    QString name = Bundle::executableName();
    name.remove(QLatin1Char(' '));
    return data + QLatin1Char('/') + kMaker + QLatin1Char('/') + name;
}

QString getMyApplicationSupportFolder() {
    const QString folder = applicationSupportFolderPath();
    if (folder.isEmpty()) return {};
    const QString maker = QFileInfo(folder).path();
    if (!QDir().mkpath(QFileInfo(maker).path())) return {};
    if (!QFileInfo(maker).isDir() && !QDir().mkdir(maker)) return {};
    return folder;
}

QString userDataFile(const QString& name) {
    const QString folder = getMyApplicationSupportFolder();
    if (folder.isEmpty()) return {};
    QDir().mkdir(folder);
    return folder + QLatin1Char('/') + name;
}

int DeleteEntireFolder(const QString& folder, bool continueOnError) {
    if (folder.isEmpty()) return 0;
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!isOwnFolder(folder)) return EPERM;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR; // a link to a folder is not followed
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    const int code = deleteContents(fd, continueOnError);
    if (code != 0) return code;
    return ::rmdir(path.constData()) == 0 ? 0 : errno;
}

QString BooleanToString(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool StringToBoolean(const QString& text) {
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace Other
