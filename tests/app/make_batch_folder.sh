#!/usr/bin/env bash
# Makes the folder of scans the batch window tests drop, with ImageMagick.
#   make_batch_folder.sh DIR
# DIR/book holds five pages against row 2's 18.5 cm: two that agree with
# it (one recording 332 DPI where the pixels say 300), one that records
# nothing, one of another size and a damaged one; beside them a text file
# and a subfolder, which the list leaves out. DIR/many: see below.
set -euo pipefail
book=$1/book
rm -rf "$book"
mkdir -p "$book/sub"
cd "$book"
convert -size 2185x120 xc:white -units PixelsPerInch -density 300 -quality 90 page1.jpg
convert -size 2185x120 xc:white -units PixelsPerInch -density 332 page2.png
convert -size 2185x120 xc:white page3.png
convert -size 1500x120 xc:white -units PixelsPerInch -density 300 -quality 90 page10.jpg
# A PNG cut inside its header.
head -c 20 page2.png > page11.png
printf 'not an image\n' > notes.txt
cp page1.jpg sub/page4.jpg
# Ten thousand empty pages, for a listing long enough to stop half-way.
many=$1/many
rm -rf "$many"
mkdir -p "$many"
(cd "$many" && seq -f 'p%.0f.png' 0 9999 | xargs touch)
