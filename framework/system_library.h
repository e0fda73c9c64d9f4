#pragma once
// System DLLs loaded when first needed rather than imported, so that
// starting the program never waits for them.
#include <windows.h>

// Loads the system folder's own copy of `fileName` (L"ole32.dll"), never one
// beside the program; null when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* fileName);

// Finds `name` in `module`; false when it is missing.
template <typename Function>
bool ResolveFunction(HMODULE module, const char* name, Function& function) {
    // Through a plain function pointer type: GetProcAddress's own type says nothing.
    function =
        reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
    return function != nullptr;
}
