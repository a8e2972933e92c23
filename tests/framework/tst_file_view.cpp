// A block that views a file where the page cache holds it: the same bytes as reading it, and
// still the same bytes after another process, or this one, opens the file for writing,
// truncates it or rewrites it; where it cannot be guarded, no view is made.
#include "LargeBlock.h"
#include "SystemFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using fixture::Reap;

namespace {

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return ::close(fd) == 0 && ok;
}

std::string Contents(const LargeBlock& block) {
    return std::string(block.data(), block.size());
}

// How many of the block's pages are in memory.
std::size_t ResidentPages(const LargeBlock& block) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t pages = (block.size() + page - 1) / page;
    std::vector<unsigned char> in(pages);
    if (::mincore(block.data(), pages * page, in.data()) != 0)
        return 0;
    return std::size_t(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
}

} // namespace

class TestFileView : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::string path_;
    std::string bytes_;

    // A view of the file at path_, its descriptor closed again as the document does.
    bool View(LargeBlock& block) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = LargeBlock::ViewFile(fd, bytes_.size(), block);
        ::close(fd);
        return ok;
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        path_ = (dir_.path() + "/album.abm").toStdString();
        bytes_ = Pattern(3 * 1024 * 1024 + 123); // a last page only partly used
        QVERIFY(WriteAll(path_, bytes_));
    }

    void viewHoldsTheFile() {
        LargeBlock block;
        QVERIFY(View(block));
        QVERIFY(block.IsFileView());
        QCOMPARE(block.size(), bytes_.size());
        QVERIFY(Contents(block) == bytes_);
        // Pages let go come back from the file as they are read.
        block.LetViewPagesGo();
        QVERIFY(Contents(block) == bytes_);
        // Moved, it is still the one view, and it ends with its last owner.
        LargeBlock moved = std::move(block);
        QVERIFY(moved.IsFileView());
        QVERIFY(Contents(moved) == bytes_);
    }

    // Another process changes the file while it is viewed: its open waits until the view has
    // become private memory, and the view keeps the bytes it showed.
    void anotherWriterFindsTheViewPrivate_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("opened for writing, emptied") << 0;
        QTest::newRow("truncated by name") << 1;
        QTest::newRow("opened for writing, rewritten") << 2;
    }
    void anotherWriterFindsTheViewPrivate() {
        QFETCH(int, how);
        LargeBlock block;
        QVERIFY(View(block));
        block.LetViewPagesGo(); // nothing left mapped of the file's pages
        const std::string path = path_;
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            bool ok = false;
            if (how == 1) {
                ok = ::truncate(path.c_str(), 0) == 0;
            } else {
                const int fd = ::open(path.c_str(), O_WRONLY | (how == 0 ? O_TRUNC : 0));
                ok = fd >= 0 && ::write(fd, "XXXXXXXX", 8) == 8 && ::close(fd) == 0;
            }
            ::_exit(ok ? 0 : 1);
        }
        QVERIFY(Reap(child));
        QVERIFY(!block.IsFileView());
        QCOMPARE(block.size(), bytes_.size());
        QVERIFY(Contents(block) == bytes_);
        struct stat st {};
        QCOMPARE(::stat(path_.c_str(), &st), 0);
        QCOMPARE(std::size_t(st.st_size), how == 2 ? bytes_.size() : std::size_t(how == 0 ? 8 : 0));
    }

    // The program itself rewriting the file: the same hand-over, asked for or not.
    void thisProcessRewritesTheFile_data() {
        QTest::addColumn<bool>("askFirst");
        QTest::newRow("handed over first") << true;
        QTest::newRow("by the open alone") << false;
    }
    void thisProcessRewritesTheFile() {
        QFETCH(bool, askFirst);
        LargeBlock block;
        QVERIFY(View(block));
        if (askFirst) {
            LargeBlock::MakeViewsPrivate(path_.c_str());
            QVERIFY(!block.IsFileView());
        }
        const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "new", 3), ssize_t(3));
        QCOMPARE(::close(fd), 0);
        QVERIFY(!block.IsFileView());
        QVERIFY(Contents(block) == bytes_);
    }

    // A file already open for writing cannot be guarded: no view, the block as it was.
    void noViewWhileAWriterHasTheFile() {
        const int writer = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        QVERIFY(writer >= 0);
        LargeBlock block(16);
        char* before = block.data();
        QVERIFY(!View(block));
        QCOMPARE(errno, EAGAIN);
        QCOMPARE(block.data(), before);
        QVERIFY(!block.IsFileView());
        ::close(writer);
        // With the writer gone, the file can be viewed again.
        QVERIFY(View(block));
        QVERIFY(Contents(block) == bytes_);
    }

    // Views of other files are left as they are.
    void onlyTheNamedFileIsHandedOver() {
        const std::string other = (dir_.path() + "/other.abm").toStdString();
        QVERIFY(WriteAll(other, bytes_));
        LargeBlock mine, theirs;
        QVERIFY(View(mine));
        const int fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
        QVERIFY(LargeBlock::ViewFile(fd, bytes_.size(), theirs));
        ::close(fd);
        LargeBlock::MakeViewsPrivate(other.c_str());
        QVERIFY(mine.IsFileView());
        QVERIFY(!theirs.IsFileView());
        QVERIFY(Contents(theirs) == bytes_);
    }

    // A large fresh block about to be filled takes its memory before the filling starts: all of
    // it in memory afterwards, zero, and the caller's to write.
    void freshBlockTakesItsPagesAtOnce() {
        const std::size_t size = (std::size_t(40) << 20) + 4096 * 3 + 17;
        LargeBlock block(size);
        const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
        QCOMPARE(ResidentPages(block), std::size_t(0));
        block.TakePagesNow();
        QCOMPARE(ResidentPages(block), (size + page - 1) / page);
        for (std::size_t at = 0; at < size; at += page)
            QCOMPARE(block.data()[at], '\0');
        block.data()[size - 1] = 'z';
        QCOMPARE(block.data()[size - 1], 'z');
    }

    // Many views opened and closed: each gives its place and its lease back.
    void viewsComeAndGo() {
        for (int i = 0; i < 200; ++i) {
            LargeBlock block;
            QVERIFY(View(block));
        }
        // No lease is left behind: a writer opens without waiting for anyone.
        const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(writer >= 0);
        ::close(writer);
    }
};

QTEST_GUILESS_MAIN(TestFileView)
#include "tst_file_view.moc"
