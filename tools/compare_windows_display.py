#!/usr/bin/env python3
"""Runs zyp-display of Linux and zyp-display.exe of Windows (under Wine) on the
same DICOM files and requires the same result from both: exit status, output
line and messages (file names aside), and for a picture the same pixels in a
PNG file of about the same size.

  compare_windows_display.py --linux PROGRAM LIBRARY --wine LOADER --exe EXE --dll DLL
      --folder FOLDER WINDOWS_FOLDER --results RESULTS [--cases CASES] [--files FILES]...

CASES is the folder the display tests kept their files in (ZYP_DISPLAY_KEEP_DICOM):
every NAME.run there is one run, on NAME.dcm with the options it lists; every
other DICOM file there, and every *.dcm of each FILES folder, is run with the
default options, and when it has several frames also on its last frame and on
one past it. EXE and DLL are Windows paths; FOLDER is where the inputs are
copied for Windows to read, WINDOWS_FOLDER its Windows name: names that leave
the ANSI code page, so every run also proves wide file names, in and out.
Prints a line per difference and a summary; exit status 1 on any difference.
"""
import argparse
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_png_pixels  # noqa: E402

# Each copy's own name also leaves the ANSI code page.
COPY_NAME = "%03d кадр 画像.dcm"
OUTPUT_NAME = "%03d вывод 出力.png"
FRAMES = re.compile(r", frame 1 of (\d+)")


def run(command, timeout=300):
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return 124, "", "timed out"
    # The Windows C runtime writes CRLF line ends.
    text = lambda b: b.decode("utf-8", "replace").replace("\r\n", "\n")
    return done.returncode, text(done.stdout), text(done.stderr)


def picture(path):
    try:
        return compare_png_pixels.decode(path)
    except (OSError, compare_png_pixels.BadPng, zlib.error) as error:
        return "unreadable: %s" % error


class Comparison:
    def __init__(self, options):
        self.o = options
        self.differences = []
        self.compared = 0
        self.pictures = 0
        self.refusals = 0
        self.identical = 0  # pictures whose PNG files are the same bytes

    def outcome(self, command, input_name, output_path, output_name):
        if os.path.exists(output_path):
            os.remove(output_path)
        status, out, err = run(command)
        # File names differ by platform; the rest of each line must not.
        out = out.replace(input_name, "{input}").replace(output_name, "{output}")
        err = err.replace(input_name, "{input}").replace(output_name, "{output}")
        image = picture(output_path) if os.path.exists(output_path) else None
        return status, out, err, image

    def compare(self, index, label, source, arguments):
        o = self.o
        linux_out = os.path.join(o.results, "linux-%03d.png" % index)
        windows_name = OUTPUT_NAME % index
        windows_out = os.path.join(o.folder, windows_name)
        linux = self.outcome([o.linux[0], "--library", o.linux[1], "-o", linux_out, source] + arguments,
                             source, linux_out, linux_out)
        copy = o.windows_folder + "\\" + (COPY_NAME % self.copies[source])
        windows_path = o.windows_folder + "\\" + windows_name
        windows = self.outcome([o.wine, o.exe, "--library", o.dll, "-o", windows_path, copy] + arguments,
                               copy, windows_out, windows_path)
        what = "%s %s" % (label, " ".join(arguments))
        problems = []
        same_bytes = False
        for part, name in ((0, "exit status"), (1, "output line"), (2, "messages")):
            if linux[part] != windows[part]:
                problems.append("%s: Linux %r, Windows %r" % (name, linux[part], windows[part]))
        if linux[3] != windows[3]:
            problems.append("pictures differ" if linux[3] and windows[3] else
                            "a picture on one side only (Linux %s, Windows %s)" %
                            ("yes" if linux[3] else "no", "yes" if windows[3] else "no"))
        elif linux[3]:
            # Compressed alike: the same libpng and zlib on both sides.
            sizes = os.path.getsize(linux_out), os.path.getsize(windows_out)
            if abs(sizes[0] - sizes[1]) > sizes[0] // 10:
                problems.append("PNG files of %d bytes on Linux, %d on Windows" % sizes)
            with open(linux_out, "rb") as a, open(windows_out, "rb") as b:
                same_bytes = a.read() == b.read()
        return label, source, arguments, what, linux, problems, same_bytes

    def plan(self):
        runs = []  # (label, source, arguments)
        seen = set()
        plain = []
        if self.o.cases:
            names = sorted(os.listdir(self.o.cases))
            for name in names:
                path = os.path.join(self.o.cases, name)
                if name.endswith(".run"):
                    with open(path, encoding="utf-8") as f:
                        arguments = [line for line in f.read().split("\n") if line]
                    runs.append((name[:-4], path[:-4] + ".dcm", arguments))
                elif name.endswith(".dcm"):
                    plain.append((name[:-4], path))
        for folder in self.o.files:
            for name in sorted(os.listdir(folder)):
                path = os.path.join(folder, name)
                if name.endswith(".dcm") and os.path.isfile(path):
                    plain.append((name, path))
        for label, path in plain:
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).digest()
            if digest not in seen:
                seen.add(digest)
                runs.append((label, path, []))
        return runs

    def main(self):
        o = self.o
        os.makedirs(o.results, exist_ok=True)
        os.makedirs(o.folder, exist_ok=True)
        runs = self.plan()
        self.copies = {}
        for _, source, _ in runs:
            if source not in self.copies:
                self.copies[source] = len(self.copies)
                shutil.copyfile(source, os.path.join(o.folder, COPY_NAME % self.copies[source]))
        jobs = min(8, os.cpu_count() or 2)
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            pending = [pool.submit(self.compare, i, *r) for i, r in enumerate(runs)]
            index = len(runs)
            while pending:
                done, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in done:
                    pending.remove(future)
                    # Counted here, in one thread.
                    label, source, arguments, what, linux, problems, same_bytes = future.result()
                    self.count(linux)
                    self.identical += same_bytes
                    for problem in problems:
                        self.differences.append("%s: %s" % (what, problem))
                    frames = FRAMES.search(linux[1])
                    if not arguments and frames:
                        # The last frame, and one that is not there.
                        for frame in (frames.group(1), str(int(frames.group(1)) + 1)):
                            pending.append(pool.submit(self.compare, index, label, source, ["--frame", frame]))
                            index += 1
        for line in self.differences:
            print("differs: " + line)
        print("%d runs compared (%d pictures, %d of them the same PNG bytes; %d refusals): %s" %
              (self.compared, self.pictures, self.identical, self.refusals,
               "%d differences" % len(self.differences) if self.differences else "all the same"))
        return 1 if self.differences else 0

    def count(self, linux):
        self.compared += 1
        if linux[0] == 0:
            self.pictures += 1
        else:
            self.refusals += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linux", nargs=2, required=True, metavar=("PROGRAM", "LIBRARY"))
    parser.add_argument("--wine", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--dll", required=True)
    parser.add_argument("--folder", nargs=2, required=True, metavar=("FOLDER", "WINDOWS_FOLDER"))
    parser.add_argument("--results", required=True)
    parser.add_argument("--cases")
    parser.add_argument("--files", action="append", default=[])
    options = parser.parse_args()
    options.folder, options.windows_folder = options.folder
    return Comparison(options).main()


if __name__ == "__main__":
    sys.exit(main())
