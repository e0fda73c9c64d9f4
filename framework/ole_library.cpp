/*
 * Loads ole32.dll from the system folder on the first call to Ole and resolves every function the
 * program uses into one shared table. Later calls reuse the remembered result, whether it
 * succeeded or failed.
 */
#include "ole_library.h"

#include "system_library.h"

namespace {

bool Load(OleFunctions& ole) {
    const HMODULE module = LoadSystemLibrary(L"ole32.dll");
    if (module == nullptr) return false;
    // All twelve lookups must succeed; the && chain stops at the first missing name, and the
    // partly filled table then counts as unusable.
    return ResolveFunction(module, "OleInitialize", ole.OleInitialize) &&
           ResolveFunction(module, "OleUninitialize", ole.OleUninitialize) &&
           ResolveFunction(module, "RegisterDragDrop", ole.RegisterDragDrop) &&
           ResolveFunction(module, "RevokeDragDrop", ole.RevokeDragDrop) &&
           ResolveFunction(module, "ReleaseStgMedium", ole.ReleaseStgMedium) &&
           ResolveFunction(module, "CoCreateInstance", ole.CoCreateInstance) &&
           ResolveFunction(module, "PropVariantClear", ole.PropVariantClear) &&
           ResolveFunction(module, "CoInitializeEx", ole.CoInitializeEx) &&
           ResolveFunction(module, "CoUninitialize", ole.CoUninitialize) &&
           ResolveFunction(module, "CoDisconnectObject", ole.CoDisconnectObject) &&
           ResolveFunction(module, "CreateStreamOnHGlobal", ole.CreateStreamOnHGlobal) &&
           ResolveFunction(module, "GetHGlobalFromStream", ole.GetHGlobalFromStream);
}

// Loaded once by the UI thread; other threads ask only after that.
enum class LoadState { NotTried, Loaded, Missing };
LoadState g_state = LoadState::NotTried;
OleFunctions g_functions{};

}  // namespace

const OleFunctions* Ole() {
    // Only the first call tries to load; a failure is remembered as Missing, so later calls return
    // null without trying again.
    if (g_state == LoadState::NotTried) {
        g_state = Load(g_functions) ? LoadState::Loaded : LoadState::Missing;
    }
    return g_state == LoadState::Loaded ? &g_functions : nullptr;
}
