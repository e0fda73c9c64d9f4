#!/usr/bin/env python3
"""Writes a DPI into files made by ImageMagick and exiftool, through the
resolution writer (write_resolution_tool IN OUT DPI), and lets other programs
judge the results: ImageMagick's density and pixel signature, Pillow's dpi
and pixels, exiftool's resolution tags and validation warnings, jpeginfo,
pngcheck and tiffinfo. Exit 77 when a judge is not installed."""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

TOOL = sys.argv[1]
DPIS = (300,)
PYTHON = "/usr/bin/python3"  # Debian's, with python3-pil
CONVERT = shutil.which("magick") or shutil.which("convert")
IDENTIFY_COMMAND = ["magick", "identify"] if shutil.which("magick") else ["identify"]
JUDGES = ["exiftool", "jpeginfo", "pngcheck", "tiffinfo", "tiffcp", "tiffset", IDENTIFY_COMMAND[0]]
# Files Pillow has no mode for; the other judges judge them.
PILLOW_CANNOT_READ = "gray_alpha_16"


def run(*args, check=True):
    result = subprocess.run(args, capture_output=True, text=True, errors="replace")
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: {result.stderr.strip()}")
    return result


def convert(out, *options, size="64x48"):
    run(CONVERT, "-size", size, "gradient:red-blue", "-depth", "8", *options, out)


def exiftool(path, *options):
    run("exiftool", "-q", "-overwrite_original", *options, path)


def photoshop_segment(dpi):
    """APP13 with an image editor's resolution resource, per inch."""
    resource = struct.pack(">IHH", dpi << 16, 1, 2) * 2
    payload = (b"Photoshop 3.0\0" + b"8BIM\x04\x04\0\0" + struct.pack(">I", 0) +
               b"8BIM\x03\xed\0\0" + struct.pack(">I", len(resource)) + resource)
    return b"\xff\xed" + struct.pack(">H", len(payload) + 2) + payload


def insert_after_first_segment(path, segment):
    data = open(path, "rb").read()
    first_end = 4 + struct.unpack(">H", data[4:6])[0]
    open(path, "wb").write(data[:first_end] + segment + data[first_end:])


def png_chunks(data):
    pos, chunks = 8, []
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        chunks.append(data[pos:pos + 12 + length])
        pos += 12 + length
    return chunks


def move_phys_after_data(path):
    """pHYs after the last IDAT, where old writers put it."""
    data = open(path, "rb").read()
    chunks = png_chunks(data)
    phys = [c for c in chunks if c[4:8] == b"pHYs"]
    rest = [c for c in chunks if c[4:8] != b"pHYs"]
    last = max(i for i, c in enumerate(rest) if c[4:8] == b"IDAT")
    open(path, "wb").write(data[:8] + b"".join(rest[:last + 1] + phys + rest[last + 1:]))


def os2_bitmap(source, path):
    """A 40-byte-header BMP given OS/2 2.x's 64-byte header (24 zero bytes more)."""
    data = bytearray(open(source, "rb").read())
    offset = struct.unpack("<I", data[10:14])[0]
    out = data[:14] + struct.pack("<I", 64) + data[18:54] + bytes(24) + data[54:]
    struct.pack_into("<I", out, 2, len(out))
    struct.pack_into("<I", out, 10, offset + 24)
    open(path, "wb").write(out)


def exif_resolution_signed(path):
    """The EXIF block's IFD0 X and Y resolution retyped SRATIONAL (10)."""
    data = bytearray(open(path, "rb").read())
    tiff = data.index(b"Exif\0\0") + 6
    big = data[tiff:tiff + 2] == b"MM"
    order = ">" if big else "<"
    ifd = tiff + struct.unpack(order + "I", data[tiff + 4:tiff + 8])[0]
    for i in range(struct.unpack(order + "H", data[ifd:ifd + 2])[0]):
        entry = ifd + 2 + 12 * i
        if struct.unpack(order + "H", data[entry:entry + 2])[0] in (282, 283):
            struct.pack_into(order + "H", data, entry + 2, 10)
    open(path, "wb").write(data)


def rgb_component_ids(path):
    """Components named R, G, B in the frame and the scan: decoders take
    them as RGB, and a JFIF header would say otherwise."""
    data = bytearray(open(path, "rb").read())
    frame = data.index(b"\xff\xc0")
    scan = data.index(b"\xff\xda")
    for i, name in enumerate(b"RGB"):
        data[frame + 10 + 3 * i] = name
        data[scan + 5 + 2 * i] = name
    open(path, "wb").write(data)


