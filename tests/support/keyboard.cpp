#include "keyboard.h"

namespace {

constexpr LPARAM kAltDown = LPARAM{1} << 29;
// Previous state down, key being released.
constexpr LPARAM kReleased = LPARAM{3} << 30;

// Repeat count 1 and the key's scan code.
LPARAM KeyDownParam(UINT virtualKey) {
    return 1 | static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
}

}  // namespace

KeyboardState::KeyboardState(const std::vector<int>& keysDown) {
    GetKeyboardState(m_saved);
    BYTE state[256] = {};
    for (int key : keysDown) state[static_cast<size_t>(key)] = 0x80;
    SetKeyboardState(state);
}

KeyboardState::~KeyboardState() {
    SetKeyboardState(m_saved);
}

void PostKey(HWND target, UINT virtualKey, wchar_t character) {
    const LPARAM down = KeyDownParam(virtualKey);
    PostMessageW(target, WM_KEYDOWN, virtualKey, down);
    if (character != 0) PostMessageW(target, WM_CHAR, character, down);
    PostMessageW(target, WM_KEYUP, virtualKey, down | kReleased);
}

void PostAltKey(HWND target, UINT virtualKey) {
    const LPARAM down = KeyDownParam(virtualKey) | kAltDown;
    PostMessageW(target, WM_SYSKEYDOWN, virtualKey, down);
    PostMessageW(target, WM_SYSKEYUP, virtualKey, down | kReleased);
}

void PostChar(HWND target, wchar_t character) {
    PostMessageW(target, WM_CHAR, character, 1);
}
