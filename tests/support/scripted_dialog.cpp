/*
 * Each step runs on its own posted message, so the modal loop handles whatever a step posted
 * before the next step starts.
 */
#include "scripted_dialog.h"

namespace {

constexpr UINT kStepMessage = WM_APP + 0x300;

}  // namespace

BOOL ScriptedDialog::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    initRan = true;
    PostMessage(kStepMessage);
    return result;
}

LRESULT ScriptedDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kStepMessage) return CDialog::WindowProc(message, wParam, lParam);
    if (m_nextStep < steps.size()) {
        steps[m_nextStep++](*this);
        PostMessage(kStepMessage);
    } else {
        // After the last step the dialog cancels itself, as if Cancel were pressed.
        PostMessage(WM_COMMAND, IDCANCEL, 0);
    }
    return 0;
}
