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

// Which files of a folder the listing takes: those an installed decoder
// claims by their extension. The kinds the header walker reads are claimed
// by every system's codecs, so the codec list, slow to load the first
// time, is asked only for a file of another kind, and then once.
class CListedExtensions {
   public:
    // The walker's own kinds, as DecoderExtensions gives extensions.
    static constexpr const wchar_t* kWalked = L",.jpg,.jpeg,.jfif,.png,.tif,.tiff,.bmp,.dib,";
    // Needs COM on the calling thread when it asks the codecs.
    bool Lists(LPCWSTR fileName);

   private:
    CString m_strDecoders;
    bool m_bAsked = false;
};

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
CollectedFiles CollectDroppedFiles(const CPathList& dropped, CListedExtensions& extensions,
                                   const ListingGate& gate);

// True when `path` names an existing folder.
bool IsFolderPath(LPCWSTR path);
