/*
 * Stores an unsigned integer of any size as 32-bit limbs, least significant first. The top limb is
 * never zero, so zero is the empty array. Operations that can clear the top limb end with Trim to
 * keep that rule. Compare depends on it: a longer array always means a larger value. Decimal text
 * comes from repeated division by 10^9.
 */
#include "big_uint.h"

#include <algorithm>

namespace {
constexpr size_t LIMB_BITS = 32;
// 5^13 = 1220703125 fits below 2^32, while 5^14 would not.
constexpr uint32_t POW5_13 = 1220703125u;  // the largest power of 5 in 32 bits
constexpr uint32_t DECIMAL_CHUNK = 1000000000u;
constexpr int DECIMAL_CHUNK_DIGITS = 9;

uint32_t Low32(uint64_t value) {
    return static_cast<uint32_t>(value & 0xFFFFFFFFu);
}
}  // namespace

BigUInt::BigUInt(uint64_t value) {
    // Worked example: 2^32 + 5 becomes the limbs {5, 1}, and 0 stays empty.
    while (value != 0) {
        m_limbs.push_back(Low32(value));
        value >>= LIMB_BITS;
    }
}

void BigUInt::Trim() {
    while (!m_limbs.empty() && m_limbs.back() == 0) m_limbs.pop_back();
}

size_t BigUInt::BitLength() const {
    if (m_limbs.empty()) return 0;
    size_t bits = (m_limbs.size() - 1) * LIMB_BITS;
    // Worked example: the limbs {0, 5} give 32 bits for the lower limb plus 3 for the value 5, so
    // the length is 35.
    for (uint32_t top = m_limbs.back(); top != 0; top >>= 1) ++bits;
    return bits;
}

bool BigUInt::TestBit(size_t index) const {
    const size_t limb = index / LIMB_BITS;
    if (limb >= m_limbs.size()) return false;
    return ((m_limbs[limb] >> (index % LIMB_BITS)) & 1u) != 0;
}

bool BigUInt::AnyBitBelow(size_t count) const {
    // Worked example: for count 40 the first limb is checked whole, then the low 8 bits of the
    // second limb under mask 0xFF.
    const size_t wholeLimbs = std::min(count / LIMB_BITS, m_limbs.size());
    for (size_t i = 0; i < wholeLimbs; ++i) {
        if (m_limbs[i] != 0) return true;
    }
    const size_t restBits = count % LIMB_BITS;
    // When the count reaches past the stored limbs, every set bit has already been checked.
    if (wholeLimbs == m_limbs.size() || restBits == 0) return false;
    const uint32_t mask = (1u << restBits) - 1u;
    return (m_limbs[wholeLimbs] & mask) != 0;
}

void BigUInt::MulAdd(uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (uint32_t& limb : m_limbs) {
        // The largest product plus carry is (2^32-1)^2 + (2^32-1), which is below 2^64, so nothing
        // is lost.
        const uint64_t product = static_cast<uint64_t>(limb) * factor + carry;
        limb = Low32(product);
        carry = product >> LIMB_BITS;
    }
    if (carry != 0) m_limbs.push_back(Low32(carry));
    Trim();
}

void BigUInt::MulPow5(uint32_t exponent) {
    // Worked example: an exponent of 15 becomes one multiply by 5^13, then one by 25. With an
    // exponent of 0 the factor stays 1, a no-op.
    for (; exponent >= 13; exponent -= 13) MulAdd(POW5_13, 0);
    uint32_t factor = 1;
    for (; exponent > 0; --exponent) factor *= 5;
    MulAdd(factor, 0);
}

void BigUInt::ShiftLeft(size_t bits) {
    if (m_limbs.empty()) return;
    const size_t limbShift = bits / LIMB_BITS;
    const size_t bitShift = bits % LIMB_BITS;
    // Skipped at a whole-limb shift, because shifting a 32-bit value by 32 is undefined in C++.
    if (bitShift != 0) {
        uint32_t carry = 0;
        for (uint32_t& limb : m_limbs) {
            const uint32_t next = limb >> (LIMB_BITS - bitShift);
            limb = (limb << bitShift) | carry;
            carry = next;
        }
        if (carry != 0) m_limbs.push_back(carry);
    }
    // Zero limbs inserted at the low end perform the multiple-of-32 part; an empty value returned
    // early and stays zero.
    m_limbs.insert(0, limbShift, 0u);
}

