#pragma once
// PlainArray: a growable array of trivially copyable values, and the text
// types built on it. The shipped program has no C++ exceptions; the
// standard containers would still call the library's throwing helpers on
// overflow or exhaustion, and linking those brings the whole exception
// run-time along. Here running out of memory ends the program at once, as
// an uncaught exception would have. A zero value always follows the last
// element, so text can go to C interfaces as it is.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

template <typename T>
class PlainArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memcpy");

   public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    PlainArray() = default;
    PlainArray(const T* data, size_t count) { append(data, count); }
    // Views only for element types a string view can hold: merely considering
    // one for any other makes some compilers complete a view the library forbids.
    template <typename U = T, typename = std::enable_if_t<std::is_trivial_v<U>>>
    PlainArray(std::basic_string_view<U> values) : PlainArray(values.data(), values.size()) {}
    // Up to the first zero, like a literal.
    PlainArray(const T* text) : PlainArray(std::basic_string_view<T>(text)) {}
    PlainArray(size_t count, T value) { append(count, value); }
    PlainArray(const PlainArray& other) : PlainArray(other.data(), other.size()) {}
    PlainArray(PlainArray&& other) noexcept
        : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity) {
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
    }
    PlainArray& operator=(PlainArray other) noexcept {
        Swap(other);
        return *this;
    }
    ~PlainArray() { std::free(m_data); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Writable storage for at least the terminator, even when empty.
    T* data() {
        if (m_data == nullptr) reserve(0);
        return m_data;
    }
    const T* data() const { return m_data != nullptr ? m_data : &kEmpty; }
    const T* c_str() const { return data(); }
    T& operator[](size_t index) { return m_data[index]; }
    const T& operator[](size_t index) const { return m_data[index]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    template <typename U = T,
              typename = std::enable_if_t<std::is_same_v<U, T> && std::is_trivial_v<U>>>
    operator std::basic_string_view<U>() const {
        return {data(), m_size};
    }

    void reserve(size_t capacity) {
        if (m_data != nullptr && capacity <= m_capacity) return;
        // One more element for the terminator; a size that cannot be
        // represented is as hopeless as no memory.
        if (capacity >= static_cast<size_t>(-1) / sizeof(T)) std::abort();
        void* grown = std::realloc(m_data, (capacity + 1) * sizeof(T));
        if (grown == nullptr) std::abort();
        m_data = static_cast<T*>(grown);
        m_capacity = capacity;
        m_data[m_size] = T();
    }

    void clear() { SetSize(0); }
    void resize(size_t count, T value = T()) {
        if (count > m_size) {
            append(count - m_size, value);
        } else {
            SetSize(count);
        }
    }
    void push_back(T value) { append(1, value); }
    void pop_back() { SetSize(m_size - 1); }

    PlainArray& append(const T* values, size_t count) {
        if (count == 0) return *this;
        // The values may be this array's own, which growing moves.
        const bool own = m_data != nullptr && values >= m_data && values < m_data + m_size;
        const size_t offset = own ? static_cast<size_t>(values - m_data) : 0;
        Grow(count);
        std::memmove(m_data + m_size, own ? m_data + offset : values, count * sizeof(T));
        SetSize(m_size + count);
        return *this;
    }
    PlainArray& append(std::basic_string_view<T> values) {
        return append(values.data(), values.size());
    }
    PlainArray& append(size_t count, T value) { return insert(m_size, count, value); }

    // Inserts `count` copies of `value` before position `at` (at most size()).
    PlainArray& insert(size_t at, size_t count, T value) {
        if (count == 0) return *this;
        Grow(count);
        std::memmove(m_data + at + count, m_data + at, (m_size - at) * sizeof(T));
        for (size_t i = 0; i < count; ++i) m_data[at + i] = value;
        SetSize(m_size + count);
        return *this;
    }
    // Removes `count` elements from position `at`; all of them must exist.
    void erase(size_t at, size_t count) {
        std::memmove(m_data + at, m_data + at + count, (m_size - at - count) * sizeof(T));
        SetSize(m_size - count);
    }

    PlainArray& operator+=(T value) { return append(1, value); }
    PlainArray& operator+=(std::basic_string_view<T> values) { return append(values); }

    // Joining, for messages put together from pieces. Separate overloads for
    // literals keep `text + u"..."` from being ambiguous.
    friend PlainArray operator+(PlainArray left, const PlainArray& right) {
        left.append(right.data(), right.size());
        return left;
    }
    friend PlainArray operator+(PlainArray left, const T* right) {
        left.append(std::basic_string_view<T>(right));
        return left;
    }
    friend PlainArray operator+(const T* left, const PlainArray& right) {
        return PlainArray(left) + right;
    }

    friend bool operator==(const PlainArray& left, std::basic_string_view<T> right) {
        return left.size() == right.size() &&
               (right.empty() ||
                std::memcmp(left.data(), right.data(), right.size() * sizeof(T)) == 0);
    }
    friend bool operator==(std::basic_string_view<T> left, const PlainArray& right) {
        return right == left;
    }
    friend bool operator==(const PlainArray& left, const PlainArray& right) {
        return left == std::basic_string_view<T>(right);
    }
    friend bool operator==(const PlainArray& left, const T* right) {
        return left == std::basic_string_view<T>(right);
    }
    friend bool operator==(const T* left, const PlainArray& right) {
        return right == std::basic_string_view<T>(left);
    }
    friend bool operator!=(const PlainArray& left, const T* right) { return !(left == right); }
    friend bool operator!=(const T* left, const PlainArray& right) { return !(right == left); }
    friend bool operator!=(const PlainArray& left, std::basic_string_view<T> right) {
        return !(left == right);
    }
    friend bool operator!=(std::basic_string_view<T> left, const PlainArray& right) {
        return !(right == left);
    }
    friend bool operator!=(const PlainArray& left, const PlainArray& right) {
        return !(left == right);
    }

   private:
    static constexpr T kEmpty{};

    void Grow(size_t extra) {
        if (extra > static_cast<size_t>(-1) / sizeof(T) - m_size) std::abort();
        const size_t needed = m_size + extra;
        if (needed > m_capacity) reserve(needed > 2 * m_capacity ? needed : 2 * m_capacity);
    }

    void SetSize(size_t size) {
        m_size = size;
        if (m_data != nullptr) m_data[size] = T();
    }

    void Swap(PlainArray& other) noexcept {
        T* data = m_data;
        m_data = other.m_data;
        other.m_data = data;
        const size_t size = m_size;
        m_size = other.m_size;
        other.m_size = size;
        const size_t capacity = m_capacity;
        m_capacity = other.m_capacity;
        other.m_capacity = capacity;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Text in single bytes (ASCII digits and signs) and in UTF-16 code units.
using AsciiText = PlainArray<char>;
using Text16 = PlainArray<char16_t>;
