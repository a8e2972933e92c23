#pragma once
// What tests that work below Qt share: a small file system of their own, for a full disk or a
// read-only folder (the tests run as root, as CI runs them), and the end of a forked child.

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <sys/mount.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace fixture {

// A memory file system mounted on dir while this lives; with no options, nothing is mounted.
class ScratchMount {
public:
    ScratchMount(const QString& dir, const char* options) : dir_(dir) {
        QDir().mkpath(dir);
        mounted_ = options &&
                   ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options) == 0;
    }
    ~ScratchMount() {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool Mounted() const { return mounted_; }
    bool RemountReadOnly() {
        return ::mount("tmpfs", QFile::encodeName(dir_).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString dir_;
    bool mounted_ = false;
};

// Waits for the forked child to end; true when it ended by itself with status 0.
inline bool Reap(pid_t child) {
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(child, &status, 0);
    while (r < 0 && errno == EINTR);
    return r == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace fixture
