#include "LargeBlock.h"

#include "FileIdentity.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;
// Below this a block comes from the ordinary heap: mapping it would cost more than it saves.
constexpr std::size_t kMapFrom = kLargePage;

std::size_t PageSize() {
    static const std::size_t size = std::size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

// The next multiple of to, or n itself if it is one: 3 MiB with 2 MiB gives 4 MiB.
std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// File views guarded by read leases. The kernel tells of a writer by a signal that carries the
// file's descriptor; the handler copies the view into fresh memory, puts that in the view's
// place (the addresses the texts hold stay good) and gives the lease back, so the writer's
// open goes on. Only system calls and memcpy run in the handler.
namespace view {

enum State : int { kFree, kViewing, kBusy, kPrivate };

struct Slot {
    std::atomic<int> state{kFree};
    std::atomic<int> fd{-1};
    // A writer asked while the slot was held: whoever lets the slot go hands the view over.
    std::atomic<bool> breakPending{false};
    char* data = nullptr;
    std::size_t mapped = 0;
    std::size_t length = 0;
};

constexpr int kSlots = 64;
Slot slots[kSlots];
int leaseSignal = 0;

// Copies the view into private memory at the same place and lets the file go. The caller holds
// the slot (kBusy).
bool HandOver(Slot& slot) {
    void* fresh = ::mmap(nullptr, slot.mapped, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (fresh == MAP_FAILED)
        return false;
    std::memcpy(fresh, slot.data, slot.length);
    if (::mremap(fresh, slot.mapped, slot.mapped, MREMAP_MAYMOVE | MREMAP_FIXED, slot.data) ==
        MAP_FAILED) {
        ::munmap(fresh, slot.mapped);
        return false;
    }
    const int fd = slot.fd.exchange(-1);
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    return true;
}

// Lets a held slot go as a view again, unless a writer asked meanwhile: then the view is
// handed over first.
void Settle(Slot& slot) {
    for (;;) {
        if (slot.breakPending.exchange(false) && HandOver(slot)) {
            slot.state.store(kPrivate);
            return;
        }
        slot.state.store(kViewing);
        // A writer that asked between the look and the store finds the slot free to take.
        int viewing = kViewing;
        if (!slot.breakPending.load() || !slot.state.compare_exchange_strong(viewing, kBusy))
            return;
    }
}

void OnLeaseBreak(int, siginfo_t* info, void*) {
    const int saved = errno;
    for (Slot& slot : slots) {
        if (info->si_fd < 0 || slot.fd.load() != info->si_fd)
            continue;
        int viewing = kViewing;
        if (slot.state.compare_exchange_strong(viewing, kBusy)) {
            if (HandOver(slot))
                slot.state.store(kPrivate);
            else
                slot.state.store(kViewing);
        } else {
            // Held by this process: the holder hands over, or closes the file, when it lets go.
            slot.breakPending.store(true);
        }
        break;
    }
    errno = saved;
}

bool InstallHandler() {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        leaseSignal = SIGRTMIN + 6;
        if (leaseSignal > SIGRTMAX)
            return;
        struct sigaction sa {};
        sa.sa_sigaction = OnLeaseBreak;
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        installed = ::sigaction(leaseSignal, &sa, nullptr) == 0;
    });
    return installed;
}

int TakeSlot() {
    for (int i = 0; i < kSlots; ++i) {
        int free = kFree;
        if (slots[i].state.compare_exchange_strong(free, kBusy))
            return i;
    }
    return -1;
}

// Waits while a handler on another thread hands the view over, then holds the slot.
int Hold(Slot& slot) {
    for (;;) {
        int state = slot.state.load();
        if (state == kBusy) {
            ::sched_yield();
            continue;
        }
        if (slot.state.compare_exchange_strong(state, kBusy))
            return state;
    }
}

// Whether the file lies on a fixed local disk whose file system the program trusts to keep a
// view's pages readable. A view of a disk that goes away (a memory stick pulled out) or fails
// would end the program at the next text it shows, and with it any unsaved work; such files
// are read into memory instead.
bool OnFixedDisk(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // xfs
    case 0x9123683EUL: // btrfs
    case 0xF2F52010UL: // f2fs
    case 0x01021994UL: // tmpfs: memory, nothing to fail
        break;
    default:
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(st.st_dev), minor(st.st_dev));
    char device[PATH_MAX];
    if (!::realpath(link, device))
        return true; // no block device of its own (tmpfs, a btrfs volume)
    if (std::strstr(device, "/usb") || std::strstr(device, "/mmc") ||
        std::strstr(device, "/memstick"))
        return false;
    // The disk says whether its medium can be taken out (a partition asks its disk).
    for (const char* at : {"/removable", "/../removable"}) {
        char attribute[PATH_MAX + 32];
        std::snprintf(attribute, sizeof attribute, "%s%s", device, at);
        if (FILE* f = std::fopen(attribute, "re")) {
            const int c = std::fgetc(f);
            std::fclose(f);
            if (c == '1')
                return false;
        }
    }
    return true;
}

} // namespace view

} // namespace

