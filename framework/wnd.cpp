/*
 * Ties window handles to CWnd objects through per-thread maps. `permanent` holds objects attached
 * by Attach or SubclassWindow, and `temporary` holds wrappers that FromHandle creates and
 * DeleteTempMap deletes. SubclassWindow installs FrameworkWndProc, which finds the object and
 * calls DispatchToObject. Dispatch then passes through WindowProc to OnWndMsg, which tries the
 * command, notify and reflection paths and then the message map. Unhandled messages fall back to
 * the window procedure that was in place before subclassing. On WM_NCDESTROY the object restores
 * that procedure, detaches and gets PostNcDestroy.
 */
#include "wnd.h"

#include <cstdlib>

#include "app.h"
#include "data_exchange.h"
#include "handle_map.h"

namespace {

// Windows belong to the thread that created them, and so do these maps.
struct ThreadMaps {
    // These objects are not owned: Attach adds them and Detach removes them.
    HandleMap<CWnd*> permanent;
    HandleMap<CWnd*> temporary;  // owned: wrappers made by FromHandle
};

// A temporary wrapper never owned its window: its handle is cleared first
// so that its destructor leaves the window alone.
void DeleteWrapper(CWnd* wrapper) {
    // The destructor acts only on a non-null handle, so clearing it first skips the DestroyWindow
    // and unsubclass branch.
    wrapper->m_hWnd = nullptr;
    delete wrapper;
}

// Each thread's maps hang off a Win32 TLS slot: C++ thread_local would link
// a thread library and emulated TLS into the program.
const DWORD g_threadMapsSlot = ::TlsAlloc();

// This thread's maps, or null while it has no window objects.
ThreadMaps* CurrentMaps() {
    // TlsAlloc runs during static initialisation; if it failed, no thread ever has maps.
    if (g_threadMapsSlot == TLS_OUT_OF_INDEXES) return nullptr;
    return static_cast<ThreadMaps*>(::TlsGetValue(g_threadMapsSlot));
}

ThreadMaps& CreateMaps() {
    if (ThreadMaps* maps = CurrentMaps()) return *maps;
    // Without a slot no window could find its object: as hopeless as no memory.
    if (g_threadMapsSlot == TLS_OUT_OF_INDEXES) std::abort();
    // A thread's first window object creates its maps, and ReleaseMapsIfEmpty frees them again.
    auto* maps = new ThreadMaps;
    ::TlsSetValue(g_threadMapsSlot, maps);
    return *maps;
}

// A thread's maps go as soon as they hold nothing, so a thread that ends
// without window objects leaves nothing behind.
void ReleaseMapsIfEmpty() {
    ThreadMaps* maps = CurrentMaps();
    // Maps stay while either map still holds an entry.
    if (maps == nullptr || !maps->permanent.IsEmpty() || !maps->temporary.IsEmpty()) return;
    ::TlsSetValue(g_threadMapsSlot, nullptr);
    delete maps;
}

bool IsCtlColorMessage(UINT message) {
    // The WM_CTLCOLOR messages form one contiguous range, from the message box variant to the
    // static one.
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

}  // namespace

LRESULT CALLBACK FrameworkWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Handles not attached on this thread, including windows of other threads, get default
    // processing.
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (wnd == nullptr) return ::DefWindowProcW(hWnd, message, wParam, lParam);
    return wnd->DispatchToObject(message, wParam, lParam);
}

// Only the object attached to the handle may destroy it. Its WM_NCDESTROY handling in
// DispatchToObject clears m_hWnd, so a handle still set afterwards means the window outlived the
// call.
CWnd::~CWnd() {
    if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) {
        ::DestroyWindow(m_hWnd);                    // WM_NCDESTROY lets go of the window
        if (m_hWnd != nullptr) UnsubclassWindow();  // not ours to destroy: just let go
    }
    m_hWnd = nullptr;
}

// The lookup goes through this thread's maps only, so a window attached on another thread gives
// null here.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    ThreadMaps* maps = CurrentMaps();
    if (hWnd == nullptr || maps == nullptr) return nullptr;
    CWnd** found = maps->permanent.Find(hWnd);
    return found == nullptr ? nullptr : *found;
}

// Repeated calls for the same unattached handle return the same wrapper. It stays valid only until
// this thread's next DeleteTempMap.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (hWnd == nullptr) return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hWnd)) return permanent;
    // operator[] adds a null slot for a new handle, and the wrapper is created below.
    CWnd*& slot = CreateMaps().temporary[hWnd];
    if (slot == nullptr) {
        slot = new CWnd;
        slot->m_hWnd = hWnd;
    }
    return slot;
}

