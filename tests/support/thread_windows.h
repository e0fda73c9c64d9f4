#pragma once
// The windows and the message queue of the calling thread.
#include <windows.h>

#include <functional>
#include <map>
#include <string>

// Runs every message already queued for this thread.
void PumpMessages();

std::wstring WindowText(HWND window);
std::wstring WindowClassName(HWND window);

// Every window of this thread: top-level ones (tool tips and other hidden
// or owned pop-ups included) and all their descendants, counted by class.
std::map<std::wstring, int> ThreadWindowsByClass();
int CountThreadWindows();

// The threads of this process.
int ThreadsOfProcess();

// The first top-level window of this thread that `matches`, or null.
HWND FindThreadWindow(const std::function<bool(HWND)>& matches);
