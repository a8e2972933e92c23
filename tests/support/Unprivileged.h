#pragma once
// Processes of a test run as a user's would: without the powers that override file
// permissions, which root (as CI runs the tests) has.

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <linux/capability.h>
#include <sys/prctl.h>

namespace fixture {

// Set when this process is such a run of a test of its own executable.
constexpr const char* kWithoutFilePowers = "ALBUMORA_TEST_WITHOUT_FILE_POWERS";

// For QProcess::setChildProcessModifier: the program started next has none of the powers.
inline void DropFilePowers() {
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
}

// Runs one test function of this test executable again, in a process without the powers;
// true when it passed there. Its report goes to this one's output.
inline bool RunTestWithoutFilePowers(const QString& function) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kWithoutFilePowers), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setChildProcessModifier([] { DropFilePowers(); });
    p.start(QCoreApplication::applicationFilePath(), {function});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace fixture
