// One running program per user: a second launch hands its files to the first through a local
// socket in the user's runtime folder and ends.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Called with the absolute paths of each batch that arrives (possibly none: a bare launch).
    using Receiver = std::function<void(const QStringList& files)>;

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's path in $XDG_RUNTIME_DIR (the platform's runtime folder when it is unset).
    static QString socketPath();

    // Hands `files` to a running program of this same user: true when one was there and took them,
    // false when this process is the first. Relative paths are made absolute against the current
    // folder.
    static bool sendToRunning(const QStringList& files);

    // Hands the files to the running program, or becomes it when there is none.
    enum class Role { Sent, Listening, Alone };
    Role start(const QStringList& files, Receiver receiver);

    // Becomes the running program: listens, accessible to this user only, and hands every batch
    // from a process of the same user to `receiver`. False when the socket cannot be made.
    bool listen(Receiver receiver);

    // Stops taking batches; a later launch becomes the running program itself.
    void stopListening();

    // The bytes of a batch, and back. decode keeps absolute paths only; nullopt for bytes that are
    // not a batch.
    static QByteArray encode(const QStringList& absolutePaths);
    static std::optional<QStringList> decode(const QByteArray& bytes);

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    Receiver receiver_;
};
