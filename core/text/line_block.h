#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "text/huge_page_allocator.h"

namespace palvero {

// The bytes of many lines back to back in one buffer.
using LineBytes = std::vector<char, HugePageAllocator<char>>;

// Lines of Windows-1250 bytes, held back to back in one buffer: a text of a
// million lines costs two allocations, not a million. It reads like a vector
// of lines; each line is a view that lasts until the block changes.
class LineBlock {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const LineBlock* block, std::size_t i) : block_(block), i_(i) {}
        std::string_view operator*() const { return (*block_)[i_]; }
        std::string_view operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        const_iterator& operator--() {
            --i_;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator old = *this;
            --i_;
            return old;
        }
        const_iterator& operator+=(difference_type n) {
            i_ += static_cast<std::size_t>(n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            i_ -= static_cast<std::size_t>(n);
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.i_ == b.i_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.i_ <=> b.i_;
        }

    private:
        const LineBlock* block_ = nullptr;
        std::size_t i_ = 0;
    };

    LineBlock() = default;
    LineBlock(std::initializer_list<std::string_view> lines);
    // Implicit, so that a list of lines goes wherever a block does.
    LineBlock(const std::vector<std::string>& lines);  // NOLINT(google-explicit-constructor)

    // Room for `lines` lines of `bytes` bytes in all.
    void reserve(std::size_t lines, std::size_t bytes = 0);
    void push_back(std::string_view line);
    void emplace_back() { ends_.push_back(static_cast<std::uint32_t>(bytes_.size())); }
    // Keeps the first `lines` lines (never more than there are).
    void resize(std::size_t lines);

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_.data() + begin, ends_[i] - begin);
    }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    // The bytes of all lines, without line breaks.
    std::size_t ByteCount() const { return bytes_.size(); }

    std::vector<std::string> ToStrings() const;
    friend bool operator==(const LineBlock& a, const LineBlock& b) {
        return a.ends_ == b.ends_ && a.bytes_ == b.bytes_;
    }

private:
    friend class MemoryEditingArea;

    LineBytes bytes_;
    // Where each line ends in bytes_; line i starts where line i - 1 ends.
    std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> ends_;
};

}  // namespace palvero
