#pragma once
// The signals the program handles: a file-size limit, and the requests to end (logging out,
// closing the terminal, Ctrl+C).

#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;

// A size limit (ulimit -f) makes a write fail with EFBIG instead of ending the program. The
// signal is caught by a handler that does nothing rather than set to be ignored, so that every
// program started from here gets its default action back when it starts.
void IgnoreFileSizeSignal();

// SIGTERM, SIGHUP and SIGINT, handled in the event loop: the handler only writes the signal's
// number into a pipe that a socket notifier watches. A signal the program was started with
// ignored (nohup, a background job) stays ignored. One object at a time.
class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override; // the signals take their previous actions back

private:
    void Drain();
    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_[3] = {};
    bool installed_[3] = {};
};

// For a child process between fork and exec: every signal's default action and an empty
// signal mask. Async-signal-safe.
void ResetSignalsForChild();