def pad_png_xmp(path, padding):
    """Whitespace before the XMP packet's trailer, as image editors leave
    room to grow; the iTXt chunk's length and CRC follow."""
    data = open(path, "rb").read()
    out = []
    for chunk in png_chunks(data):
        if chunk[4:8] == b"iTXt" and chunk[8:26] == b"XML:com.adobe.xmp\0":
            body = chunk[8:-4]
            at = body.rindex(b"<?xpacket end=")
            body = body[:at] + b" " * padding + b"\n" + body[at:]
            chunk = (struct.pack(">I", len(body)) + b"iTXt" + body +
                     struct.pack(">I", zlib.crc32(b"iTXt" + body)))
        out.append(chunk)
    open(path, "wb").write(data[:8] + b"".join(out))


def stray_bytes_before_quantisation(path):
    data = open(path, "rb").read()
    at = data.index(b"\xff\xdb")
    open(path, "wb").write(data[:at] + b"\0\0" + data[at:])


def make_files(folder):
    """(name, what the writer must do: 'in-place', 'grown' or 'refused ...')."""
    def at(name):
        return os.path.join(folder, name)
    inch = ["-density", "72", "-units", "PixelsPerInch"]
    files = []

    convert(at("jfif.jpg"), *inch)
    files.append(("jfif.jpg", "in-place"))
    for order in ("MM", "II"):
        name = f"exif_{order}_only.jpg"
        convert(at(name))
        exiftool(at(name), "-JFIF:all=", f"-ExifByteOrder={order}", "-XResolution=180",
                 "-YResolution=180", "-ResolutionUnit=inches", "-Orientation#=6",
                 "-Artist=Tarvex test")
        files.append((name, "grown"))
    convert(at("jfif_exif.jpg"), *inch)
    exiftool(at("jfif_exif.jpg"), "-ExifByteOrder=II", "-XResolution=96", "-YResolution=96",
             "-ResolutionUnit=cm")
    files.append(("jfif_exif.jpg", "in-place"))
    convert(at("exif_no_resolution.jpg"), *inch)
    exiftool(at("exif_no_resolution.jpg"), "-Artist=Tarvex test")
    files.append(("exif_no_resolution.jpg", "in-place"))
    convert(at("bare.jpg"))
    exiftool(at("bare.jpg"), "-all=")
    files.append(("bare.jpg", "grown"))
    convert(at("progressive.jpg"), "-interlace", "JPEG", *inch)
    files.append(("progressive.jpg", "in-place"))
    convert(at("progressive_bare.jpg"), "-interlace", "JPEG")
    exiftool(at("progressive_bare.jpg"), "-all=")
    files.append(("progressive_bare.jpg", "grown"))
    convert(at("cmyk.jpg"), "-colorspace", "CMYK", *inch)
    files.append(("cmyk.jpg", "in-place"))
    convert(at("cmyk_no_jfif.jpg"), "-colorspace", "CMYK", "-interlace", "JPEG")
    exiftool(at("cmyk_no_jfif.jpg"), "-JFIF:all=")
    files.append(("cmyk_no_jfif.jpg", "grown"))
    convert(at("photoshop.jpg"), *inch)
    insert_after_first_segment(at("photoshop.jpg"), photoshop_segment(72))
    files.append(("photoshop.jpg", "in-place"))

    no_phys = ["-define", "png:exclude-chunks=date,time,pHYs"]
    convert(at("no_phys.png"), *no_phys, "-units", "Undefined")
    files.append(("no_phys.png", "grown"))
    convert(at("phys.png"), "-define", "png:exclude-chunks=date,time", *inch)
    files.append(("phys.png", "in-place"))
    run(CONVERT, "-size", "64x48", "gradient:red-blue", "-depth", "16", *no_phys, "-units",
        "Undefined", "-set", "comment", "a scan", at("sixteen_bit.png"))
    files.append(("sixteen_bit.png", "grown"))

    for order, endian in (("II", "lsb"), ("MM", "msb")):
        convert(at(f"{order}.tif"), "-define", f"tiff:endian={endian}", *inch)
        files.append((f"{order}.tif", "in-place"))
        convert(at(f"{order}_no_resolution.tif"), "-define", f"tiff:endian={endian}",
                "-compress", "LZW")
        files.append((f"{order}_no_resolution.tif", "grown"))
    # 16-bit grey with alpha in LZW: valid, though Wine's image codec (and
    # Pillow) cannot read it.
    gray_alpha = ["-colorspace", "gray", "-alpha", "on", "-depth", "16", "-compress", "LZW"]
    run(CONVERT, "-size", "64x48", "gradient:white-black", *gray_alpha, *inch,
        at("gray_alpha_16.tif"))
    files.append(("gray_alpha_16.tif", "in-place"))
    run(CONVERT, "-size", "64x48", "gradient:white-black", *gray_alpha,
        at("gray_alpha_16_no_resolution.tif"))
    files.append(("gray_alpha_16_no_resolution.tif", "grown"))
    run("tiffcp", "-L", at("II.tif"), at("II_no_resolution.tif"), at("two_pages.tif"))
    files.append(("two_pages.tif", "grown"))
    run("tiffcp", "-B", at("MM_no_resolution.tif"), at("MM.tif"), at("MM_no_resolution.tif"),
        at("three_pages.tif"))
    files.append(("three_pages.tif", "grown"))

    convert(at("late_phys.png"), "-define", "png:exclude-chunks=date,time", *inch)
    move_phys_after_data(at("late_phys.png"))
    files.append(("late_phys.png", "in-place"))

    convert(at("no_unit.tif"), *inch)
    run("tiffset", "-u", "296", at("no_unit.tif"))
    files.append(("no_unit.tif", "in-place"))
    convert(at("centimetres.tif"), "-density", "118", "-units", "PixelsPerCentimeter")
    files.append(("centimetres.tif", "in-place"))

    convert(at("srational.jpg"), *inch)
    exiftool(at("srational.jpg"), "-XResolution=72", "-YResolution=72", "-ResolutionUnit=inches")
    exif_resolution_signed(at("srational.jpg"))
    files.append(("srational.jpg", "in-place"))
    convert(at("rgb_no_jfif.jpg"), "-sampling-factor", "1x1")
    exiftool(at("rgb_no_jfif.jpg"), "-JFIF:all=", "-XResolution=72", "-YResolution=72",
             "-ResolutionUnit=inches")
    rgb_component_ids(at("rgb_no_jfif.jpg"))
    files.append(("rgb_no_jfif.jpg", "in-place"))
    convert(at("stray_bytes.jpg"), *inch)
    stray_bytes_before_quantisation(at("stray_bytes.jpg"))
    files.append(("stray_bytes.jpg", "refused not-understood"))
    convert(at("cut.jpg"), *inch)
    with open(at("cut.jpg"), "r+b") as cut:
        cut.truncate(os.path.getsize(at("cut.jpg")) - 40)
    files.append(("cut.jpg", "refused truncated"))

    # XMP packets keeping the resolution an image editor gave them.
    xmp72 = ["-XMP-tiff:XResolution=72", "-XMP-tiff:YResolution=72",
             "-XMP-tiff:ResolutionUnit=inches"]
    no_padding = ["-api", "Compact=NoPadding"]
    convert(at("xmp.jpg"), *inch)
    exiftool(at("xmp.jpg"), *xmp72)
    files.append(("xmp.jpg", "in-place"))
    convert(at("xmp_no_padding.jpg"), *inch)
    exiftool(at("xmp_no_padding.jpg"), *no_padding, *xmp72)
    files.append(("xmp_no_padding.jpg", "grown"))
    convert(at("xmp_attributes_cm.jpg"), *inch)
    exiftool(at("xmp_attributes_cm.jpg"), "-api", "Compact=Shorthand", "-XResolution=28",
             "-YResolution=28", "-ResolutionUnit=cm", "-XMP-tiff:XResolution=28",
             "-XMP-tiff:YResolution=28", "-XMP-tiff:ResolutionUnit=cm")
    files.append(("xmp_attributes_cm.jpg", "in-place"))
    convert(at("xmp.png"), "-define", "png:exclude-chunks=date,time", *inch)
    exiftool(at("xmp.png"), *xmp72)
    files.append(("xmp.png", "grown"))
    convert(at("xmp_padded.png"), "-define", "png:exclude-chunks=date,time", *inch)
    exiftool(at("xmp_padded.png"), *xmp72)
    pad_png_xmp(at("xmp_padded.png"), 200)
    files.append(("xmp_padded.png", "in-place"))
    convert(at("xmp.tif"), *inch)
    exiftool(at("xmp.tif"), *xmp72)
    files.append(("xmp.tif", "in-place"))
    convert(at("xmp_no_padding.tif"), *inch)
    exiftool(at("xmp_no_padding.tif"), *no_padding, *xmp72)
    files.append(("xmp_no_padding.tif", "grown"))

    convert(at("v5.bmp"), *inch)
    files.append(("v5.bmp", "in-place"))
    convert("BMP3:" + at("v3.bmp"), *inch)
    files.append(("v3.bmp", "in-place"))
    os2_bitmap(at("v3.bmp"), at("os2_v2.bmp"))
    files.append(("os2_v2.bmp", "in-place"))
    convert("BMP2:" + at("os2.bmp"))
    files.append(("os2.bmp", "refused no-resolution-record"))
    convert(at("scan.gif"))
    files.append(("scan.gif", "refused no-resolution-record"))
    return files


