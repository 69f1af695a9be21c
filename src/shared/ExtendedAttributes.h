// Reading and writing a file's extended attributes (the user.* names) through the system calls.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Every call follows symbolic links: an attribute belongs to the file a document path names, and
// Linux keeps no user.* attributes on links themselves.
namespace XAttr {

// The attribute's bytes; none when the file has no such attribute, the file system keeps no user
// attributes, or the file cannot be read. `error`, when given, receives the errno value of a none
// (ENODATA: no such attribute; ENOTSUP: the file system keeps none of that kind).
std::optional<QByteArray> get(const QString& path, const QByteArray& name, int* error = nullptr);

// Creates or replaces the attribute. Returns 0 or the errno value.
int set(const QString& path, const QByteArray& name, const QByteArray& value);

// Removes the attribute. A missing attribute or a file system without user attributes gives 0.
int remove(const QString& path, const QByteArray& name);

// The names of the file's attributes that start with "user.", in the order the system lists them.
QList<QByteArray> listUser(const QString& path);

// The same on an open file: a file being written gets its attributes before it takes its name.
int set(int fd, const QByteArray& name, const QByteArray& value);
int remove(int fd, const QByteArray& name);

} // namespace XAttr
