#!/usr/bin/env bash
# Makes the book the batch window's PDF tests copy and put into a PDF.
#   make_pdf_folder.sh DIR
# DIR/book holds seven pages of seven widths (600, 610, ... 660 pixels, all
# 800 high), so that a PDF's page sizes show which page went where: JPEG
# grey and colour and a PNG go in as they are stored, a one-strip LZW TIFF
# too; a BMP, a GIF and a PNG with transparency are decoded first. The
# eighth, a JPEG cut short, is left out.
set -euo pipefail
dir=$1/book
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
convert -size 600x800 gradient:white-gray -quality 90 p1.jpg
convert -size 610x800 gradient:white-gray p2.png
convert -size 620x800 gradient:white-gray -depth 8 -compress lzw -define tiff:rows-per-strip=800 p3.tif
convert -size 630x800 gradient:white-gray -type truecolor BMP3:p4.bmp
convert -size 640x800 gradient:white-gray p5.gif
convert -size 650x800 gradient:red-blue -alpha set -channel A -evaluate set 50% +channel \
  PNG32:p6.png
convert -size 660x800 gradient:red-blue -quality 90 p7.jpg
head -c 400 p7.jpg > p8.jpg
