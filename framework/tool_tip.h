#pragma once
// CToolTipCtrl: a tool tip window from the common controls library.
#include <windows.h>
// The common controls' types need the Windows ones first.
#include <commctrl.h>

#include "wnd.h"

class CToolTipCtrl : public CWnd {
   public:
    // Creates the tip window, owned by `parent`, with WS_POPUP | `style`.
    BOOL Create(CWnd* parent, DWORD style = 0);
    // A tool of `wnd` identified by (`wnd`, `toolId`) that covers `rect`
    // (the client area when null), with the TTF_ `flags` given.
    BOOL AddTool(CWnd* wnd, LPCWSTR text, LPCRECT rect, UINT_PTR toolId, UINT flags = 0);
    void UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR toolId);
    // Passes a mouse message on to the tip (TTM_RELAYEVENT); no-op without a window.
    void RelayEvent(MSG* msg);
    // The tool's current text ("" when there is no such tool); for tips
    // shorter than 32767 characters.
    CString GetText(CWnd* wnd, UINT_PTR toolId) const;

   protected:
    // The record of tool (`wnd`, `toolId`), in the size that every comctl32
    // version accepts (up to lParam).
    static TTTOOLINFOW MakeToolInfo(CWnd* wnd, UINT_PTR toolId);
};
