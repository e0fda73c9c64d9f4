#pragma once
// The keyboard as a window of this thread sees it.
#include <windows.h>

#include <vector>

// Sets the thread's keyboard state so that GetKeyState sees exactly
// `keysDown` held; the previous state comes back on destruction.
class KeyboardState {
   public:
    explicit KeyboardState(const std::vector<int>& keysDown);
    ~KeyboardState();
    KeyboardState(const KeyboardState&) = delete;
    KeyboardState& operator=(const KeyboardState&) = delete;

   private:
    BYTE m_saved[256];
};

// A key as the keyboard queues it for the focused window: key-down,
// character (where the key makes one), key-up, all through the message loop.
void PostKey(HWND target, UINT virtualKey, wchar_t character = 0);
// The same with Alt held, as system keys (Alt+F4).
void PostAltKey(HWND target, UINT virtualKey);
void PostChar(HWND target, wchar_t character);
