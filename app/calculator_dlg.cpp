#include "calculator_dlg.h"

#include "batch_check.h"
#include "batch_dlg.h"
#include "batch_files.h"
#include "number_ddx.h"
#include "number_text.h"
#include "resource.h"
#include "scan_file_reader.h"
#include "scan_reading.h"
#include "shell_link.h"

namespace {

// Starts the drop target once the message queue has run dry, so that OLE
// costs the first paint nothing.
constexpr UINT_PTR kStartDropTimer = 1;
// A drop from another program ends with that program's window going and
// ours coming up, which can cover the balloon: it comes up again after that.
constexpr UINT_PTR kRaiseTipTimer = 2;
constexpr UINT kRaiseTipDelayMs = 300;

}  // namespace

CCalculatorDlg::CCalculatorDlg(CWnd* parent)
    : CDialog(IDD_CALCULATOR_DIALOG, parent),
      m_hIcon(AfxGetApp()->LoadIcon(IDI_MAIN_ICON)),
      m_startDropTimer(kStartDropTimer),
      m_raiseTipTimer(kRaiseTipTimer) {}

void CCalculatorDlg::DoDataExchange(CDataExchange* dx) {
    DDX_TrimmedDouble(dx, IDC_SIZE1, m_calc.m_dSize1, 0.0);
    DDX_UIntText(dx, IDC_DPI, m_calc.m_nDpi);
    DDX_UIntText(dx, IDC_PIXELS, m_calc.m_nPixels);
    DDX_TrimmedDouble(dx, IDC_SIZE2, m_calc.m_dSize2, 0.0);
    DDX_Control(dx, IDC_SIZE2, m_editSize2);
    DDX_Control(dx, IDC_PIXELS, m_editPixels);
    DDX_Control(dx, IDC_DPI, m_editDpi);
    DDX_Control(dx, IDC_SIZE1, m_editSize1);
    DDX_CBIndex(dx, IDC_FORMAT, m_calc.m_nFormat);
    DDX_CBIndex(dx, IDC_SIDE, m_calc.m_nSide);
}

