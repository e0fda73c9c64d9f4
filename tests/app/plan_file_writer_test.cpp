// Write plans carried out on files on disk: in place, or grown through a
// hidden file beside the original and one rename; and every refusal and
// failure leaving the original as it was.
#include "plan_file_writer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "file_byte_source.h"
#include "plan_edits.h"
#include "scratch_files.h"
#include "utf8_text.h"
#include "write_check.h"

namespace {

// Bytes no two places of which look alike, so that a misplaced copy shows;
// more than the writer's copy buffer, so that streaming shows too.
std::vector<char> Pattern(size_t size, uint32_t seed) {
    std::vector<char> bytes(size);
    uint32_t state = seed;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}
constexpr size_t kFileSize = 3 * 1024 * 1024 + 123;

std::vector<char> Expected(const std::vector<char>& original, const WritePlan& plan) {
    const PlainArray<uint8_t> result =
        ApplyPlan(reinterpret_cast<const uint8_t*>(original.data()), original.size(), plan);
    return std::vector<char>(result.begin(), result.end());
}

// Records each call: the path (empty for an in-place check, which sees the
// original itself), the file's bytes and attributes then.
class RecordingCheck final : public CWrittenFileCheck {
   public:
    explicit RecordingCheck(bool verdict = true) : m_verdict(verdict) {}
    bool AcceptsInPlace(ByteSource& written) override {
        std::vector<char> bytes(static_cast<size_t>(written.Size()));
        EXPECT_TRUE(written.ReadAt(0, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
        paths.emplace_back();
        contents.push_back(bytes);
        attributes.push_back(0);
        return m_verdict;
    }
    bool Accepts(const CString& path) override {
        paths.push_back(path.GetString());
        contents.push_back(ReadBytes(path.GetString()));
        attributes.push_back(GetFileAttributesW(path));
        return m_verdict;
    }
    std::vector<std::wstring> paths;
    std::vector<std::vector<char>> contents;
    std::vector<DWORD> attributes;

   private:
    bool m_verdict;
};

FILETIME FileTimeOf(int year) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = 1;
    st.wDay = 2;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

uint64_t Ticks(const FILETIME& ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

struct Times {
    FILETIME creation{}, lastWrite{};
};
Times TimesOf(const std::wstring& path) {
    Times times;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        times.creation = data.ftCreationTime;
        times.lastWrite = data.ftLastWriteTime;
    }
    return times;
}

// Backdates the file's times, so that a write shows in them. False where
// the file system keeps no creation time of its own (Wine on Linux reports
// one made up from the other times): there it cannot be checked.
bool Backdate(const std::wstring& path) {
    const HANDLE file =
        CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME created = FileTimeOf(2001);
    const FILETIME written = FileTimeOf(2002);
    SetFileTime(file, &created, nullptr, &written);
    CloseHandle(file);
    return Ticks(TimesOf(path).creation) == Ticks(created);
}

uint64_t Now() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return Ticks(now);
}

constexpr uint64_t kTicksPerMinute = 60ull * 10'000'000ull;

WritePlan InPlacePlan() {
    return PlanOf({{0, 4, "head"}, {kFileSize / 2, 2, "\x12\x34"}, {kFileSize - 3, 3, "end"}});
}
// An insertion near the start (as a JFIF header or a pHYs chunk goes in)
// and an append (as a TIFF directory does).
WritePlan GrowingPlan() {
    return PlanOf({{2, 0, std::string(18, 'J')}, {33, 4, "ab"}, {kFileSize, 0, "appended"}});
}

TEST(PlanFileWriter, InPlaceWritesOnlyThePlannedBytes) {
    ScratchDir dir(L"plan-writer");
    const std::wstring path = dir / L"页 1.jpg";
    const std::vector<char> original = Pattern(kFileSize, 1);
    ASSERT_TRUE(WriteBytes(path, original));
    const bool keepsCreationTime = Backdate(path);
    const uint64_t before = Now();

    const WritePlan plan = InPlacePlan();
    RecordingCheck check;
    const WriteOutcome outcome = ApplyPlanToFile(path.c_str(), plan, check);

    EXPECT_EQ(outcome.reason, WriteReason::Written);
    const std::vector<char> written = ReadBytes(path);
    EXPECT_TRUE(written == Expected(original, plan));
    size_t differing = 0;
    for (size_t i = 0; i < written.size(); ++i) differing += written[i] != original[i];
    EXPECT_EQ(differing, 9u) << "only the planned bytes differ";
    // The check saw the written original itself, already changed.
    ASSERT_EQ(check.paths.size(), 1u);
    EXPECT_EQ(check.paths[0], L"") << "checked in place";
    EXPECT_TRUE(check.contents[0] == written);
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"页 1.jpg"});
    // The last-write time is the time of the write; the creation time stays.
    const Times times = TimesOf(path);
    EXPECT_GE(Ticks(times.lastWrite) + kTicksPerMinute, before);
    if (keepsCreationTime) {
        EXPECT_EQ(Ticks(times.creation), Ticks(FileTimeOf(2001)));
    }
}

