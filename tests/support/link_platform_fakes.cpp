#include "link_platform_fakes.h"

#include "cursor_release.h"

namespace {

DestroyCursorRecorder* g_cursorRecorder = nullptr;  // the hook takes a plain function

BOOL WINAPI RecordDestroyCursor(HCURSOR cursor) {
    if (g_cursorRecorder != nullptr) g_cursorRecorder->calls.push_back(cursor);
    return TRUE;
}

}  // namespace

intptr_t ScriptedLinkPlatform::OpenTarget(HWND owner, LPCWSTR file) {
    opens.push_back({owner, file});
    return m_nextResult < openResults.size() ? openResults[m_nextResult++] : 2;
}

std::optional<CString> ScriptedLinkPlatform::ReadClassesRootDefault(LPCWSTR subKey) {
    reads.push_back(subKey);
    if (useRealRegistry) return SystemLinkPlatform().ReadClassesRootDefault(subKey);
    const auto found = classesRoot.find(subKey);
    if (found == classesRoot.end() || !found->second) return std::nullopt;
    const std::wstring& value = *found->second;
    return CString(value.c_str(), static_cast<int>(value.size()));
}

DestroyCursorRecorder::DestroyCursorRecorder() {
    g_cursorRecorder = this;
    SetDestroyCursorFunction(&RecordDestroyCursor);
}

DestroyCursorRecorder::~DestroyCursorRecorder() {
    SetDestroyCursorFunction(nullptr);
    g_cursorRecorder = nullptr;
}
