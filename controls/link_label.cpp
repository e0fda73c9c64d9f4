/*
 * Turns a static control into a clickable hyperlink. On attach it enables click notification,
 * makes an underlined copy of its font, sizes itself to its text, loads the hand cursor and adds a
 * tooltip holding the target. A click opens the target through the current LinkPlatform, falling
 * back to the command registered for ".htm" files. Success marks the link opened and repaints it;
 * failure beeps and shows a message. Each paint picks the text color from the hover and opened
 * flags, and mouse moves keep the hover flag current.
 */
#include "link_label.h"

#include "cursor_release.h"
#include "hover_tracking.h"
#include "link_platform.h"
#include "link_rules.h"
#include "resource.h"

namespace {

constexpr UINT_PTR kToolId = 1;

// Keeps only the low 32 bits of a 64-bit span, taken as two's complement: right 2147483647 minus
// left -2 is 2147483649, which comes back as -2147483647.
int32_t Wrap32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

BEGIN_MESSAGE_MAP(CLinkLabel, CStatic)
ON_CONTROL_REFLECT(BN_CLICKED, &CLinkLabel::OnLinkClicked)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CLinkLabel::CLinkLabel()
    : m_clrNormal(RGB(0, 0, 238)),
      m_clrOpened(RGB(85, 26, 139)),
      m_clrHover(::GetSysColor(COLOR_HIGHLIGHT)),
      m_bHover(FALSE),
      m_bOpened(FALSE),
      m_bUnderlined(TRUE),
      m_bFitToText(TRUE),
      m_hHandCursor(nullptr) {}

CLinkLabel::~CLinkLabel() {
    // A window that outlives the label must not keep drawing with a deleted font.
    if (::IsWindow(m_hWnd) && m_fontLink.GetSafeHandle() != nullptr &&
        GetFont() == m_fontLink.GetSafeHandle()) {
        // Detaches the font before it is deleted below; a null font makes the static fall back to
        // the system font.
        SendMessage(WM_SETFONT, 0, FALSE);
    }
    m_fontLink.DeleteObject();
    // The hand is the shared cursor of the program's resources: the about
    // icon and the other label keep using it, so it is not destroyed.
    ReleaseCursorHandle(m_hHandCursor, CursorOrigin::sharedResource);
}

void CLinkLabel::PreSubclassWindow() {
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(GetStyle() | SS_NOTIFY));

    // Either the target or the text alone is enough: each fills in for the other when it is empty.
    if (m_strTarget.IsEmpty()) m_strTarget = GetWindowText();
    if (GetWindowText().IsEmpty()) SetWindowText(m_strTarget);

    // The underlined copy of the control's font; a static without a font
    // draws with the system font, so that one is underlined.
    HFONT current = GetFont();
    if (current == nullptr) current = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    LOGFONTW logFont{};
    bool created = false;
    // GetObjectW reports the bytes it wrote; anything short of a full LOGFONTW means no usable
    // font description.
    if (::GetObjectW(current, sizeof logFont, &logFont) == static_cast<int>(sizeof logFont)) {
        logFont.lfUnderline = m_bUnderlined ? TRUE : FALSE;
        created = m_fontLink.CreateFontIndirect(&logFont) != FALSE;
    }
    // With no font made, m_fontLink stays empty, so SetFont hands the static a null font and it
    // draws with the system font.
    if (!created) m_fontLink.DeleteObject();
    SetFont(&m_fontLink, TRUE);

    FitToText();

    // Loaded only once, so attaching a second time reuses the same cursor.
    if (m_hHandCursor == nullptr) {
        m_hHandCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_HAND_POINTER));
    }

    // Attached a second time: the old tip goes before the new one comes.
    if (m_tipCtrl.m_hWnd != nullptr) m_tipCtrl.DestroyWindow();
    CRect client;
    GetClientRect(client);
    m_tipCtrl.Create(this, 0);
    m_tipCtrl.AddTool(this, m_strTarget, client, kToolId);

    CStatic::PreSubclassWindow();
}

