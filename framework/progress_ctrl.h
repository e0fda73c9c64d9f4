#pragma once
// CProgressCtrl: the common controls' progress bar of a dialog template.
#include <windows.h>
// The common controls' types need the Windows ones first.
#include <commctrl.h>

#include "wnd.h"

class CProgressCtrl : public CWnd {
   public:
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, lower, upper); }
    void SetPos(int position) { SendMessage(PBM_SETPOS, static_cast<WPARAM>(position)); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};
