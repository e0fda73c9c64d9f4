#pragma once
// Thin classes for the standard controls that custom controls derive from.
#include "wnd.h"

class CStatic : public CWnd {};

class CEdit : public CWnd {
   public:
    void GetSel(int& start, int& end) const;
};