void BigUInt::ShiftRight(size_t bits) {
    const size_t limbShift = bits / LIMB_BITS;
    if (limbShift >= m_limbs.size()) {
        m_limbs.clear();
        return;
    }
    m_limbs.erase(0, limbShift);
    const size_t bitShift = bits % LIMB_BITS;
    // Skipped when the shift is whole limbs, since high << 32 would be undefined.
    if (bitShift != 0) {
        for (size_t i = 0; i < m_limbs.size(); ++i) {
            const uint32_t high = i + 1 < m_limbs.size() ? m_limbs[i + 1] : 0u;
            m_limbs[i] = (m_limbs[i] >> bitShift) | (high << (LIMB_BITS - bitShift));
        }
    }
    Trim();
}

uint32_t BigUInt::DivSmall(uint32_t divisor) {
    uint64_t remainder = 0;
    for (size_t i = m_limbs.size(); i-- > 0;) {
        // The remainder is below the divisor, which is below 2^32, so `current` fits in 64 bits.
        const uint64_t current = (remainder << LIMB_BITS) | m_limbs[i];
        m_limbs[i] = static_cast<uint32_t>(current / divisor);
        remainder = current % divisor;
    }
    Trim();
    return static_cast<uint32_t>(remainder);
}

AsciiText BigUInt::ToDecimal() const {
    if (IsZero()) return AsciiText("0");
    // Digits come out least significant first, nine at a time.
    AsciiText text;
    BigUInt rest = *this;
    while (!rest.IsZero()) {
        uint32_t chunk = rest.DivSmall(DECIMAL_CHUNK);
        const bool last = rest.IsZero();
        // Chunks below the top are padded to nine digits with zeros. The top chunk stops when it
        // runs out, so no leading zero appears. Worked example: 10^9 gives nine zeros, then "1",
        // which reverses to "1000000000".
        for (int i = 0; i < DECIMAL_CHUNK_DIGITS && (!last || chunk != 0); ++i) {
            text += static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    }
    for (size_t i = 0, j = text.size() - 1; i < j; ++i, --j) {
        const char swapped = text[i];
        text[i] = text[j];
        text[j] = swapped;
    }
    return text;
}

int Compare(const BigUInt& left, const BigUInt& right) {
    // This relies on both values being trimmed.
    if (left.m_limbs.size() != right.m_limbs.size()) {
        return left.m_limbs.size() < right.m_limbs.size() ? -1 : 1;
    }
    for (size_t i = left.m_limbs.size(); i-- > 0;) {
        if (left.m_limbs[i] != right.m_limbs[i]) return left.m_limbs[i] < right.m_limbs[i] ? -1 : 1;
    }
    return 0;
}

BigUInt operator*(const BigUInt& left, const BigUInt& right) {
    BigUInt product;
    if (left.IsZero() || right.IsZero()) return product;
    // Each cell's sum is at most (2^32-1)^2 + 2(2^32-1) = 2^64-1, so it never overflows.
    product.m_limbs.resize(left.m_limbs.size() + right.m_limbs.size(), 0u);
    for (size_t i = 0; i < left.m_limbs.size(); ++i) {
        uint64_t carry = 0;
        for (size_t j = 0; j < right.m_limbs.size(); ++j) {
            const uint64_t sum = static_cast<uint64_t>(left.m_limbs[i]) * right.m_limbs[j] +
                                 product.m_limbs[i + j] + carry;
            product.m_limbs[i + j] = Low32(sum);
            carry = sum >> LIMB_BITS;
        }
        // This slot is still zero from the resize; later rows add into it.
        product.m_limbs[i + right.m_limbs.size()] = Low32(carry);
    }
    product.Trim();
    return product;
}