def identify(path):
    """(x, y, units, signature) for each frame."""
    out = run(*IDENTIFY_COMMAND, "-format", "%x %y %U %#\n", path).stdout
    return [tuple(line.split()) for line in out.splitlines() if line.strip()]


PILLOW_SCRIPT = """
import hashlib, json, sys
from PIL import Image, ImageSequence
frames = []
with Image.open(sys.argv[1]) as image:
    for frame in ImageSequence.Iterator(image):
        dpi = frame.info.get("dpi")
        pixels = hashlib.sha256(frame.tobytes()).hexdigest()
        loaded = frame.info.get("dpi")  # a PNG's chunks after the data count from here
        frames.append({"size": list(frame.size), "mode": frame.mode,
                       "dpi": None if dpi is None else [float(v) for v in dpi],
                       "loaded_dpi": None if loaded is None else [float(v) for v in loaded],
                       "pixels": pixels})
print(json.dumps(frames))
"""


def pillow(path):
    """Each frame's size, mode, dpi and a digest of its pixels."""
    return json.loads(run(PYTHON, "-c", PILLOW_SCRIPT, path).stdout)


def exif_warnings(path):
    out = run("exiftool", "-a", "-G1", "-s", "-validate", "-warning", path, check=False).stdout
    return {line for line in out.splitlines() if "Validate" not in line}


