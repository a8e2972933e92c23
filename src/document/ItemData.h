#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

class OutlineTree;

// One text of an outline item: a byte string that reads like a std::string_view and converts to
// a std::string. Up to 11 bytes are kept inside; a longer text is either the text's own heap
// block or, for an item read from a file, a view of the bytes the outline keeps for all its
// texts, so that reading a large file costs no allocation per text. Only the outline makes
// such views, and only in its own items: a copy or a move of a viewing text owns its bytes.
class ItemText {
public:
    static constexpr std::size_t kInPlace = 11;

    ItemText() noexcept { SetInPlace(0); }
    ItemText(const char* text) : ItemText(std::string_view(text)) {}
    ItemText(std::string_view text) { Init(text.data(), text.size()); }
    ItemText(const std::string& text) : ItemText(std::string_view(text)) {}
    ItemText(const ItemText& other) : ItemText(other.view()) {}
    ItemText(ItemText&& other) {
        if (other.Kind() != kView) {
            std::memcpy(raw_, other.raw_, sizeof raw_);
            other.SetInPlace(0);
        } else {
            Init(other.data(), other.size());
        }
    }
    ~ItemText() { Free(); }

    ItemText& operator=(std::string_view text) {
        if (text.size() <= kInPlace && Kind() != kOwned) {
            if (!text.empty())
                std::memmove(raw_, text.data(), text.size()); // it may be part of this one
            SetInPlace(text.size());
            return *this;
        }
        // The text may be part of this one: the new bytes are made before the old go.
        ItemText copy(text);
        Swap(copy);
        return *this;
    }
    ItemText& operator=(const char* text) { return *this = std::string_view(text); }
    ItemText& operator=(const std::string& text) { return *this = std::string_view(text); }
    ItemText& operator=(const ItemText& other) { return *this = other.view(); }
    ItemText& operator=(ItemText&& other) {
        if (this != &other) {
            ItemText moved(std::move(other));
            Swap(moved);
        }
        return *this;
    }
    void assign(const char* text, std::size_t size) { *this = std::string_view(text, size); }
    void clear() noexcept {
        Free();
        SetInPlace(0);
    }
    void swap(ItemText& other) {
        ItemText mine(std::move(*this)); // neither is a view from here on
        ItemText theirs(std::move(other));
        SwapInPlace(theirs);
        other.SwapInPlace(mine);
    }

    const char* data() const noexcept {
        if (Kind() == kInPlaceTag)
            return reinterpret_cast<const char*>(raw_);
        const char* p;
        std::memcpy(&p, raw_, sizeof p);
        return p;
    }
    std::size_t size() const noexcept {
        if (Kind() == kInPlaceTag)
            return raw_[kTag] & 0x0F;
        return std::size_t(raw_[8]) | std::size_t(raw_[9]) << 8 | std::size_t(raw_[10]) << 16 |
               std::size_t(raw_[kTag] & kSizeBits) << 24;
    }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](std::size_t i) const noexcept { return data()[i]; }
    static constexpr std::size_t max_size() noexcept { return (std::size_t(1) << 30) - 1; }

    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(data(), size()); }
    operator std::string() const { return str(); }

    friend bool operator==(const ItemText& a, const ItemText& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const ItemText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const ItemText& a, const std::string& b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend bool operator==(const ItemText& a, const char* b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend std::string operator+(const ItemText& a, std::string_view b) {
        std::string joined;
        joined.reserve(a.size() + b.size());
        return joined.append(a.view()).append(b);
    }
    friend std::string operator+(std::string_view a, const ItemText& b) {
        std::string joined;
        joined.reserve(a.size() + b.size());
        return joined.append(a).append(b.view());
    }
    friend std::string operator+(const ItemText& a, const char* b) {
        return a + std::string_view(b);
    }
    friend std::string operator+(const char* a, const ItemText& b) {
        return std::string_view(a) + b;
    }
    friend std::string operator+(const ItemText& a, const std::string& b) {
        return a + std::string_view(b);
    }
    friend std::string operator+(const std::string& a, const ItemText& b) {
        return std::string_view(a) + b;
    }
    friend auto operator<=>(const ItemText& a, std::string_view b) noexcept {
        return a.view() <=> b;
    }

    // For the outline's own items: the text becomes a view of bytes that the outline keeps
    // (see above) for as long as the item does.
    void SetView(std::string_view kept) noexcept {
        Free();
        SetFar(kept.data(), kept.size(), kView);
    }
    // Swaps the two texts as they are, views included: for the outline, inside its items.
    void SwapInPlace(ItemText& other) noexcept {
        unsigned char t[sizeof raw_];
        std::memcpy(t, raw_, sizeof raw_);
        std::memcpy(raw_, other.raw_, sizeof raw_);
        std::memcpy(other.raw_, t, sizeof raw_);
    }

private:
    // 12 bytes, so that an item's four texts take 48. In place: the bytes, then in the last
    // byte 0x80 and the length. Otherwise: the pointer, the length's low 24 bits, and in the
    // last byte the kind (0x40 owned, 0 a view) and the length's top 6 bits.
    static constexpr std::size_t kTag = 11;
    static constexpr unsigned char kView = 0x00;
    static constexpr unsigned char kOwned = 0x40;
    static constexpr unsigned char kInPlaceTag = 0x80;
    static constexpr unsigned char kSizeBits = 0x3F;

    unsigned char Kind() const noexcept {
        return raw_[kTag] & kInPlaceTag ? kInPlaceTag : raw_[kTag] & kOwned;
    }
    void SetInPlace(std::size_t size) noexcept {
        raw_[kTag] = static_cast<unsigned char>(kInPlaceTag | size);
    }
    void SetFar(const char* p, std::size_t size, unsigned char kind) noexcept {
        static_assert(sizeof p == 8);
        std::memcpy(raw_, &p, sizeof p);
        raw_[8] = static_cast<unsigned char>(size);
        raw_[9] = static_cast<unsigned char>(size >> 8);
        raw_[10] = static_cast<unsigned char>(size >> 16);
        raw_[kTag] = static_cast<unsigned char>(kind | ((size >> 24) & kSizeBits));
    }
    void Init(const char* p, std::size_t size) {
        if (size <= kInPlace) {
            if (size)
                std::memmove(raw_, p, size);
            SetInPlace(size);
            return;
        }
        if (size > max_size())
            throw std::length_error("ItemText");
        char* own = new char[size];
        std::memcpy(own, p, size);
        SetFar(own, size, kOwned);
    }
    void Swap(ItemText& other) noexcept { SwapInPlace(other); }
    void Free() noexcept {
        if (Kind() == kOwned)
            delete[] data();
    }

    alignas(4) unsigned char raw_[12];
};
static_assert(sizeof(ItemText) == 12);

// The record of an outline item: title, caption and picture location as byte strings.
// While attached to an item its title is empty: the item's label holds the title.
struct CItemData {
    ItemText title;
    ItemText caption;
    ItemText location;

    CItemData() = default;
    CItemData(std::string_view caption_, std::string_view location_)
        : caption(caption_), location(location_) {}
};
