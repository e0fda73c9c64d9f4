/*
 * Decides which files a drop puts in the batch list and what name each one shows.
 * CollectDroppedFiles resolves each dropped item as a shortcut, lists each folder one level deep
 * through ListFolder, and takes loose files as they are. A ListingGate is asked before each file,
 * and a false answer stops everything while keeping what was found. Whether a folder's file is
 * taken depends on its extension: CListedExtensions checks the walker's own kinds first and asks
 * the codec list from DecoderExtensions only when needed, and then only once. The names are cut
 * from the finished paths afterwards.
 */
#include "batch_files.h"

#include <wincodec.h>

#include <cwchar>

#include "com_ptr.h"
#include "scan_file_reader.h"
#include "scan_reading.h"
#include "shell_link.h"

namespace {

// CharLowerBuffW lowers in place and works by length, not up to a terminator, so the text is
// copied into a buffer; an empty text skips the call.
CString LowerCase(CString text) {
    PlainArray<wchar_t> buffer(text.GetString(), static_cast<size_t>(text.GetLength()));
    if (!buffer.empty()) ::CharLowerBuffW(buffer.data(), static_cast<DWORD>(buffer.size()));
    return CString(buffer.data(), static_cast<int>(buffer.size()));
}

// Windows' codecs separate their extensions with commas, Wine's some with
// semicolons; spaces are allowed after either.
CString CommaSeparated(const wchar_t* extensions) {
    CString list;
    // Each space is dropped and each semicolon becomes a comma, so ".jpg; .jpe" gives ".jpg,.jpe".
    for (const wchar_t* c = extensions; *c != L'\0'; ++c) {
        if (*c != L' ') list += *c == L';' ? L',' : *c;
    }
    return list;
}

// The form the file functions accept at any length.
CString LongPath(LPCWSTR path) {
    return FromUtf16(LongPathForm(AsUtf16(CString(path))));
}

// The index just past the last '\' or '/' in the first `length` characters, or 0 when there is
// none; "D:\a\b.png" gives 5.
size_t NameStart(LPCWSTR path, size_t length) {
    size_t start = length;
    while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/') --start;
    return start;
}

// The directory part of `path`, without the separator after it (a drive
// root keeps its own: "D:\").
CString ParentOf(LPCWSTR path, size_t length) {
    while (length > 0 && (path[length - 1] == L'\\' || path[length - 1] == L'/')) --length;
    // Trailing separators were trimmed first, so "D:\a\" gives "D:\" rather than "D:\a": trimmed
    // to "D:\a", start 3, end 2, then the colon pushes end to 3.
    size_t start = NameStart(path, length);
    // A bare name with no separator has no parent.
    if (start == 0) return CString();
    size_t end = start - 1;
    if (end > 0 && path[end - 1] == L':') ++end;  // "D:\name" -> "D:\"
    return CString(path, static_cast<int>(end));
}

// `path` joined to `name` with one separator.
CString Joined(LPCWSTR folder, size_t folderLength, LPCWSTR name) {
    CString path(folder, static_cast<int>(folderLength));
    // A folder that already ends in '\' gets no second one, so "D:\" and "x" give "D:\x".
    if (folderLength > 0 && folder[folderLength - 1] != L'\\') path += L'\\';
    path += name;
    return path;
}

// Adds the files directly inside `folder` to `files`; counts the others.
// False when the gate ended the listing.
bool ListFolder(LPCWSTR folder, size_t length, CListedExtensions& extensions,
                const ListingGate& gate, CPathList& files, size_t& unlisted) {
    // Only the search pattern goes through LongPath; the paths added to `files` keep the form
    // Joined gives them.
    const CString pattern = LongPath(Joined(folder, length, L"*"));
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileExW(pattern, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    // A folder that cannot be searched adds nothing and does not stop the listing.
    if (search == INVALID_HANDLE_VALUE) return true;
    bool going = true;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        // Folders, including "." and "..", were skipped above, so the gate is asked once per file,
        // whether it is claimed or not.
        going = gate.proceed(gate.context);
        if (!going) break;
        if (extensions.Lists(found.cFileName)) {
            files.Add(Joined(folder, length, found.cFileName));
        } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) == 0) {
            ++unlisted;  // Thumbs.db and the like go unmentioned, as Explorer hides them
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // `going` is still true when the search simply ran out of entries.
    return going;
}

}  // namespace

