#include "InstanceRegistry.h"

#include "SafeFile.h"

#include "TempFile.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char* kSocketPrefix = "instance-";
constexpr char kTitleRequest[] = "ALBUMORA/1 TITLE";
constexpr char kForwardRequest[] = "ALBUMORA/1 FORWARD";
constexpr char kDocumentRequest[] = "ALBUMORA/1 DOCUMENT";
// A request is one short line; an answer is a title.
constexpr qint64 kMaxRequest = 256;
constexpr std::size_t kMaxAnswer = 64 * 1024;
// A client that connects and says nothing is dropped after this.
constexpr int kServerIdleMs = 5000;

bool IsPrivateFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

// lstat: a symbolic link is never a folder here.
bool IsPrivateFolderAt(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && IsPrivateFolder(st);
}

// Makes the folder with mode 0700 when it is missing; true when it is then private.
bool MakePrivateFolder(const std::string& path) {
    // Creating first and looking afterwards leaves no gap between a test and the creation. A
    // folder that already exists is not changed, only judged by the last line.
    if (::mkdir(path.c_str(), 0700) == 0) {
        // The umask may have taken bits away from the new folder.
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
                ::fchmod(fd, 0700);
            ::close(fd);
        }
    } else if (errno != EEXIST) {
        return false;
    }
    return IsPrivateFolderAt(path);
}

// lstat follows a link named with a trailing slash, so the slashes must go before the link test;
// "/" itself is kept.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The longest socket name: "instance-", a pid of up to 10 digits, '-', 16 hex digits.
constexpr std::size_t kLongestSocketName = 9 + 10 + 1 + 16;

// True when every socket in folder has a path that fits a socket address.
bool SocketsFitIn(const std::string& folder) {
    return folder.size() + 1 + kLongestSocketName < sizeof(sockaddr_un::sun_path);
}

// "instance-<pid>-<random>": the pid, or 0 when the name is not of that form.
std::int64_t PidFromName(const char* name) {
    const std::size_t prefix = std::strlen(kSocketPrefix);
    if (std::strncmp(name, kSocketPrefix, prefix) != 0)
        return 0;
    const char* p = name + prefix;
    std::int64_t pid = 0;
    const char* start = p;
    // Ten digits at most keep the value in range; an eleventh stands where the dash is expected
    // and gives 0. "instance-4711-ab" gives 4711, "instance-4711-" gives 0.
    while (*p >= '0' && *p <= '9' && p - start < 10)
        pid = pid * 10 + (*p++ - '0');
    if (p == start || *p != '-' || p[1] == '\0')
        return 0;
    return pid;
}

// Signal 0 delivers nothing and only tests for existence. EPERM means the process exists under
// another user, so ESRCH alone counts as gone; the test for a positive pid keeps kill from
// addressing process groups.
bool ProcessIsGone(std::int64_t pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// This run's own socket, by file identity.
struct OwnSocket {
    // Device and inode identify the socket file whatever path leads to it; set tells an unset
    // record from real numbers.
    dev_t dev = 0;
    ino_t ino = 0;
    bool set = false;
} ownSocket;

bool IsOwnSocket(const struct stat& st) {
    return ownSocket.set && st.st_dev == ownSocket.dev && st.st_ino == ownSocket.ino;
}

// Refused alone lets FindInstances remove a socket; every other failure stays Unanswered and
// leaves the file in place.
enum class Reach { Connected, Refused, Unanswered };

// Connects to a socket without blocking and checks that a process of this user serves it.
// The descriptor, or -1.
int ConnectToInstance(const std::string& path, std::int64_t* peerPid, Reach* reach) {
    *reach = Reach::Unanswered;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // A full backlog (EAGAIN) is a live but busy instance.
        if (errno == ECONNREFUSED)
            *reach = Reach::Refused;
        ::close(fd);
        return -1;
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred ||
        cred.uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    *peerPid = cred.pid;
    *reach = Reach::Connected;
    return fd;
}

// MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would by default end
// the program. A partial send counts as failure; there is no retry.
bool SendLine(int fd, const std::string& line) {
    const std::string data = line + '\n';
    return ::send(fd, data.data(), data.size(), MSG_NOSIGNAL) == ssize_t(data.size());
}

// An open request. While it is in the list given to AwaitAnswers, that function owns fd and closes
// it.
struct Asked {
    RunningInstance instance;
    int fd = -1;
    std::string answer;
};

// Reads what is there; true when the answer line is complete (or can never be).
bool ReadAnswer(Asked& a, bool* failed) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(a.fd, buf, sizeof buf);
        if (n > 0) {
            a.answer.append(buf, std::size_t(n));
            if (a.answer.find('\n') != std::string::npos)
                return true;
            if (a.answer.size() > kMaxAnswer) {
                *failed = true;
                return true;
            }
            continue;
        }
        // Nothing more to read now: the partial answer stays in a.answer and the next poll reports
        // further bytes.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return false;
        *failed = true; // closed before the line ended, or an error
        return true;
    }
}

