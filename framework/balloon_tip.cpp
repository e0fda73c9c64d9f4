#include "balloon_tip.h"

#include <commctrl.h>

#include "dc.h"

namespace {

// Wide enough for a line of about 30 Chinese characters at 96 DPI; the
// width also turns on the tip's line breaks. The text grows with the DPI,
// and so must the width.
constexpr int kMaxTipWidthAt96 = 420;

int MaxTipWidth(CWnd* owner) {
    CClientDC dc(owner);
    return ::MulDiv(kMaxTipWidthAt96, ::GetDeviceCaps(dc, LOGPIXELSY), 96);
}

}  // namespace

void CBalloonTip::Show(CWnd* owner, CWnd* anchor, LPCWSTR title, LPCWSTR text, bool isError) {
    if (owner == nullptr || anchor == nullptr) return;
    if (m_hWnd == nullptr) {
        if (!Create(owner, TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP)) return;
        if (!AddTool(owner, L"", nullptr, kToolId, TTF_TRACK | TTF_ABSOLUTE)) {
            DestroyWindow();
            return;
        }
        SendMessage(TTM_SETMAXTIPWIDTH, 0, MaxTipWidth(owner));
        m_pOwner = owner;
    }
    TTTOOLINFOW info = MakeToolInfo(m_pOwner, kToolId);
    SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    SendMessage(TTM_SETTITLEW, isError ? TTI_ERROR : TTI_INFO, reinterpret_cast<LPARAM>(title));
    UpdateTipText(text, m_pOwner, kToolId);
    RECT field{};
    anchor->GetWindowRect(&field);
    SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM((field.left + field.right) / 2, field.bottom));
    SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
    StayWithOwner();
    m_bShowing = true;
}

void CBalloonTip::KeepOnTop() {
    if (!m_bShowing || m_hWnd == nullptr) return;
    // Shown afresh: a window that appears goes on top of all its kind.
    TTTOOLINFOW info = MakeToolInfo(m_pOwner, kToolId);
    SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
    StayWithOwner();
}

void CBalloonTip::StayWithOwner() {
    // The tip makes itself topmost as it shows; an owned pop-up of the
    // ordinary kind stays above its owner and goes under another program's
    // window as that one comes forward, as the owner does.
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CBalloonTip::Hide() {
    if (!m_bShowing) return;
    m_bShowing = false;
    if (m_hWnd == nullptr) return;
    TTTOOLINFOW info = MakeToolInfo(m_pOwner, kToolId);
    SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
}