def exif_resolutions(path):
    """Every resolution tag exiftool finds, but a JPEG thumbnail's (IFD1)."""
    out = run("exiftool", "-a", "-G1", "-s", "-n", "-XResolution", "-YResolution",
              "-ResolutionUnit", "-PixelsPerUnitX", "-PixelsPerUnitY", "-PixelUnits", path).stdout
    tags = []
    for line in out.splitlines():
        group, tag, value = line.split(None, 2)
        if group != "[IFD1]" or not path.endswith(".jpg"):
            tags.append((group, tag, value.lstrip(": ")))
    return tags


def tags_of(path):
    return set(exif_resolutions(path))


def format_check(path):
    """The format's own checker: None when it is content, else what it says."""
    if path.endswith(".jpg"):
        result = run("jpeginfo", "-c", path, check=False)
        return None if result.returncode == 0 and "[OK]" in result.stdout else result.stdout
    if path.endswith(".png"):
        result = run("pngcheck", path, check=False)
        return None if result.returncode == 0 else result.stdout
    if path.endswith(".tif"):
        result = run("tiffinfo", path, check=False)
        return None if result.returncode == 0 else result.stderr
    return None


def near(value, wanted, tolerance=0.02):
    return abs(float(value) - wanted) <= tolerance


def judge(original, written, dpi):
    """What the judges object to in `written`, compared with `original`."""
    try:
        return judge_readable(original, written, dpi)
    except (RuntimeError, ValueError) as error:  # a judge could not read it
        return [str(error)]


