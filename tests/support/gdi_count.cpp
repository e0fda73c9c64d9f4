#include "gdi_count.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Handle values a process's GDI objects can have: the table index is the low
// word. Wine accepts a handle whose high word is zero for any live entry.
constexpr unsigned kGdiTableSize = 0x10000;

bool ProbeWorks() {
    // A stock object is always live; if its bare index does not name it, the
    // platform checks the high word too and probing cannot see anything.
    const auto stock = reinterpret_cast<ULONG_PTR>(GetStockObject(SYSTEM_FONT));
    const auto bare = reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(LOWORD(stock)));
    return GetObjectType(bare) == OBJ_FONT;
}

GdiCount ProbeTable() {
    GdiCount count;
    for (unsigned index = 1; index < kGdiTableSize; ++index) {
        const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(index)));
        if (type != 0) ++count.byType[type];
    }
    return count;
}

}  // namespace

int GdiCount::Total() const {
    int total = 0;
    for (const auto& entry : byType) total += entry.second;
    return total;
}

int GdiCount::Of(DWORD type) const {
    const auto found = byType.find(type);
    return found == byType.end() ? 0 : found->second;
}

bool GdiCountIsProbed() {
    return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) == 0 && ProbeWorks();
}

GdiCount CountGdiObjects() {
    if (GdiCountIsProbed()) return ProbeTable();
    GdiCount count;
    // Only a total is known here; type 0 stands for "any".
    count.byType[0] = static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    return count;
}

int BitmapsKeptByADestroyedPictureStatic(UINT bitmapId) {
    const int before = CountGdiObjects().Of(OBJ_BITMAP);
    const std::wstring name = L"#" + std::to_wstring(bitmapId);
    const HWND picture = CreateWindowExW(0, L"STATIC", name.c_str(), WS_POPUP | SS_BITMAP, 0, 0, 10,
                                         10, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "no bitmap loaded";
    DestroyWindow(picture);
    return CountGdiObjects().Of(OBJ_BITMAP) - before;
}
