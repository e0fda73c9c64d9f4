#pragma once
// HandleMap: plain values looked up by window handle. A thread has a
// handful of windows, so an array kept sorted by handle is smaller than a
// hash table and at least as fast.
#include <windows.h>

#include <algorithm>
#include <functional>

#include "plain_array.h"

template <typename Value>
class HandleMap {
   public:
    // The value stored for `handle`, or null.
    Value* Find(HWND handle) {
        const size_t at = LowerBound(handle);
        return at < m_entries.size() && m_entries[at].handle == handle ? &m_entries[at].value
                                                                       : nullptr;
    }

    // The value stored for `handle`; a value-initialised one is added first
    // if there is none.
    Value& operator[](HWND handle) {
        const size_t at = LowerBound(handle);
        if (at == m_entries.size() || m_entries[at].handle != handle) {
            m_entries.insert(at, 1, Entry{handle, Value()});
        }
        return m_entries[at].value;
    }

    // Removes the value for `handle`; false if there was none.
    bool Erase(HWND handle) {
        const size_t at = LowerBound(handle);
        if (at == m_entries.size() || m_entries[at].handle != handle) return false;
        m_entries.erase(at, 1);
        return true;
    }

    // Calls `visit(handle, value)` for every entry, in handle order.
    template <typename Visit>
    void ForEach(Visit visit) {
        for (Entry& entry : m_entries) visit(entry.handle, entry.value);
    }

    void Clear() { m_entries.clear(); }
    bool IsEmpty() const { return m_entries.empty(); }
    size_t GetCount() const { return m_entries.size(); }

   private:
    struct Entry {
        HWND handle;
        Value value;
    };

    size_t LowerBound(HWND handle) const {
        const Entry* found = std::lower_bound(
            m_entries.begin(), m_entries.end(), handle,
            [](const Entry& entry, HWND key) { return std::less<HWND>()(entry.handle, key); });
        return static_cast<size_t>(found - m_entries.begin());
    }

    PlainArray<Entry> m_entries;
};
