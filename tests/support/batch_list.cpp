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

GatedBatchDlg::GatedBatchDlg(const CPathList& dropped, const BatchBasis& basis, LONG passes)
    : CBatchDlg(dropped, basis),
      m_passesLeft(passes),
      m_held(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_open(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

GatedBatchDlg::~GatedBatchDlg() {
    CloseHandle(m_held);
    CloseHandle(m_open);
}

void GatedBatchDlg::OnWorkerStep() {
    if (InterlockedDecrement(&m_passesLeft) >= 0) return;
    SetEvent(m_held);
    WaitForSingleObject(m_open, INFINITE);
}

bool GatedBatchDlg::IsHeld() const {
    return WaitForSingleObject(m_held, 0) == WAIT_OBJECT_0 &&
           WaitForSingleObject(m_open, 0) != WAIT_OBJECT_0;
}

void GatedBatchDlg::OpenGate() {
    SetEvent(m_open);
}

int GatedBatchDlg::Play(HeldWorkerScript script) {
    enum class Stage { BeforeHold, Held, Opening, AfterEnd };
    Stage stage = script.beforeHold.empty() ? Stage::Held : Stage::BeforeHold;
    std::vector<TimedStep> steps;
    for (size_t i = 0; i < script.beforeHold.size(); ++i) {
        const bool last = i + 1 == script.beforeHold.size();
        steps.push_back([&stage, last, step = std::move(script.beforeHold[i])](HWND window) {
            step(window);
            if (last) stage = Stage::Held;
        });
    }
    steps.push_back([&stage, step = std::move(script.whileHeld)](HWND window) {
        step(window);
        stage = Stage::Opening;
    });
    steps.push_back([this, &stage](HWND) {
        OpenGate();
        stage = Stage::AfterEnd;
    });
    for (TimedStep& step : script.afterEnd) steps.push_back(std::move(step));
    return RunWithTimedSteps([this] { return DoModal(); }, std::move(steps),
                             [&]() -> HWND {
                                 switch (stage) {
                                     case Stage::BeforeHold: return BatchWindow(true);
                                     case Stage::Held: return IsHeld() ? script.held() : nullptr;
                                     // Hidden, perhaps, by a close.
                                     case Stage::Opening: return m_hWnd;
                                     case Stage::AfterEnd: break;
                                 }
                                 return BatchWindow(true);
                             },
                             "the batch window");
}

// clang-format off
BEGIN_MESSAGE_MAP(GatedBatchDlg, CBatchDlg)
    ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

void GatedBatchDlg::OnDestroy() {
    OpenGate();
    CBatchDlg::OnDestroy();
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
