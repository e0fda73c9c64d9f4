#pragma once
// CListCtrl: the common controls' list view of a dialog template, in
// report style. With LVS_OWNERDATA (a virtual list) the control keeps no
// text: it asks its parent for each cell it draws (LVN_GETDISPINFOW), so a
// list of ten thousand rows costs what the visible ones cost.
#include <windows.h>
// The common controls' types need the Windows ones first.
#include <commctrl.h>

#include "wnd.h"

class CListCtrl : public CWnd {
   public:
    enum class SortArrow { None, Up, Down };

    void SetExtendedStyle(DWORD style) { SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, style, style); }
    // A column at the end, `width` pixels wide.
    void AddColumn(LPCWSTR title, int width, int format = LVCFMT_LEFT);
    // The arrow in column `column`'s header; every other column shows none.
    void SetSortArrow(int column, SortArrow arrow);

    // The number of rows of a virtual list; scroll position and selection stay.
    void SetItemCount(int count) {
        SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOSCROLL);
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    // The next selected row after `after` (-1: from the start), -1 for none.
    int GetNextSelected(int after) const {
        return static_cast<int>(
            SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(after), LVNI_SELECTED));
    }
    int GetSelectedCount() const { return static_cast<int>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    int GetFocusedRow() const {
        return static_cast<int>(
            SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    }
    void SelectAll() { SetRowState(-1, LVIS_SELECTED, LVIS_SELECTED); }
    void ClearSelection() { SetRowState(-1, 0, LVIS_SELECTED); }
    // Row -1: every row.
    void SetRowState(int row, UINT state, UINT mask);
    // Draws the rows again from their cells.
    void RedrawAll() { ::InvalidateRect(m_hWnd, nullptr, FALSE); }
    // Rows `first` to `last` only.
    void RedrawRows(int first, int last) {
        SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), static_cast<LPARAM>(last));
    }
    // The first visible row, and how many rows the list shows whole.
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
};

// Copies `text` into the buffer a list view handed over in LVN_GETDISPINFOW,
// cut to fit.
void FillDisplayText(LVITEMW& item, const wchar_t* text, size_t length);
