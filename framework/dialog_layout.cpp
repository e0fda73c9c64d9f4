/*
 * Begin records the dialog's client size, and Add records each control's rectangle in client
 * coordinates at that moment. Resize moves or stretches every recorded control by how far the
 * client area has changed since Begin, batching the moves into one deferred positioning.
 * ApplyMinimum only raises the minimum track size in a MINMAXINFO and never lowers it.
 */
#include "dialog_layout.h"

void CDialogLayout::Begin(HWND dialog) {
    m_hDialog = dialog;
    m_items.clear();
    RECT client{};
    ::GetClientRect(dialog, &client);
    m_client = SIZE{client.right, client.bottom};
}

void CDialogLayout::Add(int controlId, UINT anchors) {
    const HWND control = ::GetDlgItem(m_hDialog, controlId);
    if (control == nullptr) return;
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, m_hDialog, reinterpret_cast<POINT*>(&rect), 2);
    m_items.push_back(Item{controlId, anchors, rect});
}

void CDialogLayout::Resize(int clientWidth, int clientHeight) const {
    if (m_hDialog == nullptr || m_items.empty()) return;
    // Offsets from the size at Begin: a client 100 pixels wider moves kMoveX controls 100 to the
    // right and widens kGrowX ones by 100.
    const int dx = clientWidth - m_client.cx;
    const int dy = clientHeight - m_client.cy;
    HDWP positions = ::BeginDeferWindowPos(static_cast<int>(m_items.size()));
    for (const Item& item : m_items) {
        RECT rect = item.rect;
        if (item.anchors & kMoveX) ::OffsetRect(&rect, dx, 0);
        if (item.anchors & kMoveY) ::OffsetRect(&rect, 0, dy);
        if (item.anchors & kGrowX) rect.right += dx;
        if (item.anchors & kGrowY) rect.bottom += dy;
        const HWND control = ::GetDlgItem(m_hDialog, item.id);
        // A control shrunk past zero gets zero size rather than a negative one.
        const int width = rect.right > rect.left ? rect.right - rect.left : 0;
        const int height = rect.bottom > rect.top ? rect.bottom - rect.top : 0;
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (positions != nullptr) {
            positions = ::DeferWindowPos(positions, control, nullptr, rect.left, rect.top, width,
                                         height, flags);
        } else {
            ::SetWindowPos(control, nullptr, rect.left, rect.top, width, height, flags);
        }
    }
    if (positions != nullptr) ::EndDeferWindowPos(positions);
    // Static texts that moved leave their old pixels behind otherwise.
    ::InvalidateRect(m_hDialog, nullptr, TRUE);
}

void CDialogLayout::ApplyMinimum(MINMAXINFO& info) const {
    if (info.ptMinTrackSize.x < m_minimum.cx) info.ptMinTrackSize.x = m_minimum.cx;
    if (info.ptMinTrackSize.y < m_minimum.cy) info.ptMinTrackSize.y = m_minimum.cy;
}
