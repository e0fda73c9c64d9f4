#include "ole_library.h"

#include <cwchar>
#include <iterator>

namespace {

template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& function) {
    // Through a plain function pointer type: GetProcAddress's own type says nothing.
    function =
        reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
    return function != nullptr;
}

bool Load(OleFunctions& ole) {
    static const wchar_t kName[] = L"\\ole32.dll";
    wchar_t path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + std::size(kName) > MAX_PATH) return false;
    std::wmemcpy(path + length, kName, std::size(kName));
    // The system's own copy only, never one beside the program.
    const HMODULE module = ::LoadLibraryW(path);
    if (module == nullptr) return false;
    return Resolve(module, "OleInitialize", ole.OleInitialize) &&
           Resolve(module, "OleUninitialize", ole.OleUninitialize) &&
           Resolve(module, "RegisterDragDrop", ole.RegisterDragDrop) &&
           Resolve(module, "RevokeDragDrop", ole.RevokeDragDrop) &&
           Resolve(module, "ReleaseStgMedium", ole.ReleaseStgMedium) &&
           Resolve(module, "CoCreateInstance", ole.CoCreateInstance) &&
           Resolve(module, "PropVariantClear", ole.PropVariantClear) &&
           Resolve(module, "CoInitializeEx", ole.CoInitializeEx) &&
           Resolve(module, "CoUninitialize", ole.CoUninitialize) &&
           Resolve(module, "CoDisconnectObject", ole.CoDisconnectObject);
}

// Loaded once by the UI thread; other threads ask only after that.
enum class LoadState { NotTried, Loaded, Missing };
LoadState g_state = LoadState::NotTried;
OleFunctions g_functions{};

}  // namespace

const OleFunctions* Ole() {
    if (g_state == LoadState::NotTried) {
        g_state = Load(g_functions) ? LoadState::Loaded : LoadState::Missing;
    }
    return g_state == LoadState::Loaded ? &g_functions : nullptr;
}
