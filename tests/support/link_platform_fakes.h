#pragma once
// Stand-ins for what the hyperlink label asks of the platform: the shell,
// the registry, the system beep and the cursor release.
#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link_platform.h"

struct OpenRequest {
    HWND owner;
    std::wstring file;
};

// Answers the label's requests from a script and records them.
class ScriptedLinkPlatform : public LinkPlatform {
   public:
    intptr_t OpenTarget(HWND owner, LPCWSTR file) override;
    std::optional<CString> ReadClassesRootDefault(LPCWSTR subKey) override;
    void Beep(UINT type) override { beeps.push_back(type); }

    // Results of successive open requests; when they run out, 2 (file not found).
    std::vector<intptr_t> openResults;
    // Keys that can be read; a key not listed cannot be opened.
    std::map<std::wstring, std::optional<std::wstring>> classesRoot;
    // When set, registry reads go to the real registry instead.
    bool useRealRegistry = false;

    std::vector<OpenRequest> opens;
    std::vector<std::wstring> reads;
    std::vector<UINT> beeps;

   private:
    size_t m_nextResult = 0;
};

// Every call of the cursor-destroying function, while it lives.
class DestroyCursorRecorder {
   public:
    DestroyCursorRecorder();
    ~DestroyCursorRecorder();
    DestroyCursorRecorder(const DestroyCursorRecorder&) = delete;
    DestroyCursorRecorder& operator=(const DestroyCursorRecorder&) = delete;

    std::vector<HCURSOR> calls;
};
