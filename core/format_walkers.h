#pragma once
// The walk of each format, one file each; WalkImageHeader picks the one
// the file's signature names. Each fills its part of the header and sets
// its fault.
#include <cstdint>

#include "byte_source.h"
#include "image_header.h"

// Walks the TIFF stream whose header is at `base` and which ends at `limit`
// (a TIFF file, or a JPEG's EXIF block). `layout.damaged` tells whether its
// first directory could be read.
void WalkTiff(ByteSource& source, uint64_t base, uint64_t limit, bool everyDirectory,
              TiffLayout& layout);
// A SHORT or LONG that was read whole.
bool WholeNumberField(const TiffEntry& field);
// The first directory's Orientation, 1 when absent or unusable.
uint16_t UsableOrientation(const TiffLayout& layout);

void ReadTiffFile(ByteSource& source, bool everyPage, ImageHeader& header);
void ReadJpeg(ByteSource& source, ImageHeader& header);
void ReadPng(ByteSource& source, ImageHeader& header);
void ReadBmp(ByteSource& source, ImageHeader& header);
