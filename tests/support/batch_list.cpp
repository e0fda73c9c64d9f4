#include "batch_list.h"

// The list view's messages; after windows.h.
#include <commctrl.h>

#include "dialog_script.h"
#include "resource.h"
#include "thread_windows.h"

std::wstring WindowsPath(const char* unixPath) {
    std::wstring path = L"Z:";
    for (const char* p = unixPath; *p != '\0'; ++p) path += *p == '/' ? L'\\' : wchar_t(*p);
    return path;
}

CPathList Paths(const std::vector<std::wstring>& paths) {
    CPathList list;
    for (const std::wstring& path : paths) list.Add(path.c_str(), path.size());
    return list;
}

HWND BatchWindow(bool idle) {
    return FindThreadWindow([idle](HWND window) {
        return WindowClassName(window) == L"#32770" && IsWindowVisible(window) &&
               GetDlgItem(window, IDC_BATCH_LIST) != nullptr &&
               (!idle || Text(window, IDCANCEL) == L"关闭");
    });
}

HWND BatchWindowShowing(const std::wstring& progress) {
    return FindThreadWindow([&progress](HWND window) {
        return WindowClassName(window) == L"#32770" && IsWindowVisible(window) &&
               GetDlgItem(window, IDC_BATCH_LIST) != nullptr &&
               Text(window, IDC_BATCH_READ_COUNT) == progress;
    });
}

GatedBatchDlg::GatedBatchDlg(const CPathList& dropped, const BatchBasis& basis,
                             LONG filesLetThrough)
    : CBatchDlg(dropped, basis) {
    m_hWorkerGate = CreateSemaphoreW(nullptr, filesLetThrough, 0x7FFFFFFF, nullptr);
}

GatedBatchDlg::~GatedBatchDlg() {
    // The window's own destruction joins the worker, which a stop request
    // always frees from the gate.
    CloseHandle(m_hWorkerGate);
}

void GatedBatchDlg::LetThrough(LONG files) {
    ReleaseSemaphore(m_hWorkerGate, files, nullptr);
}

HWND List(HWND dlg) {
    return GetDlgItem(dlg, IDC_BATCH_LIST);
}

std::wstring Cell(HWND list, int row, int column) {
    wchar_t buffer[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(std::size(buffer));
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

Table Rows(HWND dlg) {
    Table rows;
    const HWND list = List(dlg);
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < 5; ++column) cells.push_back(Cell(list, row, column));
        rows.push_back(cells);
    }
    return rows;
}

// A click on a column header, as the mouse makes it.
void ClickHeader(HWND dlg, int column) {
    const auto header = reinterpret_cast<HWND>(SendMessageW(List(dlg), LVM_GETHEADER, 0, 0));
    RECT rect{};
    Header_GetItemRect(header, column, &rect);
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(header, WM_LBUTTONUP, 0, at);
}

std::vector<std::wstring> Column(const Table& rows, size_t column) {
    std::vector<std::wstring> cells;
    for (const auto& row : rows) cells.push_back(row[column]);
    return cells;
}
