#pragma once
// The few OLE functions the program uses, from ole32.dll loaded on first
// use: starting the program never waits for OLE to load.
#include <ole2.h>
#include <windows.h>

struct OleFunctions {
    HRESULT(WINAPI* OleInitialize)(LPVOID);
    void(WINAPI* OleUninitialize)();
    HRESULT(WINAPI* RegisterDragDrop)(HWND, LPDROPTARGET);
    HRESULT(WINAPI* RevokeDragDrop)(HWND);
    void(WINAPI* ReleaseStgMedium)(LPSTGMEDIUM);
    HRESULT(WINAPI* CoCreateInstance)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
    HRESULT(WINAPI* PropVariantClear)(PROPVARIANT*);
    HRESULT(WINAPI* CoInitializeEx)(LPVOID, DWORD);
    void(WINAPI* CoUninitialize)();
    HRESULT(WINAPI* CoDisconnectObject)(LPUNKNOWN, DWORD);
    HRESULT(WINAPI* CreateStreamOnHGlobal)(HGLOBAL, BOOL, LPSTREAM*);
    HRESULT(WINAPI* GetHGlobalFromStream)(LPSTREAM, HGLOBAL*);
};

// Loads the system's ole32.dll once (it stays for the life of the process);
// null when it or one of the functions cannot be found. The first call
// must come from the UI thread, before any other thread asks.
const OleFunctions* Ole();
