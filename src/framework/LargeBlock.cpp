/*
 * Owns one block of memory, taken from malloc below 2 MiB and from mmap from there on. mapped_
 * tells the two apart: it is 0 for the heap, so Release picks free or munmap by it and Shrink
 * hands pages back only when it is set. Moves empty the source, which leaves a single owner.
 * ReadFile grows a local block by such moves and passes it out at the end.
 */
#include "LargeBlock.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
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

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void LargeBlock::Release() {
    if (!data_)
        return;
    if (mapped_)
        ::munmap(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = mapped_ = 0;
}

void LargeBlock::Shrink(std::size_t bytes) {
    if (bytes >= size_)
        return;
    size_ = bytes;
    if (!mapped_)
        return;
    // Only whole pages can be unmapped: with 4 KiB pages, 5000 bytes keep 8192.
    const std::size_t keep = RoundUp(bytes, PageSize());
    if (keep < mapped_) {
        ::munmap(data_ + keep, mapped_ - keep);
        mapped_ = keep;
    }
    // Shrinking to 0 unmapped everything, so the pointer must go too.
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
