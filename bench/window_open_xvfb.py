#!/usr/bin/env python3
"""Opening a layout in the real window, timed from outside as a user sees it.

Starts one X server (Xvfb), then for each round starts `ravelstow LAYOUT.asxml` with the
settings of a window left on the "Archive structure" page, and watches the window through
its own X connection: the time from the start of the process to the caption naming the
file, and to the window's picture equal to its settled picture (the tree page drawn with
the layout). The settled picture is taken once, first, from a run left alone until nothing
on it changes for SETTLE seconds. The window is prepared once by a first run without a file:
Ctrl+PgDown to the tree page and Ctrl+Q, which leaves the page and the size in the settings.

Needs Xvfb, libX11 and libXtst (the keys of the first run); prints what is missing and
exits 3 when one is absent. Prints one line per round and a summary of minimum / median.

  window_open_xvfb.py RAVELSTOW LAYOUT.asxml [--rounds N] [--settle S] [--config DIR]
"""
import argparse
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MISSING = 3


def load_x():
    names = {"X11": ctypes.util.find_library("X11"), "Xtst": ctypes.util.find_library("Xtst")}
    lost = [name for name, path in names.items() if not path]
    if lost or not shutil.which("Xvfb"):
        need = ["Xvfb"] if not shutil.which("Xvfb") else []
        need += ["lib" + name for name in lost]
        print("skipped: the outside window benchmark needs " + ", ".join(need) +
              " (Debian: xvfb libx11-6 libxtst6)", file=sys.stderr)
        sys.exit(MISSING)
    x11 = ctypes.CDLL(names["X11"])
    xtst = ctypes.CDLL(names["Xtst"])
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
        [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
    x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    return x11, xtst


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


# A window that goes away between the listing and the look is not an error here.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


class Screen:
    def __init__(self, x11, xtst, display):
        self.x11, self.xtst = x11, xtst
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        x11.XSetErrorHandler(ctypes.cast(ERROR_HANDLER, ctypes.c_void_p))
        self.root = x11.XDefaultRootWindow(self.dpy)

    def windows(self):
        """The top-level windows with their names (children of the root: there is no window manager)."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x11.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return []
        found = []
        for i in range(count.value):
            name = ctypes.c_char_p()
            if self.x11.XFetchName(self.dpy, children[i], ctypes.byref(name)) and name.value is not None:
                found.append((children[i], name.value.decode("utf-8", "replace")))
                self.x11.XFree(name)
        if children:
            self.x11.XFree(children)
        return found

    def find(self, part):
        # Qt also makes small helper windows with the program's name.
        for window, name in self.windows():
            size = self.size(window) if part in name else None
            if size and size[0] >= 100 and size[1] >= 100:
                return window
        return None

    def size(self, window):
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, b, d = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.x11.XGetGeometry(self.dpy, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(w), ctypes.byref(h), ctypes.byref(b), ctypes.byref(d)):
            return None
        return w.value, h.value

    def picture(self, window):
        """The window's pixels as bytes, or None while it cannot be read (not yet mapped)."""
        size = self.size(window)
        if not size or size[0] < 2:
            return None
        image = self.x11.XGetImage(self.dpy, window, 0, 0, size[0], size[1], 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
        self.x11.XDestroyImage(image)
        return size, data

    def keys(self, window, *combos):
        size = self.size(window) or (100, 100)
        self.x11.XWarpPointer(self.dpy, 0, window, 0, 0, 0, 0, size[0] // 2, size[1] // 2)
        # Without a window manager nothing gives the window the focus: Qt reads keys only then.
        self.x11.XSetInputFocus(self.dpy, window, 2, 0)  # RevertToParent, CurrentTime
        self.x11.XSync(self.dpy, 0)
        time.sleep(0.3)
        for combo in combos:
            codes = [self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(k.encode()))
                     for k in combo.split("+")]
            for code in codes:
                self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
            for code in reversed(codes):
                self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
            self.x11.XSync(self.dpy, 0)
            time.sleep(0.15)


def wait_for(what, timeout, step=0.002):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = what()
        if value:
            return value
        time.sleep(step)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ravelstow")
    parser.add_argument("layout")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--settle", type=float, default=2.0, help="seconds without change for the settled picture")
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--picture", help="PPM file for the settled picture, to look at")
    parser.add_argument("--log", help="file for the window's standard error (every round, appended)")
    args = parser.parse_args()
    x11, xtst = load_x()

    work = tempfile.mkdtemp(prefix="ravelstow-xvfb-")
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                              pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        display = ":" + pipe.readline().strip()
    env = dict(os.environ, DISPLAY=display, RAVELSTOW_CONFIG_DIR=os.path.join(work, "config"))
    env.pop("QT_QPA_PLATFORM", None)
    log = open(args.log, "a") if args.log else subprocess.DEVNULL
    title = os.path.basename(args.layout)
    try:
        screen = Screen(x11, xtst, display)
        # Prepared once: the window without a file, taken to the tree page and closed.
        first = subprocess.Popen([args.ravelstow], env=env, stdout=subprocess.DEVNULL, stderr=log)
        window = wait_for(lambda: screen.find("Ravelstow"), args.timeout)
        if not window or not wait_for(lambda: screen.picture(window), args.timeout):
            raise RuntimeError("the window did not show")
        time.sleep(0.5)
        screen.keys(window, *(["Control_L+Next"] * 9), "Control_L+q")
        if first.wait(timeout=args.timeout) != 0:
            raise RuntimeError("the first window ended with %d" % first.returncode)

        def run(settled):
            start = time.monotonic()
            process = subprocess.Popen([args.ravelstow, args.layout], env=env, stdout=subprocess.DEVNULL, stderr=log)
            window = wait_for(lambda: screen.find(title), args.timeout, 0.001)
            caption = time.monotonic() - start
            if window is None:
                raise RuntimeError("no caption with %s (exit %s)" % (title, process.poll()))
            drawn, last, last_change = None, None, time.monotonic()
            while time.monotonic() - start < args.timeout:
                picture = screen.picture(window)
                now = time.monotonic()
                if settled is not None and picture == settled:
                    drawn = now - start
                    break
                if picture != last:
                    last, last_change = picture, now
                elif settled is None and now - last_change >= args.settle:
                    break
                if process.poll() is not None:
                    raise RuntimeError("the window ended with %d" % process.returncode)
            process.terminate()
            process.wait(timeout=args.timeout)
            return caption, drawn, last

        _, _, settled = run(None)
        if settled is None:
            raise RuntimeError("the window never showed a picture")
        if args.picture:
            (width, height), data = settled
            stride = len(data) // height
            with open(args.picture, "wb") as out:
                out.write(b"P6 %d %d 255\n" % (width, height))
                for row in range(height):  # 32-bit pixels, blue green red unused
                    line = data[row * stride:row * stride + width * 4]
                    out.write(bytes(b for i in range(0, len(line), 4) for b in (line[i + 2], line[i + 1], line[i])))
        captions, draws, trees = [], [], []
        for round_ in range(args.rounds):
            start = time.monotonic()
            subprocess.run([args.ravelstow, "tree", args.layout], env=env, stdout=subprocess.DEVNULL,
                           stderr=log, check=True)
            trees.append(time.monotonic() - start)
            caption, drawn, _ = run(settled)
            if drawn is None:
                raise RuntimeError("round %d: the settled picture did not come back" % (round_ + 1))
            captions.append(caption)
            draws.append(drawn)
            print("round %d: ravelstow tree %.3f s, window caption %.3f s, tree page drawn %.3f s (%.2f x tree)" %
                  (round_ + 1, trees[-1], caption, drawn, drawn / trees[-1]), flush=True)
        ratios = [d / t for d, t in zip(draws, trees)]
        print("%-34s %8s %8s" % ("", "min", "median"))
        for label, values, form in (("ravelstow tree", trees, "%8.3f"), ("window: caption with the file", captions, "%8.3f"),
                                    ("window: tree page drawn", draws, "%8.3f"),
                                    ("ratio drawn / tree, pair by pair", ratios, "%8.2f")):
            print(("%-34s " + form + " " + form) % (label, min(values), statistics.median(values)))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