TEST(PlanFileWriter, AGrowingPlanGoesThroughAHiddenFileAndReplacesTheOriginal) {
    struct Case {
        const char* what;
        DWORD attributes;
    };
    const Case cases[] = {
        {"plain", FILE_ATTRIBUTE_NORMAL},
        {"archive", FILE_ATTRIBUTE_ARCHIVE},
        {"hidden and archive", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir(L"plan-writer");
        const std::wstring path = dir / L"page 10.png";
        const std::vector<char> original = Pattern(kFileSize, 2);
        ASSERT_TRUE(WriteBytes(path, original));
        const bool keepsCreationTime = Backdate(path);
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.attributes));
        const DWORD attributesBefore = GetFileAttributesW(path.c_str());
        const Times timesBefore = TimesOf(path);
        const uint64_t before = Now();

        const WritePlan plan = GrowingPlan();
        RecordingCheck check;
        const WriteOutcome outcome = ApplyPlanToFile(path.c_str(), plan, check);

        EXPECT_EQ(outcome.reason, WriteReason::Written);
        const std::vector<char> expected = Expected(original, plan);
        EXPECT_EQ(expected.size(), kFileSize + 18 - 2 + 8);
        EXPECT_TRUE(ReadBytes(path) == expected);
        // Checked as the hidden file beside the original, before the swap.
        ASSERT_EQ(check.paths.size(), 1u);
        EXPECT_EQ(check.paths[0], dir / L"~tarvex-page 10.png.tmp");
        EXPECT_TRUE(check.contents[0] == expected);
        EXPECT_NE(check.attributes[0] & FILE_ATTRIBUTE_HIDDEN, 0u);
        // Nothing left beside it; the original's attributes and creation time kept.
        EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"page 10.png"});
        const DWORD shown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
        EXPECT_EQ(GetFileAttributesW(path.c_str()) & shown, attributesBefore & shown);
        const Times times = TimesOf(path);
        if (keepsCreationTime) {
            EXPECT_EQ(Ticks(times.creation), Ticks(timesBefore.creation));
        }
        EXPECT_GE(Ticks(times.lastWrite) + kTicksPerMinute, before);
    }
}

TEST(PlanFileWriter, ALeftoverTemporaryFileIsReusedAndGone) {
    ScratchDir dir(L"plan-writer");
    const std::wstring path = dir / L"p.tif";
    const std::vector<char> original = Pattern(4096, 3);
    ASSERT_TRUE(WriteBytes(path, original));
    // As an interrupted run leaves it: hidden, with half a file in it.
    const std::wstring leftover = dir / L"~tarvex-p.tif.tmp";
    ASSERT_TRUE(WriteBytes(leftover, Pattern(100000, 4)));
    ASSERT_TRUE(SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_HIDDEN));

    const WritePlan plan = PlanOf({{4096, 0, "IFD"}});
    RecordingCheck check;
    EXPECT_EQ(ApplyPlanToFile(path.c_str(), plan, check).reason, WriteReason::Written);
    EXPECT_TRUE(ReadBytes(path) == Expected(original, plan));
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"p.tif"});
}

TEST(PlanFileWriter, PathsBeyondMaxPathAreWritten) {
    ScratchDir dir(L"plan-writer");
    std::wstring folder = dir.Path();
    while (folder.size() < 300) {
        folder += L"\\" + std::wstring(60, L'深');
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    }
    const std::wstring path = folder + L"\\page.png";
    const std::vector<char> original = Pattern(5000, 5);
    ASSERT_TRUE(WriteBytes(path, original));
    for (const WritePlan& plan : {PlanOf({{10, 2, "xy"}}), PlanOf({{8, 0, "pHYs"}})}) {
        const std::vector<char> before = ReadBytes(path);
        RecordingCheck check;
        EXPECT_EQ(ApplyPlanToFile(path.c_str(), plan, check).reason, WriteReason::Written);
        EXPECT_TRUE(ReadBytes(path) == Expected(before, plan));
    }
}

