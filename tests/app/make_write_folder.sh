#!/usr/bin/env bash
# Makes the scans the batch window's writing tests copy and write into.
#   make_write_folder.sh DIR
# DIR/write holds one 600×800 page of each kind the writer meets: JPEG with
# a JFIF header and without one, PNG with and without pHYs, TIFF, BMP and a
# GIF, which keeps no resolution.
set -euo pipefail
dir=$1/write
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
convert -size 600x800 gradient:white-gray -units PixelsPerInch -density 72 -quality 90 jfif.jpg
# The same page without its JFIF header (the segment right after SOI).
/usr/bin/python3 - <<'PY'
data = open("jfif.jpg", "rb").read()
assert data[2:4] == b"\xff\xe0"
length = int.from_bytes(data[4:6], "big")
open("bare.jpg", "wb").write(data[:2] + data[4 + length:])
PY
convert -size 600x800 gradient:white-gray -units PixelsPerInch -density 96 phys.png
convert -size 600x800 gradient:white-gray nophys.png
convert -size 600x800 gradient:white-gray -units PixelsPerInch -density 72 page.tif
convert -size 600x800 gradient:white-gray -units PixelsPerInch -density 72 BMP3:page.bmp
convert -size 600x800 gradient:white-gray page.gif
# Another size, to stand in for a page changed after it was read.
convert -size 500x800 gradient:white-gray -units PixelsPerInch -density 72 -quality 90 other.jpg
