#pragma once
// The registry of running instances. Each instance's main window listens on a local socket in
// the user's private runtime folder; a second start asks every socket there for its window
// title and asks the chosen one to come forward. Only sockets of the same user, served by a
// process of the same user, are asked; an instance that does not answer within a short time
// (stopped, or busy in a long command) is left out, so a second start never hangs. A socket
// left by an instance that died is removed.
//
// The conversation, one request per connection, each a line of text:
//   "ALBUMORA/1 TITLE"           -> "ALBUMORA/1 TITLE <window title, UTF-8, percent-encoded>"
//   "ALBUMORA/1 FORWARD <time>"  -> "ALBUMORA/1 FORWARD" once the window came forward; <time>
//                                   is the decimal time of the user's click or key press
//                                   (the X server's time on X11, 0 when unknown).
//   "ALBUMORA/1 DOCUMENT"        -> "ALBUMORA/1 DOCUMENT <the open album's full path, its bytes
//                                   percent-encoded; nothing for an untitled album>"
// An instance closes the connection on a request it does not know, so a newer request is
// simply left unanswered by an older instance.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

// How long a second start waits for the instances' answers (all are asked at once).
constexpr int kInstanceAnswerMs = 500;
// How long the request to come forward may take.
constexpr int kInstanceForwardMs = 2000;

// The folder for the instances' sockets: "albumora" inside $XDG_RUNTIME_DIR, or else
// "albumora-<uid>" in the temporary folder, made with mode 0700 when missing; where the
// temporary folder is too deep for a socket's path to fit its address, "/tmp/albumora-<uid>".
// A folder too deep for the sockets is never chosen. Each folder (and $XDG_RUNTIME_DIR itself)
// is used only when it is a real folder, no symbolic link, that belongs to the user and has
// mode 0700. Empty when there is none; nothing is printed.
std::string InstanceFolder();

struct RunningInstance {
    std::string socketPath;
    QString title;
    std::int64_t pid = 0;
    std::string document; // for FindInstancesWithDocument: the album it has open
};

// The instances in folder that answer within timeoutMs, in the order their answers came.
// With firstOnly, stops at the first answer. Removes sockets left by instances that died.
std::vector<RunningInstance> FindInstances(const std::string& folder, int timeoutMs,
                                           bool firstOnly = false);

// The instances in folder that have the album at path open (compared as full paths, links
// followed), within timeoutMs. Instances too old to answer are left out.
std::vector<RunningInstance> FindInstancesWithDocument(const std::string& folder,
                                                       const std::string& path, int timeoutMs);

// True when another live instance of this user answers.
bool IsInstanceRunning();

// The socket of this run's own instance, which the lookups above pass over.
void SetOwnInstanceSocket(const std::string& socketPath);

// Asks the instance behind socketPath to bring its window forward; false when it did not
// answer in time (it ended, or stopped, meanwhile).
bool AskInstanceToComeForward(const std::string& socketPath, std::uint64_t userTime,
                              int timeoutMs = kInstanceForwardMs);

// The listening side of one instance.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    using TitleFn = std::function<QString()>;
    using ForwardFn = std::function<void(std::uint64_t userTime)>;
    using DocumentFn = std::function<std::string()>; // the open album's path, "" for none

    InstanceServer(TitleFn title, ForwardFn comeForward, QObject* parent = nullptr);
    // Answers which album is open; without it the answer names none.
    void SetDocument(DocumentFn document) { document_ = std::move(document); }
    ~InstanceServer() override; // removes the socket

    // Listens on a new socket with an unguessable name in folder; false when it cannot.
    bool Listen(const std::string& folder);
    const std::string& SocketPath() const { return path_; }

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    TitleFn title_;
    ForwardFn comeForward_;
    DocumentFn document_;
    QLocalServer* server_ = nullptr;
    std::string path_;
};
