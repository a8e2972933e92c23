#pragma once
// Instances for the registry's tests: real servers answering from a thread of their own, and
// other processes behind sockets (a stopped instance, another user's listener, a socket that
// nobody listens on any more).

#include "InstanceRegistry.h"

#include <QMetaObject>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <dirent.h>
#include <ctime>
#include <unistd.h>

namespace instance_fixture {

constexpr uid_t kNobody = 65534;

// Instance servers answering from their own thread, as other instances would.
class Servers {
public:
    Servers() {
        context_.moveToThread(&thread_);
        thread_.start();
    }
    ~Servers() {
        Run([this] {
            for (InstanceServer* s : servers_)
                delete s;
            servers_.clear();
        });
        thread_.quit();
        thread_.wait();
    }

    // A server in folder answering with title; its socket path ("" when it did not listen).
    std::string Add(const std::string& folder, const QString& title) {
        std::string path;
        Run([&] {
            auto* s = new InstanceServer([title] { return title; },
                                         [this, title](std::uint64_t time) {
                                             QMutexLocker lock(&mutex_);
                                             forwarded_.push_back({title, time});
                                         });
            if (s->Listen(folder)) {
                path = s->SocketPath();
                servers_.push_back(s);
            } else {
                delete s;
            }
        });
        return path;
    }

    // A server that also answers which album it has open.
    std::string AddWithDocument(const std::string& folder, const QString& title,
                                const std::string& document) {
        const std::string path = Add(folder, title);
        Run([&] {
            for (InstanceServer* s : servers_)
                if (s->SocketPath() == path)
                    s->SetDocument([document] { return document; });
        });
        return path;
    }

    struct Forward {
        QString title;
        std::uint64_t time;
    };
    // The requests to come forward that were answered, in order.
    std::vector<Forward> Forwarded() {
        QMutexLocker lock(&mutex_);
        return forwarded_;
    }

private:
    template <class F> void Run(F f) {
        QMetaObject::invokeMethod(&context_, f, Qt::BlockingQueuedConnection);
    }

    QThread thread_;
    QObject context_;
    std::vector<InstanceServer*> servers_;
    QMutex mutex_;
    std::vector<Forward> forwarded_;
};

inline bool FillAddress(sockaddr_un& addr, const std::string& path) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A socket file that nobody listens on: what an instance that was killed leaves behind.
inline bool MakeStaleSocket(const std::string& path) {
    sockaddr_un addr;
    if (!FillAddress(addr, path))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// The pid of a process that has ended.
inline pid_t EndedPid() {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// True when every thread of the process shows as stopped in /proc.
inline bool AllThreadsStopped(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir)
        return false;
    bool all = true, any = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string stat = tasks + '/' + entry->d_name + "/stat";
        const int fd = ::open(stat.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf - 1);
        ::close(fd);
        if (n <= 0)
            continue;
        buf[n] = 0;
        // The state follows the command name, which is in parentheses and may hold spaces.
        const char* close = std::strrchr(buf, ')');
        const char state = close && close[1] == ' ' ? close[2] : '?';
        any = true;
        all = all && (state == 'T' || state == 't');
    }
    ::closedir(dir);
    return any && all;
}

// Stops a process and waits until /proc shows every one of its threads stopped: the signal is
// sent at once, but each thread stops only when the kernel next runs it, so a test checks a
// process that has truly stopped.
inline bool StopProcess(pid_t pid, int timeoutMs = 10000) {
    // Never 0 or less: that would stop a whole process group.
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0)
        return false;
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        if (AllThreadsStopped(pid))
            return true;
        const timespec pause{0, 2 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

// Another process behind a socket at path: the file is made by this process (root) and given
// to fileOwner, then the process turns into runAs and listens. It answers every request line
// with answerLine ("ALBUMORA/1 ..."), and reports every request it got on a pipe, so a test can
// tell whether anything was ever asked of it. Only system calls run in the child.
class Listener {
public:
    Listener(const std::string& path, uid_t fileOwner, uid_t runAs, const char* answerLine) {
        sockaddr_un addr;
        int report[2], ready[2];
        if (!FillAddress(addr, path) || ::pipe2(report, O_CLOEXEC) != 0)
            return;
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            ::close(report[0]);
            ::close(report[1]);
            return;
        }
        const std::size_t answerLen = std::strlen(answerLine);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(ready[0]);
            ::signal(SIGPIPE, SIG_IGN);
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
                ::_exit(10);
            if (fileOwner != ::geteuid() && ::chown(addr.sun_path, fileOwner, gid_t(-1)) != 0)
                ::_exit(11);
            if (runAs != ::geteuid() &&
                (::setgroups(0, nullptr) != 0 || ::setgid(runAs) != 0 || ::setuid(runAs) != 0))
                ::_exit(12);
            if (::listen(s, 16) != 0)
                ::_exit(13);
            (void)!::write(ready[1], "r", 1);
            for (;;) {
                const int c = ::accept(s, nullptr, nullptr);
                if (c < 0)
                    continue;
                char buf[512];
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n > 0) {
                    (void)!::write(report[1], buf, size_t(n));
                    if (n >= 4 && std::memcmp(buf, "END\n", 4) == 0) {
                        ::close(c);
                        continue;
                    }
                    (void)!::write(c, answerLine, answerLen);
                    (void)!::write(c, "\n", 1);
                }
                ::close(c);
            }
        }
        ::close(report[1]);
        ::close(ready[1]);
        report_ = report[0];
        char r = 0;
        pollfd p{ready[0], POLLIN, 0};
        listening_ = pid_ > 0 && ::poll(&p, 1, 10000) == 1 && ::read(ready[0], &r, 1) == 1;
        ::close(ready[0]);
        path_ = path;
    }
    ~Listener() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (report_ >= 0)
            ::close(report_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool Listening() const { return listening_; }
    pid_t Pid() const { return pid_; }
    bool Stop() { return StopProcess(pid_); }
    void Continue() {
        if (pid_ > 0)
            ::kill(pid_, SIGCONT);
    }

    // Every request it was sent up to now: the test's own "END" line, sent past every check,
    // comes after all that came before it.
    std::string Requests() {
        sockaddr_un addr;
        FillAddress(addr, path_);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::write(fd, "END\n", 4) != 4) {
            if (fd >= 0)
                ::close(fd);
            return "<unreachable>";
        }
        ::close(fd);
        std::string got;
        char buf[512];
        for (;;) {
            pollfd p{report_, POLLIN, 0};
            if (::poll(&p, 1, 10000) != 1)
                return got + "<no end>";
            const ssize_t n = ::read(report_, buf, sizeof buf);
            if (n <= 0)
                return got + "<closed>";
            got.append(buf, std::size_t(n));
            const std::size_t end = got.find("END\n");
            if (end != std::string::npos)
                return got.substr(0, end);
        }
    }

private:
    pid_t pid_ = -1;
    int report_ = -1;
    bool listening_ = false;
    std::string path_;
};

} // namespace instance_fixture