// Windows opens a path of MAX_PATH characters or more only in its long form
// (Wine opens it either way, so the names themselves are checked): the
// hidden file's name is 12 characters longer than the original's.
TEST(PlanFileWriter, EveryNameAroundMaxPathHasTheFormWindowsOpens) {
    ScratchDir dir(L"plan-writer");
    const std::vector<char> original = Pattern(3000, 9);
    for (size_t length = 240; length <= 270; ++length) {
        SCOPED_TRACE(length);
        const size_t nameLength = length - dir.Path().size() - 1;
        const std::wstring path = dir / (std::wstring(nameLength - 4, L'页') + L".png");
        ASSERT_EQ(path.size(), length);
        ASSERT_TRUE(WriteBytes(path, original));
        const WritePlan plan = PlanOf({{8, 0, "pHYs"}});
        RecordingCheck check;
        EXPECT_EQ(ApplyPlanToFile(path.c_str(), plan, check).reason, WriteReason::Written);
        EXPECT_TRUE(ReadBytes(path) == Expected(original, plan));
        ASSERT_EQ(check.paths.size(), 1u);
        const std::wstring& temporary = check.paths[0];
        EXPECT_TRUE(temporary.size() < MAX_PATH || temporary.rfind(L"\\\\?\\", 0) == 0)
            << temporary.size();
        EXPECT_NE(temporary.find(L"\\~tarvex-"), std::wstring::npos);
        DeleteFileW((L"\\\\?\\" + path).c_str());
    }
    EXPECT_TRUE(dir.Names().empty());
}