void CLinkLabel::SetLinkTarget(CString target) {
    m_strTarget = target;
    // Before the window exists the target is only stored; PreSubclassWindow sets up the sizing and
    // tooltip later.
    if (::IsWindow(m_hWnd)) {
        FitToText();
        m_tipCtrl.UpdateTipText(target, this, kToolId);
    }
}

void CLinkLabel::FitToText() {
    if (!::IsWindow(m_hWnd) || !m_bFitToText) return;

    CRect rect;
    GetWindowRect(rect);
    // SetWindowPos places a child in its parent's client coordinates, so the screen rectangle is
    // converted first.
    if (CWnd* parent = GetParent()) parent->ScreenToClient(rect);

    const CString text = GetWindowText();
    CSize extent;
    {
        // The scope releases the DC, with its original font restored, before the window is moved.
        CClientDC dc(this);
        HGDIOBJ previous = dc.SelectObject(&m_fontLink);
        extent = dc.GetTextExtent(text);
        if (previous != nullptr) dc.SelectObject(previous);
    }

    const LinkRect fitted = FitLinkRect(LinkRect{rect.left, rect.top, rect.right, rect.bottom},
                                        extent.cx, extent.cy, GetStyle());
    SetWindowPos(nullptr, fitted.left, fitted.top, Wrap32(int64_t{fitted.right} - fitted.left),
                 Wrap32(int64_t{fitted.bottom} - fitted.top), SWP_NOZORDER);
}

BOOL CLinkLabel::PreTranslateMessage(MSG* pMsg) {
    // The tooltip sees mouse messages only when they are relayed to it here.
    m_tipCtrl.RelayEvent(pMsg);
    return CStatic::PreTranslateMessage(pMsg);
}

void CLinkLabel::OnLinkClicked() {
    LinkPlatform& platform = CurrentLinkPlatform();
    const CString target = m_strTarget;
    intptr_t result = platform.OpenTarget(nullptr, target);

    // ShellExecuteW-style results of 32 or less are errors.
    if (result <= 32) {
        // The shell refused: try the browser that opens ".htm" files.
        const std::optional<CString> fileClass = platform.ReadClassesRootDefault(L".htm");
        std::optional<CString> commandTemplate;
        if (fileClass) {
            commandTemplate =
                platform.ReadClassesRootDefault(*fileClass + L"\\shell\\open\\command");
        }
        if (commandTemplate) {
            const CString command =
                FromUtf16(BuildFallbackCommand(AsUtf16(*commandTemplate), AsUtf16(target)));
            result = platform.OpenTarget(CWnd::SafeHwnd(AfxGetMainWnd()), command);
        }
    }

    if (result > 32) {
        m_bOpened = TRUE;
        // Repainting makes CtlColor run again, this time with the opened color.
        if (::IsWindow(m_hWnd)) InvalidateRect(nullptr, TRUE);
    } else {
        m_bOpened = FALSE;
        platform.Beep(MB_ICONEXCLAMATION);
        ShowOpenError(static_cast<int>(result));
    }
}

void CLinkLabel::ShowOpenError(int nError) {
    AfxMessageBox(FromUtf16(OpenErrorText(nError)), MB_ICONEXCLAMATION, 0);
}

HBRUSH CLinkLabel::CtlColor(CDC* pDC, UINT /*nCtlColor*/) {
    pDC->SetTextColor(ChooseLinkColor(m_bHover != FALSE, m_bOpened != FALSE, m_clrNormal,
                                      m_clrOpened, m_clrHover));
    pDC->SetBkMode(TRANSPARENT);
    // A null brush with transparent mode leaves the parent's background visible behind the text.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

BOOL CLinkLabel::OnSetCursor(CWnd* /*pWnd*/, UINT /*nHitTest*/, UINT /*message*/) {
    // FALSE leaves the cursor to the default handling.
    if (m_hHandCursor == nullptr) return FALSE;
    ::SetCursor(m_hHandCursor);
    return TRUE;
}

void CLinkLabel::OnMouseMove(UINT /*nFlags*/, CPoint point) {
    // The static's own handling runs first; then the hover state is updated from the point.
    Default();
    TrackHover(*this, m_bHover, point);
}
