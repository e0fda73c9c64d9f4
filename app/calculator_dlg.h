#pragma once
// The main window: two calculation rows, the format and side lists, the
// explanation and the imprint picture.
#include "about_icon.h"
#include "balloon_tip.h"
#include "calc_model.h"
#include "file_drop_target.h"
#include "framework.h"
#include "my_edit.h"
#include "scaled_picture.h"
#include "timer.h"

class CCalculatorDlg : public CDialog, public CFileDropSink {
   public:
    explicit CCalculatorDlg(CWnd* parent = nullptr);

    // One scan dropped on the window (a shortcut counts as the file it
    // points at): its width or height goes into row 2's pixel field, row 2
    // is computed as its "=" would when its size is set, and a balloon at
    // the field says what was read (or why nothing was). Several files or
    // any folder from another program open the batch window instead; a
    // drop handed over directly reads its first file.
    void OnFilesDropped(const CPathList& paths, DropDelivery delivery) override;
    // The next click or key takes that balloon away.
    BOOL PreTranslateMessage(MSG* msg) override;

   protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // The dialog has no OK button; Enter in a field must neither close the
    // window nor compute anything.
    void OnOK() override;
    void OnCancel() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnSelchangeFormat();
    void OnSelchangeSide();
    void OnCalcPixels();
    void OnCalcDpi();
    void OnTimer(UINT_PTR timerId);
    void OnDestroy();
    // Deactivated or minimised, the window takes its balloon away.
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnPostedDrop(WPARAM, LPARAM);

    CMyEdit m_editSize2;
    CMyEdit m_editPixels;
    CMyEdit m_editDpi;
    CMyEdit m_editSize1;
    CalcState m_calc;
    HICON m_hIcon;
    CAboutIcon m_aboutIcon;
    // The imprint picture resampled to the dialog's scale (above 96 DPI).
    CScaledPicture m_imprintPicture;
    // Drops are taken once the window is up: OLE starts after the first paint.
    CFileDropTarget m_fileDrop{*this};
    CBalloonTip m_scanTip;
    CTimer m_startDropTimer;
    CTimer m_raiseTipTimer;

    DECLARE_MESSAGE_MAP()

   private:
    void ShowScan(const CString& path, size_t droppedCount);
    // The batch window over this one, on row 2's size and side as they are.
    void RunBatch(const CPathList& paths);
    void ApplyPresetToFields();
    // Row 2's "=": reads every field, shows CalcDpi and returns it.
    int32_t ShowDpiResult();
};

// Where the minimised window draws its icon: centred in the client area,
// rounding toward zero (the client area of a minimised window can be
// smaller than the icon, so the offsets can be negative).
CPoint IconicIconOrigin(const CRect& client, int iconWidth, int iconHeight);