// Whatever already has a temporary file's name is kept, unless it is a
// file left by an interrupted write of ours: hidden, empty, or as long as
// the file the write makes.
TEST(PlanFileWriter, WhatAlreadyHasTheTemporaryNameIsKeptUnlessItIsOurLeftover) {
    // Two names cut at the same point share the first temporary name.
    const std::wstring longName = std::wstring(245, L'x');
    struct Case {
        const char* what;
        std::wstring original, other;
        DWORD attributes;
        size_t bytes;
        bool heldOpen;  // as by another write under way
        bool kept;
    };
    const Case cases[] = {
        {"a file of the user's", L"grow.png", L"~tarvex-grow.png.tmp", FILE_ATTRIBUTE_NORMAL, 7000,
         false, true},
        {"a read-only file of the user's", L"grow.png", L"~tarvex-grow.png.tmp",
         FILE_ATTRIBUTE_READONLY, 7000, false, true},
        {"an empty read-only file", L"grow.png", L"~tarvex-grow.png.tmp", FILE_ATTRIBUTE_READONLY,
         0, false, true},
        {"our hidden and system leftover", L"grow.png", L"~tarvex-grow.png.tmp",
         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 7000, false, false},
        // Killed after Wine made the file and before it marked it hidden.
        {"our empty leftover, not yet hidden", L"grow.png", L"~tarvex-grow.png.tmp",
         FILE_ATTRIBUTE_NORMAL, 0, false, false},
        // Killed after its mark was taken off and before its rename: as long
        // as the original with its pHYs.
        {"our finished leftover", L"grow.png", L"~tarvex-grow.png.tmp", FILE_ATTRIBUTE_NORMAL, 5004,
         false, false},
        {"the user's file one byte longer", L"grow.png", L"~tarvex-grow.png.tmp",
         FILE_ATTRIBUTE_NORMAL, 5005, false, true},
        {"another file's write under way", longName + L"-2.png",
         L"~tarvex-" + longName.substr(0, 243) + L".tmp", FILE_ATTRIBUTE_HIDDEN, 7000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir(L"plan-writer");
        const std::wstring path = dir / c.original;
        const std::wstring other = dir / c.other;
        const std::vector<char> original = Pattern(5000, 10);
        const std::vector<char> others = Pattern(c.bytes, 11);
        ASSERT_TRUE(WriteBytes(path, original));
        ASSERT_TRUE(WriteBytes(other, others));
        ASSERT_TRUE(SetFileAttributesW(other.c_str(), c.attributes));
        const DWORD otherAttributes = GetFileAttributesW(other.c_str());
        const HANDLE held = c.heldOpen ? CreateFileW(other.c_str(), GENERIC_WRITE, 0, nullptr,
                                                     OPEN_EXISTING, 0, nullptr)
                                       : INVALID_HANDLE_VALUE;
        ASSERT_EQ(held != INVALID_HANDLE_VALUE, c.heldOpen);

        const WritePlan plan = PlanOf({{8, 0, "pHYs"}});
        RecordingCheck check;
        const WriteOutcome outcome = ApplyPlanToFile(path.c_str(), plan, check);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

        EXPECT_EQ(outcome.reason, WriteReason::Written) << "error " << outcome.errorCode;
        EXPECT_TRUE(ReadBytes(path) == Expected(original, plan));
        ASSERT_EQ(check.paths.size(), 1u);
        std::vector<std::wstring> names{c.original};
        if (c.kept) {
            EXPECT_NE(check.paths[0], other);
            names.push_back(c.other);
            EXPECT_TRUE(ReadBytes(other) == others);
            EXPECT_EQ(GetFileAttributesW(other.c_str()), otherAttributes);
            SetFileAttributesW(other.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(dir.Names(), names);
    }
}

// A second name of the file would keep the old bytes if a new file took
// this name; written in place, both names show the new ones.
TEST(PlanFileWriter, AFileWithAnotherHardLinkIsWrittenOnlyInPlace) {
    for (const WritePlan& plan : {InPlacePlan(), GrowingPlan()}) {
        const bool inPlace = IsInPlace(plan);
        SCOPED_TRACE(inPlace ? "in place" : "grown");
        ScratchDir dir(L"plan-writer");
        const std::wstring path = dir / L"scan.tif";
        const std::wstring link = dir / L"same scan.tif";
        const std::vector<char> original = Pattern(kFileSize, 12);
        ASSERT_TRUE(WriteBytes(path, original));
        ASSERT_TRUE(CreateHardLinkW(link.c_str(), path.c_str(), nullptr));

        RecordingCheck check;
        const WriteOutcome outcome = ApplyPlanToFile(path.c_str(), plan, check);

        EXPECT_EQ(outcome.reason, inPlace ? WriteReason::Written : WriteReason::HardLinked);
        const std::vector<char> expected = inPlace ? Expected(original, plan) : original;
        EXPECT_TRUE(ReadBytes(path) == expected);
        EXPECT_TRUE(ReadBytes(link) == expected);
        EXPECT_EQ(check.paths.size(), inPlace ? 1u : 0u);
        EXPECT_EQ(dir.Names(), (std::vector<std::wstring>{L"same scan.tif", L"scan.tif"}));
    }
}

// A file the writer must not touch, in each way it can be kept from it.
struct Obstacle {
    const char* what;
    WriteReason reason;
    // Puts the obstacle in place; returns what takes it away again.
    std::function<std::function<void()>(const std::wstring& path)> set;
};

std::function<void()> Nothing() {
    return [] {};
}

std::function<void()> HeldOpen(const std::wstring& path, DWORD access, DWORD share) {
    const HANDLE other =
        CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    return [other] { CloseHandle(other); };
}

TEST(PlanFileWriter, FilesItCannotWriteGetTheirReasonAndStayAsTheyWere) {
    const Obstacle obstacles[] = {
        {"read-only", WriteReason::ReadOnly,
         [](const std::wstring& path) {
             SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
             return Nothing();
         }},
        {"open elsewhere for reading, no writer allowed", WriteReason::Locked,
         [](const std::wstring& path) { return HeldOpen(path, GENERIC_READ, FILE_SHARE_READ); }},
        {"open elsewhere for writing", WriteReason::Locked,
         [](const std::wstring& path) {
             return HeldOpen(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
         }},
        {"vanished", WriteReason::Missing,
         [](const std::wstring& path) {
             DeleteFileW(path.c_str());
             return Nothing();
         }},
    };
    for (const Obstacle& obstacle : obstacles) {
        for (const WritePlan& plan : {InPlacePlan(), GrowingPlan()}) {
            SCOPED_TRACE(std::string(obstacle.what) + (IsInPlace(plan) ? ", in place" : ", grown"));
            ScratchDir dir(L"plan-writer");
            const std::wstring path = dir / L"scan.jpg";
            const std::vector<char> original = Pattern(kFileSize, 6);
            ASSERT_TRUE(WriteBytes(path, original));
            const Times timesBefore = TimesOf(path);
            const std::function<void()> release = obstacle.set(path);
            const DWORD attributesBefore = GetFileAttributesW(path.c_str());

            RecordingCheck check;
            const WriteOutcome outcome = ApplyPlanToFile(path.c_str(), plan, check);
            release();

            EXPECT_EQ(outcome.reason, obstacle.reason) << "error " << outcome.errorCode;
            EXPECT_TRUE(check.paths.empty());
            EXPECT_EQ(GetFileAttributesW(path.c_str()), attributesBefore);
            if (obstacle.reason == WriteReason::Missing) {
                EXPECT_TRUE(dir.Names().empty());
            } else {
                EXPECT_TRUE(ReadBytes(path) == original);
                EXPECT_EQ(Ticks(TimesOf(path).lastWrite), Ticks(timesBefore.lastWrite));
                EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"scan.jpg"});
            }
        }
    }
}

TEST(PlanFileWriter, AFailedCheckLeavesTheOriginalAndNoTemporaryFile) {
    for (const WritePlan& plan : {InPlacePlan(), GrowingPlan()}) {
        SCOPED_TRACE(IsInPlace(plan) ? "in place: the old bytes go back" : "grown: never swapped");
        ScratchDir dir(L"plan-writer");
        const std::wstring path = dir / L"scan.png";
        const std::vector<char> original = Pattern(kFileSize, 7);
        ASSERT_TRUE(WriteBytes(path, original));

        RecordingCheck check(false);
        const WriteOutcome outcome = ApplyPlanToFile(path.c_str(), plan, check);

        EXPECT_EQ(outcome.reason, WriteReason::VerifyFailed);
        ASSERT_EQ(check.contents.size(), 1u);
        EXPECT_TRUE(check.contents[0] == Expected(original, plan)) << "the check saw the new bytes";
        EXPECT_TRUE(ReadBytes(path) == original);
        EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"scan.png"});
    }
}