CString DecoderExtensions() {
    ComPtr<IWICImagingFactory> factory;
    // An empty result matches no file, because HasListedExtension never finds ",.x," in it.
    if (FAILED(CreateImagingFactory(factory))) return CString();
    ComPtr<IEnumUnknown> decoders;
    if (FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault,
                                                  decoders.Receive()))) {
        return CString();
    }
    // The leading comma, and the comma after each codec's list, put every extension between
    // commas, so a search for ",.png," cannot match inside ",.apng,".
    CString extensions(L",");
    PlainArray<wchar_t> buffer;
    for (;;) {
        ComPtr<IUnknown> component;
        ULONG fetched = 0;
        // At the end of the enumeration Next gives S_FALSE; anything but S_OK with one item ends
        // the loop.
        if (decoders->Next(1, component.Receive(), &fetched) != S_OK || fetched != 1) break;
        ComPtr<IWICBitmapCodecInfo> codec;
        if (FAILED(component->QueryInterface(IID_IWICBitmapCodecInfo, codec.ReceiveVoid()))) {
            continue;
        }
        UINT length = 0;
        // The call without a buffer only asks for the length. The buffer gets one more zero-filled
        // character, so the text stays terminated.
        if (FAILED(codec->GetFileExtensions(0, nullptr, &length)) || length == 0) continue;
        buffer.resize(length + 1, L'\0');
        // A codec that fails here adds nothing; the others still count.
        if (FAILED(codec->GetFileExtensions(length, buffer.data(), &length))) continue;
        extensions += CommaSeparated(buffer.data());
        extensions += L',';
    }
    // Lowered once at the end, so HasListedExtension needs only to lower the file's own extension.
    return LowerCase(extensions);
}

bool HasListedExtension(const CString& extensions, LPCWSTR fileName) {
    const size_t length = std::wcslen(fileName);
    // The scan stops just after the last dot. "scan.PNG" gives dot 5, and the text searched for is
    // ",.png,".
    size_t dot = length;
    while (dot > 0 && fileName[dot - 1] != L'.') --dot;
    // A name with no dot is never listed.
    if (dot == 0) return false;
    const CString wanted = L"," + LowerCase(CString(fileName + dot - 1)) + L",";
    return std::wcsstr(extensions, wanted) != nullptr;
}

bool IsFolderPath(LPCWSTR path) {
    // Missing or unreadable paths give INVALID_FILE_ATTRIBUTES and so do not count as folders.
    const DWORD attributes = ::GetFileAttributesW(LongPath(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CListedExtensions::Lists(LPCWSTR fileName) {
    if (HasListedExtension(kWalked, fileName)) return true;
    // m_bAsked is set even when the list came back empty, so a failed query is not repeated.
    if (!m_bAsked) {
        m_strDecoders = DecoderExtensions();
        m_bAsked = true;
    }
    return HasListedExtension(m_strDecoders, fileName);
}

CollectedFiles CollectDroppedFiles(const CPathList& dropped, CListedExtensions& extensions,
                                   const ListingGate& gate) {
    CollectedFiles collected;
    size_t folders = 0;
    bool looseFiles = false;
    for (size_t i = 0; i < dropped.GetCount(); ++i) {
        // A shortcut stands for what it points at, a folder too.
        const CString item =
            ResolvedShortcut(CString(dropped[i], static_cast<int>(dropped.LengthOf(i))));
        // Folders are counted because the count decides the names below.
        if (IsFolderPath(item)) {
            ++folders;
            if (!ListFolder(item, static_cast<size_t>(item.GetLength()), extensions, gate,
                            collected.paths, collected.unlisted)) {
                // A stopped listing ends the whole collection; the paths found so far still get
                // names.
                break;
            }
        } else {
            // A loose file is taken whatever its extension, but the gate is still asked for it.
            if (!gate.proceed(gate.context)) break;
            looseFiles = true;
            collected.paths.Add(item);
        }
    }
    // Files of several folders are told apart by their folder's name.
    const bool severalFolders = folders > 1 || (folders == 1 && looseFiles);
    // The parent comes from the first item as dropped, not resolved. A shortcut whose target lies
    // elsewhere does not start with it, so its file keeps its plain name.
    const CString parent =
        dropped.IsEmpty() ? CString() : ParentOf(dropped[0], dropped.LengthOf(0));
    const size_t parentLength = static_cast<size_t>(parent.GetLength());
    for (size_t i = 0; i < collected.paths.GetCount(); ++i) {
        const LPCWSTR path = collected.paths[i];
        const size_t length = collected.paths.LengthOf(i);
        size_t start = NameStart(path, length);
        // Example: with parent "D:\scans" (8 characters), the path "D:\scans\a\1.png" skips the
        // separator at index 8 and shows "a\1.png". The prefix comparison ignores case.
        if (severalFolders && parentLength > 0 && length > parentLength &&
            ::CompareStringOrdinal(path, static_cast<int>(parentLength), parent,
                                   static_cast<int>(parentLength), TRUE) == CSTR_EQUAL) {
            start = parentLength;
            while (start < length && path[start] == L'\\') ++start;
        }
        collected.names.Add(path + start, length - start);
    }
    return collected;
}