// clang-format off
BEGIN_MESSAGE_MAP(CCalculatorDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_CBN_SELCHANGE(IDC_FORMAT, &CCalculatorDlg::OnSelchangeFormat)
    ON_CBN_SELCHANGE(IDC_SIDE, &CCalculatorDlg::OnSelchangeSide)
    ON_BN_CLICKED(IDC_CALC_PIXELS, &CCalculatorDlg::OnCalcPixels)
    ON_BN_CLICKED(IDC_CALC_DPI, &CCalculatorDlg::OnCalcDpi)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_ACTIVATE()
    ON_WM_SIZE()
    ON_MESSAGE(CFileDropTarget::kDroppedMessage, &CCalculatorDlg::OnPostedDrop)
END_MESSAGE_MAP()
// clang-format on

BOOL CCalculatorDlg::OnInitDialog() {
    // Fills both lists from the template's data and shows the initial values.
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The fields were attached by the first data exchange above.
    m_editSize1.m_nMode = modeDecimal;
    m_editDpi.m_nMode = modeUnsigned;
    m_editPixels.m_nMode = modeUnsigned;
    m_editSize2.m_nMode = modeDecimal;

    m_aboutIcon.SubclassDlgItem(IDC_ABOUT_ICON, this);

    // Text and controls grow with the system DPI; the picture must too.
    m_imprintPicture.Attach(
        *this, CRect(IMPRINT_PICTURE_X, IMPRINT_PICTURE_Y, IMPRINT_PICTURE_X + IMPRINT_PICTURE_CX,
                     IMPRINT_PICTURE_Y + IMPRINT_PICTURE_CY));

    m_startDropTimer.Start(m_hWnd, 0);

    return TRUE;  // focus on the first tab stop, the size of row 1
}

void CCalculatorDlg::OnTimer(UINT_PTR timerId) {
    if (timerId == kRaiseTipTimer) {
        m_raiseTipTimer.Stop();
        m_scanTip.KeepOnTop();
        return;
    }
    if (timerId != kStartDropTimer) return;
    m_startDropTimer.Stop();
    // Without OLE the window simply takes no drops.
    m_fileDrop.Register(m_hWnd);
}

void CCalculatorDlg::OnDestroy() {
    m_startDropTimer.Stop();
    m_raiseTipTimer.Stop();
    m_fileDrop.Revoke();
}

LRESULT CCalculatorDlg::OnPostedDrop(WPARAM, LPARAM) {
    m_fileDrop.DeliverPosted();
    return 0;
}

BOOL CCalculatorDlg::PreTranslateMessage(MSG* msg) {
    switch (msg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN: m_scanTip.Hide(); break;
        default: break;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CCalculatorDlg::OnActivate(UINT state, CWnd*, BOOL) {
    // The balloon is about this window: it goes when the user turns elsewhere.
    if (state == WA_INACTIVE) m_scanTip.Hide();
}

void CCalculatorDlg::OnSize(UINT type, int, int) {
    if (type == SIZE_MINIMIZED) m_scanTip.Hide();
}

void CCalculatorDlg::OnFilesDropped(const CPathList& paths, DropDelivery delivery) {
    const CString dropped(paths[0], static_cast<int>(paths.LengthOf(0)));
    if (delivery == DropDelivery::Direct ||
        (paths.GetCount() == 1 && !IsFolderPath(ResolvedShortcut(dropped)))) {
        ShowScan(dropped, paths.GetCount());
    } else {
        RunBatch(paths);
    }
}

void CCalculatorDlg::RunBatch(const CPathList& paths) {
    m_scanTip.Hide();
    // Reads row 2 into the members only: the fields stay as they are.
    UpdateData(TRUE);
    CBatchDlg batch(paths, BatchBasis{m_calc.m_dSize2, m_calc.m_nSide}, this);
    batch.DoModal();
}

void CCalculatorDlg::ShowScan(const CString& dropped, size_t count) {
    // A shortcut stands for the scan it points at.
    const CString first = ResolvedShortcut(dropped);
    const ScanOutcome outcome = ReadScanFile(first);
    std::optional<int32_t> computed;
    if (outcome.failure == ScanFailure::None) {
        UpdateData(TRUE);
        const uint32_t pixels = PixelsForSide(m_calc.m_nSide, outcome.width, outcome.height);
        SetDlgItemText(IDC_PIXELS, FromUtf16(UIntToText(pixels)));
        if (m_calc.m_dSize2 > 0.0) computed = ShowDpiResult();
    }
    const ScanNotice notice =
        DescribeScan(AsUtf16(first), outcome, m_calc.m_nSide, computed, count);
    m_scanTip.Show(this, &m_editPixels, FromUtf16(notice.title), FromUtf16(notice.text),
                   notice.isError);
    m_raiseTipTimer.Start(m_hWnd, kRaiseTipDelayMs);
}

void CCalculatorDlg::OnOK() {}

void CCalculatorDlg::OnCancel() {
    CDialog::OnCancel();
}

void CCalculatorDlg::ApplyPresetToFields() {
    UpdateData(TRUE);
    if (!ApplyPreset(m_calc)) return;  // placeholder chosen: leave the user's text alone
    UpdateData(FALSE);
}

void CCalculatorDlg::OnSelchangeFormat() {
    ApplyPresetToFields();
}

void CCalculatorDlg::OnSelchangeSide() {
    ApplyPresetToFields();
}

void CCalculatorDlg::OnCalcPixels() {
    UpdateData(TRUE);
    SetDlgItemInt(IDC_PIXELS_RESULT, static_cast<UINT>(CalcPixels(m_calc)), TRUE);
}

void CCalculatorDlg::OnCalcDpi() {
    ShowDpiResult();
}

int32_t CCalculatorDlg::ShowDpiResult() {
    UpdateData(TRUE);
    const int32_t dpi = CalcDpi(m_calc);
    SetDlgItemInt(IDC_DPI_RESULT, static_cast<UINT>(dpi), TRUE);
    return dpi;
}

CPoint IconicIconOrigin(const CRect& client, int iconWidth, int iconHeight) {
    // C++ division truncates toward zero, as the centring rule wants.
    return CPoint((client.Width() - iconWidth + 1) / 2, (client.Height() - iconHeight + 1) / 2);
}

void CCalculatorDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect client;
    GetClientRect(&client);
    const CPoint origin =
        IconicIconOrigin(client, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    dc.DrawIcon(origin.x, origin.y, m_hIcon);
}

HCURSOR CCalculatorDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}
