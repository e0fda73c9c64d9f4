#include "link_platform_fakes.h"

#include "cursor_release.h"

namespace {

DestroyCursorRecorder* g_cursorRecorder = nullptr;  // the hook takes a plain function

BOOL WINAPI RecordDestroyCursor(HCURSOR cursor) {
    if (g_cursorRecorder != nullptr) g_cursorRecorder->calls.push_back(cursor);
    return TRUE;
}

}  // namespace

intptr_t ScriptedLinkPlatform::OpenTarget(HWND owner, const std::wstring& file) {
    opens.push_back({owner, file});
    return m_nextResult < openResults.size() ? openResults[m_nextResult++] : 2;
}

std::optional<std::wstring> ScriptedLinkPlatform::ReadClassesRootDefault(
    const std::wstring& subKey) {
    reads.push_back(subKey);
    if (useRealRegistry) return SystemLinkPlatform().ReadClassesRootDefault(subKey);
    const auto found = classesRoot.find(subKey);
    if (found == classesRoot.end()) return std::nullopt;
    return found->second;
}

DestroyCursorRecorder::DestroyCursorRecorder() {
    g_cursorRecorder = this;
    SetDestroyCursorFunction(&RecordDestroyCursor);
}

DestroyCursorRecorder::~DestroyCursorRecorder() {
    SetDestroyCursorFunction(nullptr);
    g_cursorRecorder = nullptr;
}
