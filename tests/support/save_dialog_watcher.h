#pragma once
// Reads and answers the system's save dialog of this thread while a test
// runs, as a user would: what it proposes is noted, a path typed into its
// name field and the dialog's button pressed.
#include <windows.h>

#include <string>
#include <vector>

// True for the common dialog's file dialog (not a message box, not one of
// our own dialogs).
bool IsFileDialog(HWND window);

// While it lives, each time a save dialog of this thread is activated it is
// answered with the next of `answers`: a path is typed into the name field
// and 保存 pressed; an empty answer (or none left) cancels the dialog. A
// dialog activated again after its replace question was answered No takes
// the next answer too.
class SaveDialogWatcher {
   public:
    struct Seen {
        std::wstring proposedName;  // what the name field held
        std::wstring folder;        // the folder the dialog showed
        std::wstring filter;        // the file type list's first entry
        HWND owner;
    };

    explicit SaveDialogWatcher(std::vector<std::wstring> answers);
    ~SaveDialogWatcher();
    SaveDialogWatcher(const SaveDialogWatcher&) = delete;
    SaveDialogWatcher& operator=(const SaveDialogWatcher&) = delete;

    std::vector<Seen> seen;

    // Reads the dialog and gives it its answer.
    void Answer(HWND dialog);

   private:
    static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam);

    std::vector<std::wstring> m_answers;
    HHOOK m_hook;
};
