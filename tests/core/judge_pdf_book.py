#!/usr/bin/env python3
"""Makes one PDF of a mixed folder with the core (make_pdf_tool OUT DPI TITLE
FILE...) and lets other programs judge it: qpdf --check, pdfinfo's page
sizes, title and producer, pdfimages' sizes, resolutions and encodings, the
JPEG streams against their files, pdftocairo's rendering at the DPI against
ImageMagick's decoding of the source, and img2pdf over the same JPEGs. Exit
77 when a judge is not installed."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])
DPI = 300
TITLE = "扫描(第1卷)\\不小"  # parentheses, a backslash, and 不 and 小 hold bytes 0x0D and 0x5C
PYTHON = "/usr/bin/python3"  # Debian's, with python3-pil
CONVERT = shutil.which("magick") or shutil.which("convert")
JUDGES = ["qpdf", "pdfinfo", "pdfimages", "pdftocairo", "img2pdf", "exiftool", "tiffinfo"]
ORIENTATIONS = ["TopLeft", "TopRight", "BottomRight", "BottomLeft",
                "LeftTop", "RightTop", "RightBottom", "LeftBottom"]
JPEG_CODING = "PDF不支持此JPEG编码"
SINGLE_STRIP = ["-define", "tiff:rows-per-strip=4096"]


def run(*args, check=True, text=True):
    result = subprocess.run(args, capture_output=True, text=text,
                            errors="replace" if text else None)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: {result.stderr}")
    return result


def convert(*args):
    run(CONVERT, *args)


def patch_jpeg(source, out, marker=None, precision=None):
    """The file with its frame marker or sample precision changed."""
    data = bytearray(open(source, "rb").read())
    at = 2
    while data[at + 1] not in (0xC0, 0xC1, 0xC2):
        at += 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
    if marker is not None:
        data[at + 1] = marker
    if precision is not None:
        data[at + 4] = precision
    open(out, "wb").write(data)


def with_profile(folder, source, out):
    """`source` saved by Pillow with an sRGB ICC profile (JPEG APP2 or PNG iCCP)."""
    script = ("import sys; from PIL import Image, ImageCms; "
              "p = ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB')).tobytes(); "
              "Image.open(sys.argv[1]).save(sys.argv[2], icc_profile=p, quality=90)")
    run(PYTHON, "-c", script, os.path.join(folder, source), os.path.join(folder, out))


def make_files(folder):
    """Each file with what must become of it: ("stored", encoding),
    ("decode",) or ("left-out", reason)."""
    def path(name):
        return os.path.join(folder, name)

    photo = ["-size", "600x800", "plasma:fractal", "-blur", "0x2"]
    convert(*photo, "-quality", "85", path("rgb.jpg"))
    convert(*photo, "-colorspace", "Gray", "-quality", "85", path("grey.jpg"))
    convert(*photo, "-colorspace", "CMYK", "-quality", "85", path("cmyk.jpg"))
    convert(*photo, "-interlace", "JPEG", "-quality", "85", path("progressive.jpg"))
    convert("-size", "90x60", "gradient:red-blue", path("sideways.jpg"))
    run("exiftool", "-q", "-overwrite_original", "-Orientation#=6", path("sideways.jpg"))
    with_profile(folder, "rgb.jpg", "profile.jpg")
    patch_jpeg(path("rgb.jpg"), path("arithmetic.jpg"), marker=0xC9)
    patch_jpeg(path("grey.jpg"), path("twelve-bit.jpg"), precision=12)
    open(path("cut.jpg"), "wb").write(open(path("rgb.jpg"), "rb").read()[:3000])

    gradient = ["-size", "150x100", "gradient:red-blue"]
    convert(*gradient, "-colorspace", "Gray", "-depth", "8", path("grey.png"))
    convert(*gradient, "-colorspace", "Gray", "-monochrome", path("bilevel.png"))
    convert("-size", "150x100", "plasma:fractal", "-colors", "16", "-type", "Palette",
            "-define", "png:bit-depth=4", path("palette.png"))
    convert(*gradient, "-depth", "16", path("rgb16.png"))
    with_profile(folder, "grey.png", "profile-grey.png")
    convert(path("grey.png"), "-type", "TrueColor", path("colour.png"))
    with_profile(folder, "colour.png", "profile.png")
    convert(*gradient, "-interlace", "PNG", path("interlaced.png"))
    convert(*gradient, "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel",
            "png32:" + path("alpha.png"))
    convert(path("alpha.png"), "-alpha", "off", "-define", "png:color-type=2",
            path("alpha-colour.png"))
    convert(path("alpha.png"), "-alpha", "extract", "-depth", "8", "-define",
            "png:color-type=0", path("alpha-mask.png"))

    text = ["-size", "300x200", "-density", "300", "pattern:checkerboard", "-monochrome"]
    convert(*text, "-compress", "Group4", *SINGLE_STRIP, path("g4.tif"))
    convert(*text, "-compress", "Group4", "-define", "quantum:polarity=min-is-black",
            *SINGLE_STRIP, path("g4-min-is-black.tif"))
    convert(*text, "-compress", "Fax", *SINGLE_STRIP, path("g3.tif"))
    colour = ["-size", "160x120", "gradient:green-blue", "-depth", "8"]
    convert(*colour, "-compress", "LZW", *SINGLE_STRIP, path("lzw.tif"))
    convert(*colour, "-compress", "LZW", "-define", "tiff:predictor=2", *SINGLE_STRIP,
            path("lzw-predictor.tif"))
    convert(*colour, "-compress", "Zip", *SINGLE_STRIP, path("deflate.tif"))
    convert(*colour, "-compress", "RLE", *SINGLE_STRIP, path("packbits.tif"))
    convert(*colour, "-compress", "None", *SINGLE_STRIP, path("plain.tif"))
    convert(*colour, "-colorspace", "Gray", "-negate", "-compress", "None",
            "-define", "quantum:polarity=min-is-white", *SINGLE_STRIP, path("min-is-white.tif"))
    convert("-size", "160x120", "plasma:fractal", "-colors", "200", "-type", "Palette",
            "-compress", "LZW", *SINGLE_STRIP, path("palette.tif"))
    convert(*colour, "-colorspace", "CMYK", "-compress", "LZW", *SINGLE_STRIP, path("cmyk.tif"))
    convert(*colour, "-depth", "16", "-define", "tiff:endian=msb", "-compress", "None", *SINGLE_STRIP,
            path("rgb16-msb.tif"))
    convert(*colour, "-depth", "16", "-define", "tiff:endian=lsb", "-compress", "None", *SINGLE_STRIP,
            path("rgb16-lsb.tif"))
    convert("-size", "100x140", "gradient:red-yellow", "-size", "140x90",
            "gradient:blue-white", "-depth", "8", "-compress", "LZW", *SINGLE_STRIP,
            path("two-pages.tif"))
    convert("-size", "160x900", "gradient:green-blue", "-depth", "8", "-compress", "LZW",
            "-define", "tiff:rows-per-strip=16", path("strips.tif"))
    convert(*colour, "-compress", "LZW", "-define", "tiff:tile-geometry=64x64",
            path("tiles.tif"))
    convert("-size", "64x48", "gradient:red-blue", "bmp3:" + path("plain.bmp"))

    files = [
        ("rgb.jpg", ("stored", "jpeg")),
        ("grey.jpg", ("stored", "jpeg")),
        ("cmyk.jpg", ("stored", "jpeg")),
        ("progressive.jpg", ("stored", "jpeg")),
        ("sideways.jpg", ("stored", "jpeg")),
        ("profile.jpg", ("stored", "jpeg")),
        ("arithmetic.jpg", ("left-out", JPEG_CODING)),
        ("twelve-bit.jpg", ("left-out", JPEG_CODING)),
        ("cut.jpg", ("left-out", "文件不完整")),
        ("grey.png", ("stored", "image")),
        ("bilevel.png", ("stored", "image")),
        ("palette.png", ("stored", "image")),
        ("rgb16.png", ("stored", "image")),
        ("profile-grey.png", ("stored", "image")),
        ("profile.png", ("stored", "image")),
        ("interlaced.png", ("decode",)),
        ("alpha.png", ("decode",)),
        ("g4.tif", ("stored", "ccitt")),
        ("g4-min-is-black.tif", ("stored", "ccitt")),
        ("g3.tif", ("stored", "ccitt")),
        ("lzw.tif", ("stored", "image")),
        ("lzw-predictor.tif", ("stored", "image")),
        ("deflate.tif", ("stored", "image")),
        ("packbits.tif", ("stored", "image")),
        ("plain.tif", ("stored", "image")),
        ("min-is-white.tif", ("stored", "image")),
        ("palette.tif", ("stored", "image")),
        ("cmyk.tif", ("stored", "image")),
        ("rgb16-msb.tif", ("stored", "image")),
        ("rgb16-lsb.tif", ("decode",)),
        ("two-pages.tif", ("stored", "image")),
        ("strips.tif", ("decode",)),
        ("tiles.tif", ("decode",)),
        ("plain.bmp", ("decode",)),
        ("decoded:alpha-colour.png+alpha-mask.png", ("stored", "image")),
        ("decoded:interlaced.png", ("left-out", "无法无损放入PDF")),
    ]
    # A face that tells every turn and mirror apart, in each of the eight orientations.
    for number, name in enumerate(ORIENTATIONS, 1):
        convert("-size", "90x60", "gradient:red-blue", "-fill", "white", "-draw",
                "rectangle 5,5 30,15", "-alpha", "off", "-depth", "8", "-orient", name, "-compress", "LZW",
                *SINGLE_STRIP, path(f"orientation{number}.tif"))
        files.append((f"orientation{number}.tif", ("stored", "image")))
    return files


def source_of(folder, name):
    """The file a PDF page was made from (a decoded page's, before decoding)."""
    return os.path.join(folder, "alpha.png" if name.startswith("decoded:") else name)


def tool_argument(folder, name):
    if name.startswith("decoded:"):
        return "decoded:" + "+".join(os.path.join(folder, part)
                                     for part in name[len("decoded:"):].split("+"))
    return os.path.join(folder, name)


def decoded_rgb(path, frame, high_bytes=False):
    """ImageMagick's pixels of the source as shown, 8 bits per channel (the
    high byte of 16-bit samples, as a renderer takes them)."""
    depth = "16" if high_bytes else "8"
    raw = run(CONVERT, f"{path}[{frame}]", "-auto-orient", "-background", "white",
              "-alpha", "remove", "-colorspace", "sRGB", "-depth", depth, "-endian", "MSB",
              "rgb:-",
              text=False).stdout
    return raw[::2] if high_bytes else raw


def shown_size(path, frame):
    out = run(CONVERT, f"{path}[{frame}]", "-auto-orient", "-format", "%w %h", "info:").stdout
    return tuple(int(v) for v in out.split())


def stored_size(path, frame):
    out = run(CONVERT, f"{path}[{frame}]", "-format", "%w %h", "info:").stdout
    return tuple(int(v) for v in out.split())


def page_sizes(pdf, count):
    out = run("pdfinfo", "-f", "1", "-l", str(count), pdf).stdout
    return [(float(w), float(h)) for w, h in
            re.findall(r"Page +\d+ size: +([\d.]+) x ([\d.]+) pts", out)]


def image_list(pdf):
    rows = []
    for line in run("pdfimages", "-list", pdf).stdout.splitlines()[2:]:
        f = line.split()
        rows.append({"page": int(f[0]), "type": f[2], "width": int(f[3]),
                     "height": int(f[4]), "color": f[5], "bpc": int(f[7]), "enc": f[8],
                     "xppi": int(f[12]), "yppi": int(f[13])})
    return rows


def judge_page(folder, pdf, number, name, frame, expected, size, images, work):
    faults = []
    path = source_of(folder, name)
    shown = shown_size(path, frame)
    want = (shown[0] * 72 / DPI, shown[1] * 72 / DPI)
    if abs(size[0] - want[0]) > 0.01 or abs(size[1] - want[1]) > 0.01:
        faults.append(f"page size {size}, not {want}")
    mine = [row for row in images if row["page"] == number]
    pictures = [row for row in mine if row["type"] == "image"]
    if len(pictures) != 1:
        return faults + [f"{len(pictures)} images on the page"]
    picture = pictures[0]
    if (picture["width"], picture["height"]) != stored_size(path, frame):
        faults.append(f"image {picture['width']}x{picture['height']}")
    if (picture["xppi"], picture["yppi"]) != (DPI, DPI):
        faults.append(f"ppi {picture['xppi']}x{picture['yppi']}")
    if picture["enc"] != expected[1]:
        faults.append(f"encoding {picture['enc']}, not {expected[1]}")
    if name.startswith("decoded:") and not any(row["type"] == "smask" for row in mine):
        faults.append("no soft mask")
    if expected[1] == "jpeg":
        stem = os.path.join(work, f"page{number}")
        run("pdfimages", "-all", "-f", str(number), "-l", str(number), pdf, stem)
        extracted = open(stem + "-000.jpg", "rb").read()
        if extracted != open(path, "rb").read():
            faults.append("JPEG stream differs from the file")
    rendered = os.path.join(work, f"render{number}")
    run("pdftocairo", "-r", str(DPI), "-f", str(number), "-l", str(number), "-png",
        "-singlefile", pdf, rendered)
    got = run(CONVERT, rendered + ".png", "-depth", "8", "rgb:-", text=False).stdout
    source = decoded_rgb(path, frame, high_bytes=picture["bpc"] == 16)
    if len(got) != len(source):
        faults.append(f"rendered {len(got)} bytes, source {len(source)}")
    elif picture["color"] == "cmyk":
        # Each program converts CMYK its own way; an inverted image is far off.
        mean = sum(abs(a - b) for a, b in zip(got, source)) / len(got)
        if mean > 40:
            faults.append(f"CMYK rendered {mean:.0f} levels away from the source on average")
    else:
        # Alpha blended over white may round either way; everything else is exact.
        allowed = 1 if name.startswith("decoded:") else 0
        worst = max((abs(a - b) for a, b in zip(got, source)), default=0)
        if worst > allowed:
            differing = sum(a != b for a, b in zip(got, source))
            faults.append(f"rendering differs from the source: {differing} samples, by up to {worst}")
    return faults


def judge_img2pdf(folder, jpegs, work):
    faults = []
    mine = os.path.join(work, "jpegs.pdf")
    theirs = os.path.join(work, "img2pdf.pdf")
    result = run(TOOL, mine, str(DPI), "jpegs", *[os.path.join(folder, j) for j in jpegs])
    if result.returncode != 0:
        return [f"JPEG-only PDF: {result.stdout}"]
    run("img2pdf", "--imgsize", f"{DPI}dpix{DPI}dpi", "-o", theirs,
        *[os.path.join(folder, j) for j in jpegs])
    if page_sizes(mine, len(jpegs)) != page_sizes(theirs, len(jpegs)):
        faults.append(f"page sizes {page_sizes(mine, len(jpegs))} beside img2pdf's "
                      f"{page_sizes(theirs, len(jpegs))}")
    ours, reference = os.path.getsize(mine), os.path.getsize(theirs)
    print(f"JPEG pages: {ours} bytes, img2pdf {reference} bytes")
    if ours > reference * 1.01:
        faults.append(f"{ours} bytes, more than img2pdf's {reference} + 1 %")
    return faults


def main():
    missing = [judge for judge in JUDGES if shutil.which(judge) is None]
    if CONVERT is None or missing or not os.path.exists(PYTHON) or \
            run(PYTHON, "-c", "import PIL.ImageCms", check=False).returncode != 0:
        print(f"skipped: judges missing ({' '.join(missing) or 'ImageMagick or Pillow'})")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        files = make_files(folder)
        pdf = os.path.join(folder, "book.pdf")
        result = run(TOOL, pdf, str(DPI), TITLE,
                     *[tool_argument(folder, f) for f, _ in files], check=False)
        if result.returncode != 0:
            print(result.stdout, result.stderr)
            return 1
        lines = result.stdout.splitlines()
        # Each file's pages as the tool reports them, in PDF order.
        stored = []
        for name, expected in files:
            argument = tool_argument(folder, name) + " "
            reported = [line[len(argument):].split(" ", 2) for line in lines
                        if line.startswith(argument)]
            routes = {tuple(r[1:2]) + ((r[2],) if r[1] == "left-out" else ()) for r in reported}
            want = {("stored",)} if expected[0] == "stored" else {expected}
            if routes != want:
                failures.append(f"{name}: {reported}, not {expected}")
            stored += [(name, expected) for r in reported if r[1] == "stored"]

        check = run("qpdf", "--check", pdf, check=False)
        if check.returncode != 0 or "WARNING" in check.stdout + check.stderr:
            failures.append(f"qpdf --check: {check.stdout} {check.stderr}")
        info = run("pdfinfo", pdf).stdout
        if f"Title:           {TITLE}\n" not in info:
            failures.append(f"title: {info}")
        if not re.search(r"Producer: +Tarvex \d", info):
            failures.append(f"producer: {info}")
        sizes = page_sizes(pdf, len(stored))
        if len(sizes) != len(stored):
            failures.append(f"{len(sizes)} pages, not {len(stored)}")
        images = image_list(pdf)
        work = tempfile.mkdtemp(dir=folder)
        frames = {}
        for number, ((name, expected), size) in enumerate(zip(stored, sizes), 1):
            frame = frames.get(name, 0)
            frames[name] = frame + 1
            faults = judge_page(folder, pdf, number, name, frame, expected, size, images, work)
            print(f"page {number} {name}: {'ok' if not faults else '; '.join(faults)}")
            failures += [f"page {number} {name}: {fault}" for fault in faults]
        failures += judge_img2pdf(folder, ["rgb.jpg", "grey.jpg", "cmyk.jpg", "progressive.jpg"],
                                  work)
    for failure in failures:
        print(f"FAULT {failure}")
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
