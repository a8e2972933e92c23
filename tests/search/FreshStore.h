#pragma once
// The sandbox's settings store, made afresh for each test function and made the current one.

#include "ProfileStore.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <optional>

class FreshStore {
public:
    // For init(): what an earlier test function left goes, and the store opens anew.
    void Open() {
        const QString path = qEnvironmentVariable("ALBUMORA_PROFILE");
        QVERIFY2(!path.isEmpty(), "run through the test sandbox");
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        store_.emplace(path.toStdString());
        ProfileStore::SetCurrent(&*store_);
    }
    // For cleanup(): no store is current any more.
    void Close() { ProfileStore::SetCurrent(nullptr); }

private:
    std::optional<ProfileStore> store_;
};
