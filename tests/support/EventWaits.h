#pragma once
// Waits on this process's own event queue, for checks that something did not happen: they
// hold only once what could have made it happen has had its turn, however slow the machine.

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

#include <memory>

namespace fixture {

// Lets every call already queued for this thread run (and what they queue at once behind
// them ahead of this one): true once a call queued now has run.
inline bool RunQueued(int timeoutMs = 30000) {
    auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *ran; }, timeoutMs);
}

} // namespace fixture
