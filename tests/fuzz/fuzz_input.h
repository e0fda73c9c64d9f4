#pragma once
// What every fuzz target does with its input: take fixed-size values off the
// front, and stop the run at the first broken promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// A failed check is a crash, which libFuzzer reports with its input.
inline void Require(bool condition) {
    if (!condition) std::abort();
}

// The next sizeof(T) bytes as a T, or a zero T once the input runs out.
template <typename T>
T Take(const uint8_t*& data, size_t& size) {
    T value{};
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    return value;
}
