#pragma once
// A dialog of the window layer that scripts itself from inside its own modal
// loop, for tests of the layer's dialog handling.
#include <windows.h>

#include <functional>
#include <vector>

#include "framework.h"

// Runs `steps` one after another (each step arrives as a queued message)
// and then cancels itself, unless a step ended it first.
class ScriptedDialog : public CDialog {
   public:
    using Step = std::function<void(ScriptedDialog&)>;
    explicit ScriptedDialog(UINT templateId, CWnd* parent = nullptr)
        : CDialog(templateId, parent) {}

    std::vector<Step> steps;
    bool initRan = false;

    HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }

   protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

   private:
    size_t m_nextStep = 0;
};
