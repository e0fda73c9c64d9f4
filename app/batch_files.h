#pragma once
// Which files a drop puts in the batch list: the files dropped one by one,
// and of each dropped folder the files directly inside it that an
// installed image decoder claims by their extension.
#include <windows.h>

#include <cstddef>

#include "path_list.h"
#include "wide_string.h"

// The extensions the installed decoders claim, lower case, each between
// commas (",.bmp,.dib,.jpg,"). Asks the platform's codec list, so WebP or
// HEIF count where they are installed. Empty when the codecs cannot be
// asked. Needs COM on the calling thread.
CString DecoderExtensions();

// True when `fileName` ends in one of `extensions` (as DecoderExtensions
// gives them), whatever its case.
bool HasListedExtension(const CString& extensions, LPCWSTR fileName);

// The files of one drop, in the drop's order, each with the name the list
// shows for it.
struct CollectedFiles {
    CPathList paths;
    CPathList names;
    size_t unlisted = 0;  // visible files of the folders no decoder claims
};
// Asked before each file the listing takes; false ends the listing, and
// what it found so far stays.
struct ListingGate {
    bool (*proceed)(const void* context);
    const void* context;
};

// The name is the file's own; when the drop spans several folders, the
// folder part relative to the dropped items' parent goes before it. A
// dropped shortcut counts as what it points at. Needs COM on the calling
// thread.
CollectedFiles CollectDroppedFiles(const CPathList& dropped, const CString& extensions,
                                   const ListingGate& gate);

// True when `path` names an existing folder.
bool IsFolderPath(LPCWSTR path);
