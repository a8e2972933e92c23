#pragma once
// Memory for one large block (a file's bytes, the outline's items and texts): mapped fresh and,
// where the system offers them, in large pages, so that filling it costs a page fault per
// 2 MiB rather than per 4 KiB. Pages are taken as they are first touched, so a block may be
// sized generously (by a file's size) and cost only what is used.

#include <cstddef>
#include <string_view>

class LargeBlock {
public:
    LargeBlock() = default;
    explicit LargeBlock(std::size_t bytes); // throws std::bad_alloc when no room is left
    ~LargeBlock();
    LargeBlock(LargeBlock&& other) noexcept;
    LargeBlock& operator=(LargeBlock&& other) noexcept;
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Gives back what lies beyond the first bytes; the block keeps its place.
    void Shrink(std::size_t bytes);

    // Reads a whole file from its start into a new block; the size is a hint, the file may
    // have grown or shrunk. False with errno set on a read error.
    static bool ReadFile(int fd, std::size_t sizeHint, LargeBlock& block, std::size_t& length);

private:
    void Release();
    char* data_ = nullptr;
    std::size_t size_ = 0;   // what the caller asked for
    std::size_t mapped_ = 0; // what is mapped (whole pages), 0 for a heap block
};