// Waits for the answers of all asked instances until the deadline; calls done for each
// complete answer line, which returns false to stop waiting.
template <class Done> void AwaitAnswers(std::vector<Asked>& asked, int timeoutMs, Done done) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers all instances: with 500 ms, three silent ones cost 500 ms together, not
    // 1500.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!asked.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        std::vector<pollfd> fds;
        for (const Asked& a : asked)
            fds.push_back({a.fd, POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), int(left));
        if (ready < 0 && errno != EINTR)
            break;
        bool stop = false;
        // Runs backwards because erasing entry i shifts only the later ones, which are done
        // already; fds[i] and asked[i] keep matching for the rest.
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (!fds[i].revents)
                continue;
            bool failed = false;
            if (!ReadAnswer(asked[i], &failed))
                continue;
            Asked a = std::move(asked[i]);
            asked.erase(asked.begin() + std::ptrdiff_t(i));
            ::close(a.fd);
            if (!failed && !stop) {
                a.answer.resize(a.answer.find('\n'));
                if (!done(a))
                    stop = true;
            }
        }
        if (stop)
            break;
    }
    for (Asked& a : asked)
        ::close(a.fd);
    asked.clear();
}

} // namespace

std::string InstanceFolder() {
    if (const char* env = std::getenv("XDG_RUNTIME_DIR"); env && env[0] == '/') {
        const std::string base = WithoutTrailingSlashes(env);
        const std::string folder = base + (base == "/" ? "" : "/") + "albumora";
        if (IsPrivateFolderAt(base) && SocketsFitIn(folder)) {
            if (MakePrivateFolder(folder))
                return folder;
        }
    }
    const std::string own = "albumora-" + std::to_string(::geteuid());
    const std::string temp = TempFolder();
    std::string folder = temp + (temp == "/" ? "" : "/") + own;
    // A socket's whole path must fit its address: under a deep temporary folder the sockets
    // go to a short folder of the user's own instead, where every copy looks when it must.
    if (!SocketsFitIn(folder))
        folder = "/tmp/" + own;
    if (MakePrivateFolder(folder))
        return folder;
    return {};
}

namespace {

// Sends request to every live instance of this user in folder and hands each answer that
// begins with the request to take (the rest of the line after a space), until take returns
// false or the time is up.
template <class Take>
void AskInstances(const std::string& folder, const char* request, int timeoutMs, Take take) {
    if (folder.empty())
        return;
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0)
        return;
    struct stat dst;
    const int listFd = ::fstat(dfd, &dst) == 0 && IsPrivateFolder(dst) ? ::dup(dfd) : -1;
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(dfd);
        return;
    }

    std::vector<Asked> asked;
    while (const dirent* entry = ::readdir(dir)) {
        const std::int64_t namedPid = PidFromName(entry->d_name);
        if (!namedPid)
            continue;
        // Only sockets of this user; a link or any other planted file is never followed.
        struct stat st;
        if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode) ||
            st.st_uid != ::geteuid() || IsOwnSocket(st))
            continue;
        const std::string path = folder + '/' + entry->d_name;
        std::int64_t peerPid = 0;
        Reach reach;
        const int fd = ConnectToInstance(path, &peerPid, &reach);
        if (fd < 0) {
            // Nobody listens: an instance that died left it, unless its process still
            // runs (then it may be about to listen).
            struct stat again;
            if (reach == Reach::Refused && ProcessIsGone(namedPid) &&
                ::fstatat(dfd, entry->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
                again.st_ino == st.st_ino && again.st_dev == st.st_dev)
                ::unlinkat(dfd, entry->d_name, 0);
            continue;
        }
        if (!SendLine(fd, request)) {
            ::close(fd);
            continue;
        }
        Asked a;
        a.instance.socketPath = path;
        a.instance.pid = peerPid;
        a.fd = fd;
        asked.push_back(std::move(a));
    }
    ::closedir(dir);
    ::close(dfd);

    const std::string stem = std::string(request) + ' ';
    AwaitAnswers(asked, timeoutMs, [&](Asked& a) {
        if (a.answer.compare(0, stem.size(), stem) != 0)
            return true;
        return take(a.instance, QByteArray::fromPercentEncoding(
                                    QByteArray::fromStdString(a.answer.substr(stem.size()))));
    });
}

} // namespace

std::vector<RunningInstance> FindInstances(const std::string& folder, int timeoutMs,
                                           bool firstOnly) {
    std::vector<RunningInstance> found;
    AskInstances(folder, kTitleRequest, timeoutMs,
                 [&](RunningInstance& instance, const QByteArray& value) {
                     instance.title = QString::fromUtf8(value);
                     found.push_back(std::move(instance));
                     return !firstOnly;
                 });
    return found;
}

