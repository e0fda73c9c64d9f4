#pragma once
// CDialogLayout: keeps a resizable dialog's controls where the template put
// them relative to the edges they are anchored to, and the window no
// smaller than a minimum size. Positions are taken from the window as
// created, so the layout is right at any DPI the template was laid out for.
#include <windows.h>

#include "plain_array.h"

class CDialogLayout {
   public:
    // How a control follows the dialog's client area as it grows.
    enum Anchor : UINT {
        kStay = 0,
        kMoveX = 1,  // keeps its distance to the right edge
        kMoveY = 2,  // keeps its distance to the bottom edge
        kGrowX = 4,  // keeps both horizontal distances
        kGrowY = 8,  // keeps both vertical distances
    };

    // Records the dialog's client size; call before adding controls.
    void Begin(HWND dialog);
    void Add(int controlId, UINT anchors);
    // Places every control for the client area's new size.
    void Resize(int clientWidth, int clientHeight) const;

    // The smallest window size allowed, in pixels.
    void SetMinimumSize(SIZE size) { m_minimum = size; }
    void ApplyMinimum(MINMAXINFO& info) const;

   private:
    struct Item {
        int id;
        UINT anchors;
        RECT rect;  // in the client area as the template made it
    };
    HWND m_hDialog = nullptr;
    SIZE m_client{};
    SIZE m_minimum{};
    PlainArray<Item> m_items;
};
