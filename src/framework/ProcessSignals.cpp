/*
 * Turns termination signals into calls made from the event loop, and sets signal actions for
 * file-size limits and child processes. The handler writes the signal number as one byte to
 * g_pipe, the notifier wakes Drain, and Drain passes each byte to onSignal_. The pipe belongs to
 * the process: it outlives the object and the next one uses it again.
 */
#include "ProcessSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

void DoNothing(int) {}

void WriteToPipe(int sig) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (g_pipe[1] >= 0)
        (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

} // namespace

void IgnoreFileSizeSignal() {
    struct sigaction sa {};
    sa.sa_handler = DoNothing;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &sa, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // Non-blocking at both ends: a full pipe cannot stall the handler, and Drain's read returns
    // once the pipe is empty. Without a pipe no handler is installed.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
    for (int i = 0; i < 3; ++i) {
        if (::sigaction(kEndSignals[i], nullptr, &previous_[i]) != 0 ||
            previous_[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction sa {};
        sa.sa_handler = WriteToPipe;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        installed_[i] = ::sigaction(kEndSignals[i], &sa, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals() {
    // Only the actions replaced by the constructor are put back.
    for (int i = 0; i < 3; ++i)
        if (installed_[i])
            ::sigaction(kEndSignals[i], &previous_[i], nullptr);
}

void TerminationSignals::Drain() {
    unsigned char buf[64];
    for (;;) {
        const ssize_t n = ::read(g_pipe[0], buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        for (ssize_t i = 0; i < n; ++i)
            if (onSignal_)
                onSignal_(buf[i]);
    }
}

void ResetSignalsForChild() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    // The system does not let the actions of SIGKILL and SIGSTOP be changed.
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            ::sigaction(sig, &sa, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}
