#pragma once
// Data objects as a drag source hands them over: a list of files
// (CF_HDROP) or a piece of text, for feeding a drop target.
#include <ole2.h>
#include <windows.h>

#include <string>
#include <vector>

// Each returns a new object holding one reference; Release it when done.
IDataObject* NewFileListData(const std::vector<std::wstring>& paths);
IDataObject* NewTextData(const std::wstring& text);
