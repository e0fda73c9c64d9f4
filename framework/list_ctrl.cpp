/*
 * Sends list-view and header messages for the column, sort-arrow and row-state calls, and fills
 * the text buffer that a virtual list hands its parent when it asks for a cell.
 */
#include "list_ctrl.h"

#include <cstring>

void CListCtrl::AddColumn(LPCWSTR title, int width, int format) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<LPWSTR>(title);
    const auto header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    // The new column's index is the header's current item count, so it lands after the last
    // column; without a header it goes in at index 0.
    const int count = header != nullptr ? Header_GetItemCount(header) : 0;
    SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&column));
}

void CListCtrl::SetSortArrow(int column, SortArrow arrow) {
    const auto header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (header == nullptr) return;
    const int count = Header_GetItemCount(header);
    for (int i = 0; i < count; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!Header_GetItem(header, i, &item)) continue;
        // Both arrow flags are cleared on every column first, so at most the asked column shows
        // one; a column number out of range leaves every header bare.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == column && arrow == SortArrow::Up) item.fmt |= HDF_SORTUP;
        if (i == column && arrow == SortArrow::Down) item.fmt |= HDF_SORTDOWN;
        Header_SetItem(header, i, &item);
    }
}

void CListCtrl::SetRowState(int row, UINT state, UINT mask) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void FillDisplayText(LVITEMW& item, const wchar_t* text, size_t length) {
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
    // One unit is kept for the terminator: with cchTextMax 260 and 300 units of text, 259 are
    // copied and the zero goes at index 259.
    const size_t room = static_cast<size_t>(item.cchTextMax) - 1;
    if (length > room) length = room;
    std::memcpy(item.pszText, text, length * sizeof(wchar_t));
    item.pszText[length] = L'\0';
}
