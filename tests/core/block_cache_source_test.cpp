// The header walker's reads served from a few blocks of the file.
#include "block_cache_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image_bytes.h"

namespace {

using namespace image_bytes;

TEST(BlockCacheSource, GivesTheFilesBytesWhereverTheReadFalls) {
    constexpr size_t kBlock = BlockCacheSource::kBlockSize;
    const Bytes file = Pattern(5 * kBlock + 123);
    CountingSource counted(file);
    BlockCacheSource source(counted);
    EXPECT_EQ(source.Size(), file.size());
    struct Read {
        uint64_t offset;
        size_t length;
    };
    const Read reads[] = {
        {0, 2},
        {2, 2},           // one block for both
        {kBlock - 3, 8},  // across a block's edge
        {3 * kBlock + 5, 12},
        {file.size() - 4, 4},      // at the end
        {kBlock + 1, 2 * kBlock},  // more than a block
        {0, 0},
        {file.size(), 0},
        {7, 9},  // the first block, long since replaced or not
    };
    for (const Read& read : reads) {
        std::vector<uint8_t> got(read.length + 1, 0xEE);
        ASSERT_TRUE(source.ReadAt(read.offset, got.data(), read.length)) << read.offset;
        EXPECT_EQ(std::memcmp(got.data(), file.data() + read.offset, read.length), 0)
            << read.offset;
        EXPECT_EQ(got[read.length], 0xEE) << "nothing written past the read";
    }
    uint8_t byte = 0;
    uint8_t two[2] = {};
    EXPECT_FALSE(source.ReadAt(file.size(), &byte, 1));
    EXPECT_FALSE(source.ReadAt(file.size() - 1, two, 2));
    EXPECT_FALSE(source.ReadAt(~uint64_t{0}, &byte, 1));
    EXPECT_EQ(source.FileReads(), counted.reads);
}

// A PNG's header walk is one read of the file; a JPEG's, two: its headers
// and its end, where the end marker shows it whole; a TIFF whose directory
// lies after its image data, two. The second read takes little more than
// what the walk needs there.
TEST(BlockCacheSource, AHeaderWalkReadsTheFileOnceOrTwice) {
    struct Case {
        const char* what;
        Bytes file;
        size_t reads;
        uint64_t mostBytes;
    };
    Bytes jpeg =
        Jpeg({JfifSegment(1, 72, 72), ExifSegment(TiffStream(true, {ScanPage(640, 480, 72)})),
              FrameSegment(640, 480)});
    jpeg.insert(jpeg.end() - 2, 5'000'000, 0x55);  // the image data, before the end marker
    const Case cases[] = {
        {"JPEG with JFIF and EXIF", jpeg, 2, BlockCacheSource::kBlockSize + 8192},
        {"PNG", Png({IhdrChunk(300, 200), PhysChunk(2835, 2835), TextChunk()}), 1,
         BlockCacheSource::kBlockSize},
        {"TIFF directory after the image data",
         TiffStream(false, {ScanPage(640, 480, 72)}, 3'000'000), 2,
         BlockCacheSource::kBlockSize * 2},
    };
    for (const Case& c : cases) {
        CountingSource counted(c.file);
        BlockCacheSource source(counted);
        const ImageHeader header = WalkImageHeader(source);
        EXPECT_EQ(header.fault, HeaderFault::None) << c.what;
        EXPECT_NE(header.format, ImageFormat::Unknown) << c.what;
        EXPECT_EQ(counted.reads, c.reads) << c.what;
        EXPECT_LE(counted.bytesRead, c.mostBytes) << c.what;
        // The same walk as straight from the file.
        EXPECT_EQ(ScanOutcomeFromHeader(header).width, ScanOutcomeFromHeader(Walk(c.file)).width)
            << c.what;
    }
}

TEST(BlockCacheSource, AFileThatCannotBeReadGivesNothing) {
    const Bytes file = Pattern(1000);
    class Failing final : public ByteSource {
       public:
        explicit Failing(const Bytes& bytes) : m_bytes(bytes) {}
        uint64_t Size() const override { return m_bytes.size(); }
        bool ReadAt(uint64_t, uint8_t*, size_t) override { return false; }

       private:
        const Bytes& m_bytes;
    } failing(file);
    BlockCacheSource source(failing);
    uint8_t byte = 0;
    EXPECT_FALSE(source.ReadAt(10, &byte, 1));
    EXPECT_FALSE(source.ReadAt(10, &byte, 1)) << "a failed read is not kept";
}

}  // namespace
