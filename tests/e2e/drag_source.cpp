// drag_source PATH...: a small window ("tarvex drag source") that starts an
// OLE drag of the files and folders when the left button goes down inside it, the way a
// file manager does; prints the effect the drop ended with and exits.
#include <ole2.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "file_data_object.h"

namespace {

// Filled from the command line before the window exists, and read when the button press starts the
// drag.
std::vector<std::wstring> g_files;

// Ends the drag with a drop when the left button is released and cancels it on Escape.
class ButtonDropSource final : public IDropSource {
   public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
            *object = static_cast<IDropSource*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of the drag.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
    // The system's own cursors show the drag's effect.
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

LRESULT CALLBACK SourceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        // The data object is released once after DoDragDrop returns; DoDragDrop blocks until the
        // drop or the cancel.
        IDataObject* data = NewFileListData(g_files);
        ButtonDropSource source;
        DWORD effect = DROPEFFECT_NONE;
        // Only copying is offered, so the printed effect shows whether the target took the copy.
        const HRESULT hr = DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
        data->Release();
        std::printf("drag hr=0x%08lx effect=%lu\n", static_cast<unsigned long>(hr),
                    static_cast<unsigned long>(effect));
        std::fflush(stdout);
        // One drag per run: destroying the window posts WM_QUIT through WM_DESTROY and ends the
        // message loop.
        DestroyWindow(hwnd);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) g_files.push_back(argv[i]);
    // Exits with 2 when no path is given or OLE cannot start; DoDragDrop needs OLE initialised on
    // this thread.
    if (g_files.empty() || FAILED(OleInitialize(nullptr))) return 2;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = SourceProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"TarvexDragSource";
    RegisterClassW(&windowClass);
    // A topmost 120 by 120 popup at the screen's top-left corner, so a press at a known point
    // lands inside it.
    CreateWindowExW(WS_EX_TOPMOST, L"TarvexDragSource", L"tarvex drag source",
                    WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 120, 120, nullptr, nullptr,
                    windowClass.hInstance, nullptr);
    MSG msg;
    // Stops on WM_QUIT, where GetMessageW returns 0, and also on its error return of -1.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    OleUninitialize();
    return 0;
}
