#pragma once
// Names the application derives from its module's full path.
#include <string_view>

#include "plain_array.h"

// Cut the path at its last '.', then keep what follows the last '\\', '/'
// or ':'. A path without '.' is kept whole before that step.
Text16 AppNameFromModulePath(std::u16string_view modulePath);

// The path cut at its last '.' with ".HLP" appended (".HLP" is appended to
// the whole path when it has no '.').
Text16 HelpFilePathFromModulePath(std::u16string_view modulePath);