std::vector<RunningInstance> FindInstancesWithDocument(const std::string& folder,
                                                       const std::string& path, int timeoutMs) {
    std::vector<RunningInstance> found;
    const std::string wanted = safefile::TargetOf(path);
    if (wanted.empty())
        return found;
    AskInstances(folder, kDocumentRequest, timeoutMs,
                 [&](RunningInstance& instance, const QByteArray& value) {
                     instance.document = value.toStdString();
                     if (!instance.document.empty() &&
                         safefile::TargetOf(instance.document) == wanted)
                         found.push_back(std::move(instance));
                     return true;
                 });
    return found;
}

bool IsInstanceRunning() {
    return !FindInstances(InstanceFolder(), kInstanceAnswerMs, true).empty();
}

// The file must exist when this is called, so it belongs after a successful Listen. An empty or
// missing path clears the earlier record.
void SetOwnInstanceSocket(const std::string& socketPath) {
    struct stat st;
    ownSocket = {};
    if (!socketPath.empty() && ::lstat(socketPath.c_str(), &st) == 0)
        ownSocket = {st.st_dev, st.st_ino, true};
}

bool AskInstanceToComeForward(const std::string& socketPath, std::uint64_t userTime,
                              int timeoutMs) {
    struct stat st;
    if (::lstat(socketPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    std::int64_t peerPid = 0;
    Reach reach;
    const int fd = ConnectToInstance(socketPath, &peerPid, &reach);
    if (fd < 0)
        return false;
    if (!SendLine(fd, std::string(kForwardRequest) + ' ' + std::to_string(userTime))) {
        ::close(fd);
        return false;
    }
    std::vector<Asked> asked(1);
    asked[0].fd = fd;
    bool done = false;
    AwaitAnswers(asked, timeoutMs, [&](Asked& a) {
        // The answer must equal the request word exactly; on timeout or a closed connection this
        // is not reached and done stays false. AwaitAnswers closes fd in either case.
        done = a.answer == kForwardRequest;
        return false;
    });
    return done;
}

InstanceServer::InstanceServer(TitleFn title, ForwardFn comeForward, QObject* parent)
    : QObject(parent), title_(std::move(title)), comeForward_(std::move(comeForward)) {}

InstanceServer::~InstanceServer() {
    if (server_)
        server_->close();
}

// Needs a folder that exists and is private, as InstanceFolder returns. A second call on a
// listening server fails, while a failed attempt can be repeated.
bool InstanceServer::Listen(const std::string& folder) {
    if (folder.empty() || server_ || !IsPrivateFolderAt(folder))
        return false;
    char random[17];
    std::snprintf(random, sizeof random, "%016llx",
                  static_cast<unsigned long long>(QRandomGenerator::system()->generate64()));
    const std::string path =
        folder + '/' + kSocketPrefix + std::to_string(::getpid()) + '-' + random;
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return false;
    server_ = new QLocalServer(this);
    if (!server_->listen(QString::fromStdString(path))) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    ::chmod(path.c_str(), 0600);
    path_ = path;
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::OnNewConnection);
    return true;
}

void InstanceServer::OnNewConnection() {
    // One signal may stand for several waiting connections, so take them until none is left.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Only this user's processes are answered.
        ucred cred{};
        socklen_t len = sizeof cred;
        const int fd = int(socket->socketDescriptor());
        if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
            len != sizeof cred || cred.uid != ::geteuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context, so the timer dies with it. The limit counts from the
        // connection, not from the last byte.
        QTimer::singleShot(kServerIdleMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected may bring no further signal.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void InstanceServer::OnReadyRead(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest) {
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    QByteArray line = socket->readLine(kMaxRequest + 1);
    if (line.endsWith('\n'))
        line.chop(1);
    QByteArray answer;
    const QByteArray forwardStem = QByteArray(kForwardRequest) + ' ';
    if (line == kTitleRequest) {
        const QString title = title_ ? title_() : QString();
        answer = QByteArray(kTitleRequest) + ' ' + title.toUtf8().toPercentEncoding();
    } else if (line == kDocumentRequest) {
        const std::string document = document_ ? document_() : std::string();
        answer = QByteArray(kDocumentRequest) + ' ' +
                 QByteArray::fromStdString(document).toPercentEncoding();
    } else if (line.startsWith(forwardStem)) {
        bool ok = false;
        const std::uint64_t time = line.mid(forwardStem.size()).toULongLong(&ok);
        if (ok) {
            QPointer<QLocalSocket> guard(socket);
            if (comeForward_)
                comeForward_(time);
            if (!guard)
                return;
            answer = kForwardRequest;
        }
    }
    if (answer.isEmpty()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(answer + '\n');
    socket->disconnectFromServer();
}