// What lands on the disk is not what the plan says: a stray byte beside a
// change (put there through the writer's own handle while the check looks,
// as a faulty write would leave it). The bytes around the changes are
// compared after the check: the write is refused and the original's bytes
// go back, the stray one with them.
TEST(PlanFileWriter, AMisWriteBesideAChangeIsRefusedAndUndone) {
    struct Case {
        const char* what;
        uint64_t stray;
    };
    const Case cases[] = {
        {"just before a change", kFileSize / 2 - 1},
        {"just after a change", kFileSize / 2 + 2},
        {"at the edge of what is compared", kFileSize - 3 - SURROUNDING_BYTES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir(L"plan-writer");
        const std::wstring path = dir / L"scan.jpg";
        const std::vector<char> original = Pattern(kFileSize, 9);
        ASSERT_TRUE(WriteBytes(path, original));

        CFileHandle file;
        ASSERT_EQ(OpenForWriting(path.c_str(), file).reason, WriteReason::Written);
        class StrayWrite final : public CWrittenFileCheck {
           public:
            StrayWrite(HANDLE file, uint64_t at) : m_file(file), m_at(at) {}
            bool AcceptsInPlace(ByteSource&) override {
                OVERLAPPED at{};
                at.Offset = static_cast<DWORD>(m_at);
                uint8_t byte = 0;
                DWORD done = 0;
                EXPECT_TRUE(ReadFile(m_file, &byte, 1, &done, &at));
                byte ^= 0x5A;
                EXPECT_TRUE(WriteFile(m_file, &byte, 1, &done, &at));
                return true;
            }
            bool Accepts(const CString&) override { return true; }

           private:
            HANDLE m_file;
            uint64_t m_at;
        } check(file.Get(), c.stray);
        CFileByteSource source(file.Get());
        const WriteOutcome outcome =
            ApplyPlanToOpenFile(path.c_str(), file, source, InPlacePlan(), check);

        EXPECT_EQ(outcome.reason, WriteReason::VerifyFailed);
        EXPECT_TRUE(ReadBytes(path) == original);
    }
}

TEST(PlanFileWriter, APlanThatDoesNotFitTheFileIsNotCarriedOut) {
    ScratchDir dir(L"plan-writer");
    const std::wstring path = dir / L"short.bmp";
    const std::vector<char> original = Pattern(100, 8);
    ASSERT_TRUE(WriteBytes(path, original));
    for (const WritePlan& plan : {PlanOf({{98, 4, "abcd"}}), PlanOf({{101, 0, "x"}}),
                                  PlanOf({{50, 1, "a"}, {40, 1, "b"}})}) {
        RecordingCheck check;
        EXPECT_EQ(ApplyPlanToFile(path.c_str(), plan, check).reason, WriteReason::NotUnderstood);
        EXPECT_TRUE(check.paths.empty());
        EXPECT_TRUE(ReadBytes(path) == original);
        EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"short.bmp"});
    }
}

}  // namespace
