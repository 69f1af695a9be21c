// One running program per user: a second launch hands its files to the first through a local
// socket in the user's runtime folder and ends. The running program holds a lock beside the socket
// for as long as it runs; only a launch that gets the lock may remove a socket left there.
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
    // The lock the running program holds beside its socket for as long as it runs.
    static QString lockPath();

    // Hands `files` to a running program of this same user: true when one was there and took them,
    // false when this process is the first. Relative paths are made absolute against the current
    // folder.
    static bool sendToRunning(const QStringList& files);

    // How long a launch keeps trying a running program that does not take its files (busy, its
    // queue of waiting launches full, or still starting up).
    static constexpr int kPatienceMs = 10000;

    // Hands the files to the running program, or becomes it when there is none. Sent: the running
    // program took them. Listening: this process is the running program now. Alone: this process
    // runs without a socket (the runtime folder cannot hold one). Unanswered: another program holds
    // the lock but took nothing within `patienceMs`; its socket is left as it is.
    enum class Role { Sent, Listening, Alone, Unanswered };
    Role start(const QStringList& files, Receiver receiver, int patienceMs = kPatienceMs);

    // Becomes the running program: takes the lock, listens, accessible to this user only, and hands
    // every batch from a process of the same user to `receiver`. False when another program holds
    // the lock or the socket cannot be made.
    bool listen(Receiver receiver);

    // Stops taking batches and lets the lock go; a later launch becomes the running program itself.
    void stopListening();

    // The bytes of a batch, and back. decode keeps absolute paths only; nullopt for bytes that are
    // not a batch.
    static QByteArray encode(const QStringList& absolutePaths);
    static std::optional<QStringList> decode(const QByteArray& bytes);

private:
    enum class Lock { Taken, HeldByAnother, Unavailable };
    Lock takeLock();
    void releaseLock();
    void accept();

    QLocalServer* server_ = nullptr;
    Receiver receiver_;
    int lockFd_ = -1;
};
