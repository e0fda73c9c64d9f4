#pragma once
// Reads and answers the message boxes of this thread while a test runs.
#include <windows.h>

#include <string>
#include <vector>

// While it lives, every message box of this thread (a standard dialog
// with no window object of ours behind it) is read and answered with
// `answer` as soon as it is activated.
class MessageBoxWatcher {
   public:
    struct Seen {
        std::wstring caption;
        std::wstring text;
        HWND owner;
        int buttons;
        bool exclamationIcon;
    };

    explicit MessageBoxWatcher(int answer = IDOK);
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    std::vector<Seen> seen;

   private:
    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam);
    void Answer(HWND box);

    int m_answer;
    HHOOK m_hook;
};
