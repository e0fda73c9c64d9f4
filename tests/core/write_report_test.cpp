/*
 * Tests the pieces around a batch DPI write that the user sees or that decide a file's outcome.
 * These include reading the DPI field and its starting text, and when the write button is on. They
 * also include the Chinese question, status, summary and progress texts, and how planner refusals
 * and platform error codes become WriteReason values. The rest are whether a read-back scan shows
 * the written DPI, the name of the temporary file beside the original, and which files are refused
 * replacement. Text16 results are compared as std::u16string through Str.
 */
#include "write_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Copies a Text16's units into a u16string so EXPECT_EQ can compare it with a literal.
std::u16string Str(const Text16& text) {
    return std::u16string(text.data(), text.size());
}

TEST(WriteDpiField, EnablesFromOneTo65535DigitsOnly) {
    struct Case {
        std::u16string_view text;
        std::optional<uint32_t> dpi;
    };
    // Only ASCII digits count: spaces, signs, a decimal point and full-width digits are all
    // refused. Leading zeros are dropped, so 0300 is 300, but a value of zero or above 65535 is
    // not accepted.
    const Case cases[] = {
        {u"300", 300u},
        {u"1", 1u},
        {u"65535", 65535u},
        {u"0300", 300u},
        {u"", std::nullopt},
        {u"0", std::nullopt},
        {u"000", std::nullopt},
        {u"65536", std::nullopt},
        {u"4294967596", std::nullopt},  // 300 more than 2^32: must not wrap to 300
        {u"99999999999999999999", std::nullopt},
        {u"30 0", std::nullopt},
        {u" 300", std::nullopt},
        {u"300.5", std::nullopt},
        {u"-300", std::nullopt},
        {u"+300", std::nullopt},
        {u"３００", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(WritableDpi(c.text), c.dpi);
    }
}

// The value is shown as decimal text only when it lies in 1 to 65535. None, 0, a negative number
// or 65536 leave the field empty, instead of starting it with a DPI that WritableDpi would refuse.
TEST(WriteDpiField, StartsWithTheMedianItCanHold) {
    EXPECT_EQ(Str(DpiFieldStart(332)), u"332");
    EXPECT_EQ(Str(DpiFieldStart(1)), u"1");
    EXPECT_EQ(Str(DpiFieldStart(65535)), u"65535");
    EXPECT_EQ(Str(DpiFieldStart(std::nullopt)), u"");
    EXPECT_EQ(Str(DpiFieldStart(0)), u"");
    EXPECT_EQ(Str(DpiFieldStart(-5)), u"");
    EXPECT_EQ(Str(DpiFieldStart(65536)), u"");
}

// The first argument is the reading-done flag and the third the number of files; a file count of 0
// keeps the button off. The DPI text is refused on the same values WritableDpi refuses, so "0" and
// "65536" keep it off too.
TEST(WriteDpiField, TheButtonNeedsTheReadingDoneADpiAndAFile) {
    EXPECT_TRUE(WriteEnabled(true, u"300", 1));
    EXPECT_TRUE(WriteEnabled(true, u"65535", 200));
    EXPECT_FALSE(WriteEnabled(false, u"300", 200));
    EXPECT_FALSE(WriteEnabled(true, u"300", 0));
    EXPECT_FALSE(WriteEnabled(true, u"", 200));
    EXPECT_FALSE(WriteEnabled(true, u"0", 200));
    EXPECT_FALSE(WriteEnabled(true, u"65536", 200));
}

TEST(WriteQuestion, SaysHowManyFilesAndWhichDpi) {
    // The file count and the DPI go into one fixed sentence, which also says that only the
    // resolution records change and the image itself does not.
    EXPECT_EQ(Str(WriteQuestion(200, 300)),
              u"将把 200 个文件记录的分辨率改为 300 DPI。只改分辨率记录，图像本身不变。是否继续？");
    EXPECT_EQ(Str(WriteQuestion(1, 65535)),
              u"将把 1 个文件记录的分辨率改为 65535 DPI。只改分辨率记录，图像本身不变。是否继续？");
}

TEST(WriteStatus, EachReasonHasItsOwnText) {
    struct Case {
        WriteReason reason;
        uint32_t code;
        std::u16string_view status;
    };
    // Only UndoFailed and Other show the error code, as 0x followed by eight upper-case hex
    // digits: 112 shows as 0x00000070 and 1117 as 0x0000045D. Locked, Missing, AccessDenied and
    // DiskFull are given codes here but keep their own texts without them.
    const Case cases[] = {
        {WriteReason::Written, 0, u"已写入 300 DPI"},
        {WriteReason::NoResolutionRecord, 0, u"未写入：此格式不记录分辨率"},
        {WriteReason::Unsupported, 0, u"未写入：不支持写入此格式"},
        {WriteReason::BigTiff, 0, u"未写入：不支持写入 BigTIFF 格式"},
        {WriteReason::NotUnderstood, 0, u"未写入：文件结构无法识别或已损坏"},
        {WriteReason::ChangedSinceReading, 0, u"未写入：文件在读取后已改变"},
        {WriteReason::ReadOnly, 0, u"未写入：文件只读"},
        {WriteReason::Locked, 32, u"未写入：文件正被其他程序占用"},
        {WriteReason::Missing, 2, u"未写入：找不到这个文件，它可能已被移动或删除"},
        {WriteReason::AccessDenied, 5, u"未写入：没有写入这个文件的权限"},
        {WriteReason::DiskFull, 112, u"未写入：磁盘空间不足"},
        {WriteReason::VerifyFailed, 0, u"未写入：写入后复查未通过"},
        {WriteReason::Truncated, 0, u"未写入：文件不完整"},
        {WriteReason::XmpUnsure, 0, u"未写入：XMP 记录无法确定"},
        {WriteReason::UndoFailed, 112,
         u"写入未完成：文件已部分改动，未能恢复原样（错误代码 0x00000070）"},
        {WriteReason::HardLinked, 0, u"未写入：文件有多个硬链接"},
        {WriteReason::ReparsePoint, 0, u"未写入：文件是符号链接或重解析点"},
        {WriteReason::Encrypted, 0, u"未写入：文件已加密（EFS）"},
        {WriteReason::Other, 1117, u"未写入：写入时出错（错误代码 0x0000045D）"},
        {WriteReason::Other, 0x80070070u, u"未写入：写入时出错（错误代码 0x80070070）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        WriteOutcome outcome;
        outcome.reason = c.reason;
        outcome.errorCode = c.code;
        EXPECT_EQ(Str(WriteStatusCell(outcome, 300)), c.status);
    }
    WriteOutcome written;
    // A default WriteOutcome reads as written, and the DPI in the text comes from the second
    // argument, not from the outcome.
    EXPECT_EQ(Str(WriteStatusCell(written, 72)), u"已写入 72 DPI");
}

TEST(WriteStatus, PlannerRefusalsAndPlatformErrorsMapToReasons) {
    // Each planner refusal maps to the reason of the same name, and None maps to Written.
    EXPECT_EQ(ReasonFromRefusal(WriteRefusal::None), WriteReason::Written);
    EXPECT_EQ(ReasonFromRefusal(WriteRefusal::NoResolutionRecord), WriteReason::NoResolutionRecord);
    EXPECT_EQ(ReasonFromRefusal(WriteRefusal::Unsupported), WriteReason::Unsupported);
    EXPECT_EQ(ReasonFromRefusal(WriteRefusal::BigTiff), WriteReason::BigTiff);
    EXPECT_EQ(ReasonFromRefusal(WriteRefusal::NotUnderstood), WriteReason::NotUnderstood);
    EXPECT_EQ(ReasonFromRefusal(WriteRefusal::Truncated), WriteReason::Truncated);
    EXPECT_EQ(ReasonFromRefusal(WriteRefusal::XmpUnsure), WriteReason::XmpUnsure);

    struct Case {
        uint32_t error;
        WriteReason reason;
    };
    // Several platform codes share each reason. Codes not listed for any reason, 0 among them,
    // fall to Other, whose status text then shows the code itself.
    const Case cases[] = {
        {2, WriteReason::Missing},   {3, WriteReason::Missing},      {15, WriteReason::Missing},
        {53, WriteReason::Missing},  {67, WriteReason::Missing},     {123, WriteReason::Missing},
        {32, WriteReason::Locked},   {33, WriteReason::Locked},      {1175, WriteReason::Locked},
        {1224, WriteReason::Locked}, {5, WriteReason::AccessDenied}, {19, WriteReason::ReadOnly},
        {39, WriteReason::DiskFull}, {112, WriteReason::DiskFull},   {1295, WriteReason::DiskFull},
        {0, WriteReason::Other},     {1176, WriteReason::Other},     {87, WriteReason::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ReasonFromWriteError(c.error), c.reason);
    }
}

TEST(WriteSummary, CountsWrittenAndNotWrittenFiles) {
    EXPECT_EQ(Str(WriteSummaryLine(198, 2, 0)), u"写入完成：已写入 198 个文件，未写入 2 个");
    EXPECT_EQ(Str(WriteSummaryLine(0, 0, 0)), u"写入完成：已写入 0 个文件，未写入 0 个");
    // A third count above zero means the run stopped early. It changes the opening from finished
    // to stopped and adds how many files were left.
    EXPECT_EQ(Str(WriteSummaryLine(50, 1, 149)),
              u"写入已停止：已写入 50 个文件，未写入 1 个，还有 149 个未处理");
    EXPECT_EQ(Str(WriteProgressText(12, 200)), u"已写 12 / 200");
}

TEST(WriteReadBack, AcceptsOnlyTheSameSizeAndTheNewDpi) {
    ScanOutcome good;
    good.width = 2480;
    good.height = 3508;
    good.recorded = Dpi{300.0, 300.0};
    EXPECT_TRUE(ShowsWrittenDpi(good, 2480, 3508, 300));

    ScanOutcome png = good;  // 11811 pixels per metre
    // 11811 per metre is 11811 × 0.0254 = 299.9994 DPI, and 39 per metre is 0.9906 DPI; both are
    // accepted as the whole DPI written. The 299.9 in Y below is not accepted, so the allowance
    // covers a per-metre density's rounding but not a tenth of a dot.
    png.recorded = Dpi{11811 * 0.0254, 11811 * 0.0254};
    EXPECT_TRUE(ShowsWrittenDpi(png, 2480, 3508, 300));
    png.recorded = Dpi{39 * 0.0254, 39 * 0.0254};  // 1 DPI, the coarsest
    EXPECT_TRUE(ShowsWrittenDpi(png, 2480, 3508, 1));

    struct Case {
        const char* what;
        ScanOutcome readBack;
    };
    ScanOutcome otherDpi = good;
    otherDpi.recorded = Dpi{300.0, 299.9};
    ScanOutcome noDpi = good;
    noDpi.recorded.reset();
    ScanOutcome wider = good;
    wider.width = 2481;
    ScanOutcome swapped = good;
    swapped.width = 3508;
    swapped.height = 2480;
    ScanOutcome failed = good;
    failed.failure = ScanFailure::Damaged;
    // A grown file whose XMP still says 72: the record that counts is not all.
    ScanOutcome disagreeing = good;
    // Width, height and recorded DPI stay the good ones here, so the conflict alone must fail it.
    disagreeing.conflict = RecordConflict{RecordName::Jfif, {300, 300}, RecordName::Xmp, {72, 72}};
    // The sides are compared in their order, so swapped sides fail even though the pair is the
    // same.
    const Case cases[] = {
        {"another DPI in Y", otherDpi}, {"no DPI", noDpi},
        {"another width", wider},       {"sides swapped", swapped},
        {"unreadable", failed},         {"another record left disagreeing", disagreeing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ShowsWrittenDpi(c.readBack, 2480, 3508, 300));
    }
}

TEST(WriteTemporaryFile, SitsBesideTheOriginalUnderAMarkedName) {
    // The temporary name is the original name with the marked prefix before it and .tmp after it,
    // kept in the original's folder. A backslash, a forward slash or the long UNC form all end the
    // folder part, and a bare name stays bare.
    EXPECT_EQ(Str(TemporaryWritePath(u"C:\\书\\page 2.png", 0)), u"C:\\书\\~tarvex-page 2.png.tmp");
    EXPECT_EQ(Str(TemporaryWritePath(u"\\\\?\\UNC\\server\\share\\a.jpg", 0)),
              u"\\\\?\\UNC\\server\\share\\~tarvex-a.jpg.tmp");
    EXPECT_EQ(Str(TemporaryWritePath(u"Z:/scans/p.tif", 0)), u"Z:/scans/~tarvex-p.tif.tmp");
    EXPECT_EQ(Str(TemporaryWritePath(u"p.bmp", 0)), u"~tarvex-p.bmp.tmp");

    // Each later attempt has a name of its own.
    std::vector<std::u16string> names;
    // Attempt 0 adds no number, and attempt 1 adds .2 before .tmp. Sorting and std::unique then
    // show that no two attempts share a name.
    for (uint32_t attempt = 0; attempt < TEMPORARY_WRITE_ATTEMPTS; ++attempt) {
        names.push_back(Str(TemporaryWritePath(u"C:\\书\\p.png", attempt)));
    }
    EXPECT_EQ(names[1], u"C:\\书\\~tarvex-p.png.2.tmp");
    EXPECT_EQ(names.back(), u"C:\\书\\~tarvex-p.png.9.tmp");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST(WriteTemporaryFile, ALongNameIsCutToFitTheFileSystemNeverThroughAPair) {
    const std::u16string folder = u"D:\\scans\\";
    struct Case {
        uint32_t attempt;
        size_t kept;  // of the name's 250 units
    };
    // The name part is held to 255 units. For attempt 0 that is 8 for the prefix, 243 kept from
    // the original and 4 for .tmp. Attempts 1 and 8 add a two-unit number such as .2, so they keep
    // 241.
    for (const Case& c : {Case{0, 243}, Case{1, 241}, Case{8, 241}}) {
        SCOPED_TRACE(c.attempt);
        const std::u16string temp =
            Str(TemporaryWritePath(folder + std::u16string(250, u'x'), c.attempt));
        EXPECT_EQ(temp.size() - folder.size(), 255u);
        EXPECT_EQ(temp.substr(0, folder.size() + 8 + c.kept),
                  folder + u"~tarvex-" + std::u16string(c.kept, u'x'));
    }

    std::u16string pairs;
    // Each character here lies outside the Basic Multilingual Plane and takes a surrogate pair.
    // The 250 units are therefore 125 pairs, and any cut must fall on an even count.
    for (int i = 0; i < 125; ++i) pairs += u"\U0001F4D6";  // 250 units
    const std::u16string cut = Str(TemporaryWritePath(folder + pairs, 0));
    // Takes what lies between the 8-unit prefix and the 4-unit .tmp, so the result is exactly the
    // part of the original name that was kept.
    const std::u16string cutName = cut.substr(folder.size() + 8, cut.size() - folder.size() - 12);
    EXPECT_EQ(cutName, pairs.substr(0, 242));  // 243 would end inside a pair
}

// A grown file is a new file: whatever the old one was besides its bytes
// and its attributes would be lost, so those files are refused.
TEST(WriteReplacing, AFileThatIsMoreThanItsBytesIsNotReplaced) {
    struct Case {
        const char* what;
        uint32_t attributes;
        uint32_t links;
        WriteReason reason;
    };
    // Hidden, system, compressed, sparse, offline and similar attribute bits do not stop a
    // replacement. The reparse-point bit 0x400, the encryption bit 0x4000 and more than one link
    // do. When several apply, a reparse point is reported before encryption, and encryption before
    // extra links.
    const Case cases[] = {
        {"plain", 0x80, 1, WriteReason::Written},
        {"hidden, system, archive, read-only, not indexed", 0x2027, 1, WriteReason::Written},
        {"compressed, sparse, offline", 0x1A00, 1, WriteReason::Written},
        {"a second hard link", 0x20, 2, WriteReason::HardLinked},
        {"many hard links", 0x20, 1000, WriteReason::HardLinked},
        {"a symbolic link or junction", 0x420, 1, WriteReason::ReparsePoint},
        {"encrypted", 0x4020, 1, WriteReason::Encrypted},
        {"an encrypted link with two names", 0x4420, 2, WriteReason::ReparsePoint},
        {"encrypted with two names", 0x4000, 2, WriteReason::Encrypted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReasonAgainstReplacing(c.attributes, c.links), c.reason);
    }
}

}  // namespace