// Every wrapper from FromHandle, GetDlgItem and GetParent on this thread is deleted, so pointers
// kept from them must not be used afterwards.
void CWnd::DeleteTempMap() {
    ThreadMaps* maps = CurrentMaps();
    if (maps == nullptr) return;
    maps->temporary.ForEach([](HWND, CWnd* wrapper) { DeleteWrapper(wrapper); });
    maps->temporary.Clear();
    ReleaseMapsIfEmpty();
}

// Any earlier permanent entry for the handle is overwritten; SubclassWindow refuses handles that
// are already attached before calling this.
void CWnd::Attach(HWND hWnd) {
    m_hWnd = hWnd;
    ThreadMaps& maps = CreateMaps();
    maps.permanent[hWnd] = this;
    // A temporary wrapper of the same handle would now be misleading.
    if (CWnd** temporary = maps.temporary.Find(hWnd)) {
        DeleteWrapper(*temporary);
        maps.temporary.Erase(hWnd);
    }
}

// The map entry is erased only if it points to this object, so detaching a copy never unlinks the
// real owner; the handle is cleared in every case.
HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    ThreadMaps* maps = CurrentMaps();
    if (hWnd != nullptr && maps != nullptr) {
        CWnd** found = maps->permanent.Find(hWnd);
        if (found != nullptr && *found == this) {
            maps->permanent.Erase(hWnd);
            ReleaseMapsIfEmpty();
        }
    }
    m_hWnd = nullptr;
    return hWnd;
}

// The order matters: Attach comes first so that PreSubclassWindow and any message sent while the
// procedure is swapped find the object.
BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (hWnd == nullptr || m_hWnd != nullptr || !::IsWindow(hWnd) ||
        FromHandlePermanent(hWnd) != nullptr) {
        return FALSE;
    }
    Attach(hWnd);
    PreSubclassWindow();
    // PreSubclassWindow may detach; if it does, the window procedure is left unchanged.
    if (m_hWnd != hWnd) return FALSE;  // the preparation let go of the window
    auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameworkWndProc)));
    // A null previous procedure means the swap failed, so the attachment is undone.
    if (previous == nullptr) {
        Detach();
        return FALSE;
    }
    m_pfnSuper = previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (parent == nullptr || parent->m_hWnd == nullptr) return FALSE;
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

// The saved procedure goes back only if FrameworkWndProc is still installed. If another subclasser
// has installed its own since, it stays, and its chain keeps running.
HWND CWnd::UnsubclassWindow() {
    if (m_hWnd == nullptr) return nullptr;
    if (m_pfnSuper != nullptr && ::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC) ==
                                     reinterpret_cast<LONG_PTR>(&FrameworkWndProc)) {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    }
    m_pfnSuper = nullptr;
    return Detach();
}

// `attached` is read before the call because destroying an attached window clears m_hWnd during
// the call.
BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return FALSE;
    const bool attached = FromHandlePermanent(m_hWnd) == this;
    const BOOL destroyed = ::DestroyWindow(m_hWnd);
    // An attached window lets go in WM_NCDESTROY; a plain wrapper forgets here.
    if (!attached && destroyed) m_hWnd = nullptr;
    return destroyed;
}

