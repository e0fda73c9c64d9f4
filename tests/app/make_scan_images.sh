#!/usr/bin/env bash
# Makes the images the drop tests read, with ImageMagick, into DIR.
#   make_scan_images.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
# 2185 and 2416 pixels are the two worked examples of the window: 18.5 cm
# at 300 and at 332 DPI.
convert -size 2185x120 xc:white -units PixelsPerInch -density 300 png_300.png
convert -size 2416x130 xc:white -units PixelsPerInch -density 332 -quality 90 jpeg_332.jpg
convert -size 400x600 xc:white -type Grayscale -units PixelsPerCentimeter -density 118.11 -compress none tiff_cm.tif
convert -size 640x480 xc:white -size 100x50 xc:black -units PixelsPerInch -density 300 -compress lzw tiff_two_pages.tif
convert -size 300x200 xc:white png_no_resolution.png
# ImageMagick leaves BMP's pixels per metre at 0 unless told a density.
convert -size 300x200 xc:white bmp_no_resolution.bmp
convert -size 400x250 xc:white -units Undefined -density 1 jpeg_units_0.jpg
convert -size 150x90 xc:white -units PixelsPerInch -density 150x300 -compress none tiff_x_y.tif
convert -size 120x80 xc:white gif.gif
# Files that only a reading of the records themselves gets right (exiftool
# writes what ImageMagick leaves out): an EXIF block and no JFIF header, a
# JFIF header that really says 72, a TIFF whose unit is "none", a camera's
# sideways page, and JFIF and EXIF saying different things.
convert -size 2185x120 xc:white -quality 90 jpeg_exif_only_300.jpg
exiftool -q -overwrite_original -JFIF:all= -XResolution=300 -YResolution=300 \
  -ResolutionUnit=inches jpeg_exif_only_300.jpg
convert -size 2185x120 xc:white -units PixelsPerInch -density 72 jpeg_jfif_72.jpg
convert -size 400x600 xc:white -units Undefined -density 300 -compress none tiff_unit_1.tif
convert -size 2185x120 xc:white -units PixelsPerInch -density 300 jpeg_orientation_6.jpg
exiftool -q -overwrite_original -Orientation#=6 jpeg_orientation_6.jpg
convert -size 2185x120 xc:white -units PixelsPerInch -density 72 jpeg_jfif_72_exif_180.jpg
exiftool -q -overwrite_original -IFD0:XResolution=180 -IFD0:YResolution=180 \
  -IFD0:ResolutionUnit=inches jpeg_jfif_72_exif_180.jpg
# 16-bit grey with alpha, LZW: valid (tiffinfo and ImageMagick read it), but
# Wine's image codec cannot open it.
convert -size 64x48 gradient:white-black -colorspace gray -alpha on -depth 16 -compress lzw \
  -units PixelsPerInch -density 200 tiff_gray_alpha_16.tif
convert -size 64x48 gradient:white-black -colorspace gray -alpha on -depth 16 -compress lzw \
  tiff_gray_alpha_16_no_resolution.tif
