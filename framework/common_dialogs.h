#pragma once
// The system's save dialog, from comdlg32.dll loaded on first use: starting
// the program never waits for the common dialogs to load.
#include <windows.h>

#include "wide_string.h"

// What the save dialog proposes and what it allows.
struct SaveFileQuestion {
    LPCWSTR filter;            // pairs of "name\0pattern\0", ending in "\0\0"
    LPCWSTR defaultExtension;  // without its dot: "pdf"
    CString folder;            // where the dialog starts
    CString name;              // the name it proposes
};

// Runs the save dialog owned by `owner`. The system asks before an existing
// file is replaced. True with the chosen full path in `chosen`; false when
// the user cancelled or the dialog could not be shown (`failed` then says
// which: true when the library or the dialog failed). Call from the UI
// thread.
bool AskSaveFileName(HWND owner, const SaveFileQuestion& question, CString& chosen, bool& failed);
