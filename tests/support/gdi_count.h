#pragma once
// The GDI objects a process holds, counted from inside it, for tests that
// look for leaks over many runs.
#include <windows.h>

#include <map>

// Live GDI objects of this process by object type (OBJ_FONT, OBJ_BITMAP, ...).
// GetGuiResources is used where it works; under Wine, where it is a stub,
// the process's handle table is probed with GetObjectType instead.
struct GdiCount {
    std::map<DWORD, int> byType;
    int Total() const;
    int Of(DWORD type) const;
};
GdiCount CountGdiObjects();
// True when the count comes from probing the handle table.
bool GdiCountIsProbed();

// What the platform itself keeps of a bitmap static that loaded bitmap
// `bitmapId` from the program's resources, once the static is gone:
// nothing on Windows; Wine never frees that bitmap.
int BitmapsKeptByADestroyedPictureStatic(UINT bitmapId);
