/*
 * Derives the application name and the help file path from the module path; both start by cutting
 * the path at its last dot.
 */
#include "app_name.h"

namespace {

std::u16string_view CutAtLastDot(std::u16string_view path) {
    const size_t dot = path.rfind(u'.');
    return dot == std::u16string_view::npos ? path : std::u16string_view(path.data(), dot);
}

}  // namespace

Text16 AppNameFromModulePath(std::u16string_view modulePath) {
    const std::u16string_view stem = CutAtLastDot(modulePath);
    // For example, "C:\dir\app.exe" is first cut to "C:\dir\app", and the name kept is "app".
    const size_t separator = stem.find_last_of(u"\\/:");
    if (separator == std::u16string_view::npos) return Text16(stem);
    return Text16(stem.data() + separator + 1, stem.size() - separator - 1);
}

Text16 HelpFilePathFromModulePath(std::u16string_view modulePath) {
    Text16 path(CutAtLastDot(modulePath));
    path += u".HLP";
    return path;
}