LargeBlock::LargeBlock(std::size_t bytes) : size_(bytes) {
    if (bytes < kMapFrom) {
        // malloc(0) may return null, which would look like a failure, so at least one byte is
        // asked for.
        data_ = static_cast<char*>(std::malloc(bytes ? bytes : 1));
        if (!data_)
            throw std::bad_alloc();
        return;
    }
    // Large pages need an aligned start: map a little more and give back the ends.
    const std::size_t length = RoundUp(bytes, kLargePage);
    void* p = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    char* start = static_cast<char*>(p);
    char* aligned =
        reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(start), kLargePage));
    if (aligned > start)
        ::munmap(start, std::size_t(aligned - start));
    // The two cuts add up to 2 MiB: a start 0.5 MiB past a boundary loses 1.5 MiB in front and 0.5
    // MiB behind.
    const std::size_t tail = std::size_t(start + length + kLargePage - (aligned + length));
    if (tail)
        ::munmap(aligned + length, tail);
#ifdef MADV_HUGEPAGE
    ::madvise(aligned, length, MADV_HUGEPAGE);
#endif
    data_ = aligned;
    mapped_ = length;
}

LargeBlock::~LargeBlock() {
    Release();
}

void LargeBlock::TakePagesNow() {
    // Below this the threads cost more than they save.
    constexpr std::size_t kWorthThreads = std::size_t(16) << 20;
    // More take turns on the same locks in the kernel (and the host) than they gain.
    constexpr unsigned kMostThreads = 4;
    if (mapped_ < kWorthThreads || view_ >= 0)
        return;
    const unsigned threads =
        std::max(1u, std::min(kMostThreads, std::thread::hardware_concurrency()));
    const std::size_t share = RoundUp((mapped_ + threads - 1) / threads, kLargePage);
    const auto take = [this](std::size_t from, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
        if (::madvise(data_ + from, length, MADV_POPULATE_WRITE) == 0)
            return;
#endif
        // An older kernel: one write a page. The block is fresh, so its bytes are zero.
        volatile char* p = data_ + from;
        for (std::size_t at = 0; at < length; at += PageSize())
            p[at] = 0;
    };
    std::vector<std::thread> helpers;
    for (std::size_t from = share; from < mapped_; from += share)
        helpers.emplace_back(take, from, std::min(share, mapped_ - from));
    take(0, std::min(share, mapped_));
    for (std::thread& helper : helpers)
        helper.join();
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)), view_(std::exchange(other.view_, -1)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
        view_ = std::exchange(other.view_, -1);
    }
    return *this;
}

