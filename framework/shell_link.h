#pragma once
// Shortcuts (.lnk files): what a dropped shortcut stands for.
#include "wide_string.h"

// The file a shortcut points at, for a path ending in ".lnk" whose link
// names a file-system path (even one that is gone, so that what the user
// reads is about the file they meant); any other path comes back as it is.
// Needs COM on the calling thread; writes nothing, asks the user nothing.
CString ResolvedShortcut(const CString& path);