def judge_readable(original, written, dpi):
    faults = []
    before, after = identify(original), identify(written)
    if [f[3] for f in before] != [f[3] for f in after]:
        faults.append("ImageMagick: pixel signature changed")
    # ImageMagick does not look for a record after the data (a late pHYs);
    # written in place, it still sees none.
    unseen = all(f[2] == "Undefined" for f in before) and \
        os.path.getsize(original) == os.path.getsize(written)
    for x, y, units, _ in [] if unseen else after:
        scale = 2.54 if units == "PixelsPerCentimeter" else 1.0
        if units not in ("PixelsPerInch", "PixelsPerCentimeter") or not (
                near(float(x) * scale, dpi) and near(float(y) * scale, dpi)):
            faults.append(f"ImageMagick reads {x} {y} {units}")
    pillow_before = [] if PILLOW_CANNOT_READ in original else pillow(original)
    pillow_after = [] if PILLOW_CANNOT_READ in original else pillow(written)
    if [(f["size"], f["mode"], f["pixels"]) for f in pillow_before] != \
            [(f["size"], f["mode"], f["pixels"]) for f in pillow_after]:
        faults.append("Pillow: frames, sizes or pixels changed")
    for frame, old in zip(pillow_after, pillow_before):
        # A PNG or BMP holds pixels per metre: 299.9994 for 300.
        if frame["loaded_dpi"] is None or not all(near(v, dpi) for v in frame["loaded_dpi"]):
            faults.append(f"Pillow reads dpi {frame['loaded_dpi']} after load()")
        # Before load() Pillow sees only what precedes the data: a record
        # after it shows then only, before the write as after.
        late = old["dpi"] is None and old["loaded_dpi"] is not None
        if (frame["dpi"] is None and not late) or (
                frame["dpi"] is not None and not all(near(v, dpi) for v in frame["dpi"])):
            faults.append(f"Pillow reads dpi {frame['dpi']} before load()")
    new_warnings = exif_warnings(written) - exif_warnings(original)
    if new_warnings:
        faults.append(f"exiftool warns: {sorted(new_warnings)}")
    for group, tag, value in exif_resolutions(written):
        wanted = {"ResolutionUnit": 2, "PixelUnits": 1}.get(tag)
        # A record in centimetres keeps them, its values dpi / 2.54.
        in_cm = (group, "ResolutionUnit", "3") in tags_of(written)
        if tag == "ResolutionUnit" and in_cm:
            wanted = 3
        if wanted is None:
            wanted = dpi / 0.0254 if tag.startswith("PixelsPerUnit") else (
                dpi / 2.54 if in_cm else dpi)
            ok = near(value, wanted, 0.5 if tag.startswith("PixelsPerUnit") else 0.001)
        else:
            # JFIF's unit 1 is inches too.
            ok = int(value) == wanted or (group == "[JFIF]" and int(value) == 1)
        if not ok:
            faults.append(f"exiftool reads {group} {tag} {value}")
    said = format_check(written)
    said_before = format_check(original)
    # A complaint the original did not earn; pngcheck's (naming the file)
    # are compared word for word.
    if said is not None and (said_before is None or (written.endswith(".png") and said.replace(
            written, "") != said_before.replace(original, ""))):
        faults.append(f"format check: {said.strip()}")
    return faults


def write(path, out, dpi):
    result = run(TOOL, path, out, str(dpi), check=False)
    words = result.stdout.split()
    if result.returncode == 3:
        return " ".join(words)
    if result.returncode != 0:
        raise RuntimeError(result.stderr)
    return words[3]


def main():
    missing = [judge for judge in JUDGES if shutil.which(judge) is None]
    if CONVERT is None or missing or not os.path.exists(PYTHON) or \
            run(PYTHON, "-c", "import PIL", check=False).returncode != 0:
        print(f"skipped: judges missing ({' '.join(missing) or 'ImageMagick or Pillow'})")
        return 77
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, expected in make_files(folder):
            path = os.path.join(folder, name)
            for dpi in DPIS:
                out = os.path.join(folder, f"{dpi}-{name}")
                outcome = write(path, out, dpi)
                faults = [] if outcome == expected else [f"{outcome}, not {expected}"]
                if outcome in ("in-place", "grown"):
                    faults += judge(path, out, dpi)
                    # Written once, every record is there: a second write stays in place.
                    again = write(out, out + ".again", 217)
                    if again != "in-place":
                        faults.append(f"second write {again}")
                    else:
                        faults += judge(out, out + ".again", 217)
                print(f"{name} at {dpi} DPI: {outcome}" +
                      "".join(f"\n  FAULT {fault}" for fault in faults))
                failures += bool(faults)
    print(f"{failures} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