void LargeBlock::Release() {
    if (!data_)
        return;
    if (view_ >= 0) {
        view::Slot& slot = view::slots[view_];
        view::Hold(slot);
        // Closing the file gives the lease back.
        if (const int fd = slot.fd.exchange(-1); fd >= 0)
            ::close(fd);
        slot.data = nullptr;
        slot.breakPending.store(false);
        slot.state.store(view::kFree);
        view_ = -1;
    }
    if (mapped_)
        ::munmap(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = mapped_ = 0;
}

void LargeBlock::Shrink(std::size_t bytes) {
    // A view keeps its whole file (its slot knows the length).
    if (bytes >= size_ || view_ >= 0)
        return;
    size_ = bytes;
    if (!mapped_)
        return;
    const std::size_t keep = RoundUp(bytes, PageSize());
    if (keep < mapped_) {
        ::munmap(data_ + keep, mapped_ - keep);
        mapped_ = keep;
    }
    if (mapped_ == 0)
        data_ = nullptr;
}

bool LargeBlock::ReadFile(int fd, std::size_t sizeHint, LargeBlock& block, std::size_t& length) {
    // One byte more than the hint shows the end without a second block in the usual case.
    LargeBlock buffer(sizeHint + 1);
    std::size_t used = 0;
    for (;;) {
        // Room is made before reading, since a read into no space would return 0 and pass for the
        // end of the file.
        if (used == buffer.size()) {
            LargeBlock bigger(buffer.size() * 2);
            std::memcpy(bigger.data(), buffer.data(), used);
            buffer = std::move(bigger);
        }
        ssize_t r = ::read(fd, buffer.data() + used, buffer.size() - used);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            break;
        used += std::size_t(r);
    }
    buffer.Shrink(used);
    block = std::move(buffer);
    length = used;
    return true;
}

bool LargeBlock::ViewFile(int fd, std::size_t length, LargeBlock& block) {
    if (length == 0 || !view::OnFixedDisk(fd) || !view::InstallHandler()) {
        errno = EINVAL;
        return false;
    }
    // A descriptor of our own: the lease lives as long as the view, whatever the caller does
    // with its own.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return false;
    auto fail = [own](int error) {
        ::close(own);
        errno = error;
        return false;
    };
    const int index = view::TakeSlot();
    if (index < 0)
        return fail(EMFILE);
    view::Slot& slot = view::slots[index];
    auto failWithSlot = [&](int error) {
        slot.fd.store(-1);
        slot.breakPending.store(false);
        slot.state.store(view::kFree);
        return fail(error);
    };
    // The signal first, so that no break can be missed; then the lease, before the mapping:
    // from here on no writer can reach the file without the view hearing of it first.
    slot.breakPending.store(false);
    slot.fd.store(own);
    if (::fcntl(own, F_SETSIG, view::leaseSignal) != 0 || ::fcntl(own, F_SETLEASE, F_RDLCK) != 0)
        return failWithSlot(errno);
    struct stat st {};
    if (::fstat(own, &st) != 0 || std::uint64_t(st.st_size) < length)
        return failWithSlot(EAGAIN); // changed before the lease: read it instead
    const std::size_t mapped = RoundUp(length, PageSize());
    void* p = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_POPULATE, own, 0);
    if (p == MAP_FAILED)
        return failWithSlot(errno);
    slot.data = static_cast<char*>(p);
    slot.mapped = mapped;
    slot.length = length;
    LargeBlock view;
    view.data_ = slot.data;
    view.size_ = length;
    view.mapped_ = mapped;
    view.view_ = index;
    view::Settle(slot); // a writer that came during the mapping has it handed over at once
    block = std::move(view);
    return true;
}

bool LargeBlock::IsFileView() const {
    return view_ >= 0 && view::slots[view_].state.load() != view::kPrivate;
}

void LargeBlock::MakeViewsPrivate(const char* path) {
    const FileIdentity file = FileIdentity::Of(path);
    if (!file.known)
        return;
    for (view::Slot& slot : view::slots) {
        int viewing = view::kViewing;
        if (!slot.state.compare_exchange_strong(viewing, view::kBusy))
            continue;
        // The same file, whatever its length or time now.
        const FileIdentity viewed = FileIdentity::OfFd(slot.fd.load());
        const bool same =
            viewed.known && viewed.device == file.device && viewed.inode == file.inode;
        if (same && view::HandOver(slot))
            slot.state.store(view::kPrivate);
        else
            view::Settle(slot);
    }
}

void LargeBlock::LetViewPagesGo() {
    if (view_ < 0)
        return;
    view::Slot& slot = view::slots[view_];
    int viewing = view::kViewing;
    if (!slot.state.compare_exchange_strong(viewing, view::kBusy))
        return; // private memory by now: it must stay
    ::madvise(data_, mapped_, MADV_DONTNEED);
    view::Settle(slot);
}
