#pragma once
// Files a test makes and reads back whole: a folder of its own under the
// temporary folder, removed with everything in it when the test ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

std::vector<char> ReadBytes(const std::wstring& path);
// Creates or truncates `path` and writes `bytes` into it; a failure fails
// the test and returns false.
bool WriteBytes(const std::wstring& path, const std::vector<char>& bytes);

class ScratchDir {
   public:
    // `tag` tells the folders of different tests apart.
    explicit ScratchDir(const std::wstring& tag = L"test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }
    const std::wstring& Path() const { return m_path; }
    // The names in the folder (hidden ones too), sorted.
    std::vector<std::wstring> Names() const;
    // A folder made inside; its path.
    std::wstring Folder(const std::wstring& name) const;
    // `source` copied in as `name` (which may lie in a Folder: "name\\file");
    // the copy's path.
    std::wstring Copy(const std::wstring& source, const std::wstring& name) const;

   private:
    std::wstring m_path;
};
