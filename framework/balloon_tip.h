#pragma once
// CBalloonTip: a balloon that points at a control and says something about
// it, with a title and an information or error icon. It stays until the
// owner hides it (on the user's next click or key, or as the owner is
// deactivated or minimised), and stays in its owner's place among the
// windows: another program's window that comes forward covers it.
#include <windows.h>

#include "tool_tip.h"

class CBalloonTip : public CToolTipCtrl {
   public:
    // The tool the balloon's text belongs to: (owner, kToolId).
    static constexpr UINT_PTR kToolId = 1;

    // Shows `text` (lines split at '\n') under the middle of `anchor`,
    // creating the balloon on first use.
    void Show(CWnd* owner, CWnd* anchor, LPCWSTR title, LPCWSTR text, bool isError);
    void Hide();
    // Shows a showing balloon afresh, above whatever came up over it.
    void KeepOnTop();
    bool IsShowing() const { return m_bShowing; }

   private:
    void StayWithOwner();

    CWnd* m_pOwner = nullptr;
    bool m_bShowing = false;
};