// The current message is kept for Default. The previous pointer is restored afterwards, so a
// message sent from inside a handler does not lose the outer one.
LRESULT CWnd::DispatchToObject(UINT message, WPARAM wParam, LPARAM lParam) {
    MSG current{};
    current.hwnd = m_hWnd;
    current.message = message;
    current.wParam = wParam;
    current.lParam = lParam;
    const MSG* previous = m_pCurrentMsg;
    m_pCurrentMsg = &current;
    const LRESULT result = WindowProc(message, wParam, lParam);
    m_pCurrentMsg = previous;
    // Cleanup runs after WindowProc, so the WM_NCDESTROY handlers still see the handle; the m_hWnd
    // test skips it if a handler has already let go. No member is read after PostNcDestroy.
    if (message == WM_NCDESTROY && m_hWnd != nullptr) {
        UnsubclassWindow();
        PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// m_pfnSuper is the procedure in place before subclassing, so unhandled messages keep the
// control's own behaviour.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper != nullptr)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// This repeats the message now being dispatched with its original arguments; outside a dispatch it
// returns 0.
LRESULT CWnd::Default() {
    if (m_pCurrentMsg == nullptr) return 0;
    const MSG msg = *m_pCurrentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

// WM_COMMAND and WM_NOTIFY never reach plain Message entries. For WM_CTLCOLOR the child named in
// lParam answers first, and the parent's own map is tried only when the child declines.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) return OnCommand(wParam, lParam, result);
    if (message == WM_NOTIFY) return OnNotify(lParam, result);
    if (IsCtlColorMessage(message)) {
        CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        if (child != nullptr && child != this &&
            child->OnChildNotify(message, wParam, lParam, result)) {
            return TRUE;
        }
    }
    const ::fw::MessageMapEntry* entry =
        ::fw::FindEntry(GetMessageMap(), [message](const ::fw::MessageMapEntry& e) {
            return e.kind == ::fw::EntryKind::Message && e.message == message;
        });
    if (entry == nullptr) return FALSE;
    return entry->thunk(this, ::fw::MessageArgs{message, wParam, lParam}, *result) ? TRUE : FALSE;
}

// Control notifications carry the control's handle in lParam. Menu and accelerator commands carry
// none, and forcing their code to 0 makes both kinds route the same way.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    const HWND control = reinterpret_cast<HWND>(lParam);
    if (control != nullptr) {
        // UpdateData sets this flag, so changes that DoDataExchange writes into controls do not
        // run change handlers.
        if (m_bNotificationsLocked) {
            *result = 0;
            return TRUE;  // an exchange is writing the controls
        }
        CWnd* child = FromHandlePermanent(control);
        if (child != nullptr && child != this &&
            child->OnChildNotify(WM_COMMAND, wParam, lParam, result)) {
            return TRUE;
        }
    } else {
        code = 0;  // a menu or accelerator command
    }
    *result = 0;
    if (OnCmdMsg(id, code)) return TRUE;
    // Commands nobody in the window handles go on to the application.
    CWinApp* app = AfxGetApp();
    // The application sees only commands whose code is 0: menus, accelerators and notifications
    // such as BN_CLICKED, whose code is 0.
    if (code == 0 && app != nullptr && app->OnCmdMsg(id, code)) return TRUE;
    return FALSE;
}

BOOL CWnd::OnNotify(LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr) return FALSE;
    const UINT code = header->code;
    const auto id = static_cast<UINT>(header->idFrom);
    const ::fw::MessageMapEntry* entry =
        ::fw::FindEntry(GetMessageMap(), [code, id](const ::fw::MessageMapEntry& e) {
            // An entry must match both the notification code and the sending control's id.
            return e.kind == ::fw::EntryKind::Notify && e.code == code && e.id == id;
        });
    if (entry == nullptr) return FALSE;
    // The handler gets the NMHDR in lParam; wParam is always passed as 0.
    return entry->thunk(this, ::fw::MessageArgs{WM_NOTIFY, 0, lParam}, *result) ? TRUE : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const ::fw::MessageMapEntry* entry = nullptr;
    if (message == WM_COMMAND) {
        const UINT code = HIWORD(wParam);
        // A reflected command matches the code alone, since the child receiving it is the control
        // that sent it.
        entry = ::fw::FindEntry(GetMessageMap(), [code](const ::fw::MessageMapEntry& e) {
            return e.kind == ::fw::EntryKind::ReflectedCommand && e.code == code;
        });
    } else if (IsCtlColorMessage(message)) {
        entry = ::fw::FindEntry(GetMessageMap(), [](const ::fw::MessageMapEntry& e) {
            return e.kind == ::fw::EntryKind::ReflectedCtlColor;
        });
    }
    if (entry == nullptr) return FALSE;
    LRESULT value = 0;
    // *result is written only when the handler accepts, so a declining child leaves the parent's
    // result untouched.
    if (!entry->thunk(this, ::fw::MessageArgs{message, wParam, lParam}, value)) return FALSE;
    *result = value;
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    // The previous state is restored rather than cleared, so nested exchanges keep the outer lock
    // in place.
    const bool wasLocked = m_bNotificationsLocked;
    m_bNotificationsLocked = true;
    DoDataExchange(&dx);
    m_bNotificationsLocked = wasLocked;
    // This always returns TRUE, whatever DoDataExchange did.
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

CString CWnd::GetWindowText() const {
    const int length = ::GetWindowTextLengthW(m_hWnd);
    // Both 0 (no text) and a failed query give an empty string.
    if (length <= 0) return CString();
    PlainArray<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    // The text is cut at the count actually copied, which can be shorter than the length first
    // reported.
    return CString(buffer.data(), copied > 0 ? copied : 0);
}

// A RECT is laid out as two POINTs, so both corners are mapped in a single call.
void CWnd::ScreenToClient(LPRECT rect) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    const HFONT handle = font ? font->GetSafeHandle() : nullptr;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(handle), MAKELPARAM(redraw ? TRUE : FALSE, 0));
}

HFONT CWnd::GetFont() const {
    return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()
