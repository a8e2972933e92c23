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

    // Views the first length bytes of a regular file opened for reading, in the page cache's
    // own pages: nothing is copied or first touched. The view is read-only. It is guarded by a
    // read lease: before another program (or this one) may open the file for writing or
    // truncate it, the view becomes private memory holding the same bytes at the same place,
    // and the other writer goes on. False, with errno set and the block untouched, where no
    // lease can be taken (the file is open for writing somewhere, its file system has no
    // leases, another user owns it) or where the file's disk may go away or is not a local
    // one: read the file instead.
    static bool ViewFile(int fd, std::size_t length, LargeBlock& block);
    // Still a view of its file (not yet handed over to private memory).
    bool IsFileView() const;
    // Takes the memory of a block about to be filled at once before the filling starts, on a
    // few threads side by side: the pages of a fresh process come from the system one fault at
    // a time, and on a virtual machine that has given its free memory back to its host each
    // such fault is slow. Nothing for a small block, a heap block or a file view.
    void TakePagesNow();
    // A view's pages leave this process's memory (they stay in the page cache, and come back
    // on the next read of them); nothing for any other block.
    void LetViewPagesGo();
    // Hands every view of the file at path over to private memory (before the program itself
    // rewrites the file where it is).
    static void MakeViewsPrivate(const char* path);

private:
    void Release();
    char* data_ = nullptr;
    std::size_t size_ = 0;   // what the caller asked for
    std::size_t mapped_ = 0; // what is mapped (whole pages), 0 for a heap block
    int view_ = -1;          // a file view's place among the guarded views, -1 for none
};
