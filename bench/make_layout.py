#!/usr/bin/env python3
"""Makes a model layout of about SIZE megabytes for the create benchmark.

The layout has the default skeleton's files (readme.txt, modelgeoref.txt, bin, georef,
webrelease) and a few models under "model" and "output" with several hundred files each:
text arrays written like a flow model's input (columns of formatted numbers) and binary
outputs (arrays of 32-bit floats). Files are built from a pool of distinct blocks of
256 KiB, larger than the deflate window, so they compress like real arrays of numbers.
It writes the sources below OUT/sources and the structure file OUT/layout.asxml.

--shape picks the models' files: "mixed" (the default: a few large arrays, many small and
middle-sized files, SIZE megabytes in all), "small" (--small-files files of equal size, SIZE
megabytes in all: 20 000 files of 25.6 MiB is "--shape small --size-mb 26"), or "huge" (one
file of SIZE megabytes).
"""
import argparse
import math
import os
import random
import struct
from xml.sax.saxutils import escape, quoteattr

BLOCK = 256 * 1024


def text_block(rng):
    lines = []
    size = 0
    base = rng.uniform(10.0, 500.0)
    while size < BLOCK:
        row = " ".join("%12.5E" % (base + rng.gauss(0.0, 25.0)) for _ in range(10))
        lines.append(" " + row)
        size += len(row) + 3
        base += rng.uniform(-0.5, 0.5)
    return ("\r\n".join(lines) + "\r\n").encode("ascii")[:BLOCK]


def binary_block(rng):
    count = BLOCK // 4
    phase = rng.uniform(0, 6.3)
    values = [100.0 + 20.0 * math.sin(phase + i / 500.0) + rng.gauss(0.0, 0.05) for i in range(count)]
    return struct.pack("<%df" % count, *values)


def write_file(path, pool, size, rng):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        if size < BLOCK:
            f.write(rng.choice(pool)[:size])
            return
        written = 0
        while written < size:
            chunk = rng.choice(pool)[: size - written]
            f.write(chunk)
            written += len(chunk)


def node(kind, text, description="", model_dir="", model_name="", children=(), indent=1):
    pad = "  " * indent
    attrs = ' File_Source="Manual"'
    if model_name:
        attrs += " Model_Name=" + quoteattr(model_name)
    attrs += " Description=" + quoteattr(description)
    attrs += " ModelDirectory=" + quoteattr(model_dir)
    inner = "".join(children)
    if inner:
        return "%s<%s%s>%s\r\n%s%s</%s>\r\n" % (pad, kind, attrs, escape(text), inner, pad, kind)
    return "%s<%s%s>%s</%s>\r\n" % (pad, kind, attrs, escape(text), kind)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--size-mb", type=int, default=1024)
    parser.add_argument("--models", type=int, default=4)
    parser.add_argument("--files", type=int, default=300, help="files per model")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--shape", choices=("mixed", "small", "huge"), default="mixed")
    parser.add_argument("--small-files", type=int, default=20000, help="files in all for --shape small")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    text_pool = [text_block(rng) for _ in range(24)]
    bin_pool = [binary_block(rng) for _ in range(12)]
    src = os.path.join(os.path.abspath(args.out), "sources")
    rel = lambda p: os.path.relpath(p, os.path.abspath(args.out)).replace(os.sep, "/")

    def plain(path, content):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)

    readme = os.path.join(src, "readme.txt")
    plain(readme, b"Benchmark archive\r\n\r\nGenerated model files.\r\n")
    georef_txt = os.path.join(src, "modelgeoref.txt")
    plain(georef_txt, b"upper_left  0 0\r\nupper_right 1 0\r\nlower_right 1 1\r\nlower_left  0 1\r\n")
    bins = [os.path.join(src, "bin", n) for n in ("solver.exe", "particles.exe")]
    # The other shapes keep the skeleton small, so that the models' files are what is timed.
    skeleton_kb = 3 * 1024 if args.shape == "mixed" else 64
    for b in bins:
        write_file(b, bin_pool, skeleton_kb * 1024, rng)
    georefs = [os.path.join(src, "georef", "outline" + e) for e in (".shp", ".shx", ".dbf")]
    for g in georefs:
        write_file(g, text_pool, 200 * 1024, rng)
    web = [os.path.join(src, "webrelease", "thumbnail.png"), os.path.join(src, "webrelease", "metadata.xml")]
    write_file(web[0], bin_pool, 50 * 1024, rng)
    plain(web[1], b'<?xml version="1.0" encoding="UTF-8"?>\r\n<metadata>\r\n</metadata>\r\n')

    # Model files: a few large arrays, many small and middle-sized ones.
    per_model = args.size_mb * 1024 * 1024 // args.models
    model_xml = {"model": [], "output": []}
    for m in range(args.models):
        category = "model" if m < (args.models + 1) // 2 else "output"
        name = "Model_%d" % (m + 1)
        folder = os.path.join(src, category, name) + os.sep
        if args.shape == "small":
            weights = [1.0] * (args.small_files // args.models)
        elif args.shape == "huge":
            weights = [1.0] if m == 0 else []
        else:
            weights = [rng.paretovariate(1.2) for _ in range(args.files)]
        if not weights:
            continue
        scale = (per_model if args.shape != "huge" else args.size_mb * 1024 * 1024) / sum(weights)
        files = []
        for i, w in enumerate(weights):
            binary = category == "output" and i % 3 != 0
            ext = (".hds", ".cbc", ".ucn")[i % 3] if binary else (".ref", ".dis", ".arr", ".wel")[i % 4]
            sub = "arrays" if i % 5 == 0 else ""
            if args.shape == "small":
                sub = "layer_%02d" % (i // 500)
            path = os.path.join(folder, sub, "%s_%03d%s" % (name.lower(), i, ext))
            write_file(path, bin_pool if binary else text_pool, max(64, int(w * scale)), rng)
            files.append(node("Model_FileName", rel(path), "Flow model file %d" % i, rel(folder), indent=3))
        model_xml[category].append(
            node("Model", name, "Benchmark model %d" % (m + 1), rel(folder), name, files, indent=2))

    def category(kind, name, paths, children=None):
        kids = children if children is not None else [node("Model_FileName", rel(p), "File " + os.path.basename(p), indent=2) for p in paths]
        return node(kind, name, "", "", "", kids)

    xml = ['\ufeff<?xml version="1.0" encoding="utf-8"?>\r\n<Archive_Structure>\r\n  <ArchiveLists/>\r\n']
    xml.append(category("Archive_Root", "readme.txt", [readme]))
    xml.append(category("Archive_Root", "modelgeoref.txt", [georef_txt]))
    xml.append(category("Compressed_Category", "bin", bins))
    xml.append(category("Compressed_Category", "georef", georefs))
    xml.append(category("Category", "model", [], model_xml["model"]))
    xml.append(category("Category", "output", [], model_xml["output"]))
    xml.append(category("Uncompressed_Category", "webrelease", web))
    xml.append("  <Append_Descriptions>True</Append_Descriptions>\r\n")
    xml.append("  <Append_Metadata_Descriptions>False</Append_Metadata_Descriptions>\r\n")
    xml.append("</Archive_Structure>\r\n")
    with open(os.path.join(args.out, "layout.asxml"), "w", encoding="utf-8", newline="") as f:
        f.write("".join(xml))


if __name__ == "__main__":
    main()
