#!/usr/bin/env python3
"""The player in headless Chromium against demo-capture, in one run: the download (module and
script, gzip'd at level 9, as a server compresses them), the time from the page's start to its
form and from OK to the first frame of the show, the frames per second the page plays at
(paced by the browser's 60 Hz frames), and the pictures per second of the show's first SECONDS
drawn and read back at 640x480 by the page (?from=0&to=...) against demo-capture --no-write over
the same span at the same size. Chromium draws through SwiftShader, demo-capture through Mesa's
llvmpipe; run under xvfb-run (demo-capture needs a display). Best of RUNS runs each."""

import argparse
import gzip
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from devtools import Browser  # noqa: E402
from web_test import Server  # noqa: E402


def page_run(url, seconds):
    browser = Browser()
    try:
        browser.open(url + "?windowed")
        browser.wait_for("document.body.dataset.state === 'dialog' && "
                         "document.getElementById('mode').options.length", timeout=120)
        form = browser.evaluate("performance.now()")
        browser.evaluate("document.getElementById('mode').selectedIndex = 0")
        clicked = browser.evaluate("performance.now()")
        browser.evaluate("document.getElementById('ok').click()", gesture=True)
        browser.wait_for("Module.demoFrames > 0", timeout=120)
        first = browser.evaluate("Module.demoFirstFrame")
        frames0, wall0 = browser.evaluate("[Module.demoFrames, performance.now()]")
        time.sleep(seconds)
        frames1, wall1 = browser.evaluate("[Module.demoFrames, performance.now()]")
        return form, first - clicked, (frames1 - frames0) * 1000 / (wall1 - wall0)
    finally:
        browser.close()


def page_span(url, seconds):
    browser = Browser()
    try:
        browser.open(f"{url}?from=0&to={int(seconds * 1000) - 20}&size=640x480")
        return browser.wait_for("Module.demoFrameRate", timeout=600)
    finally:
        browser.close()


def capture_fps(tool, show, seconds):
    """Frames per second of wall time of demo-capture --no-write over the show's first part."""
    frames = int(seconds * 50)
    start = time.monotonic()
    subprocess.run([tool, "--dir", show, "--size", "640x480", "--fps", "50", "--from", "0",
                    "--to", str(frames * 20 - 20), "--no-write"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return frames / (time.monotonic() - start)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    parser.add_argument("--page", default=os.path.join(root, "build-web"))
    parser.add_argument("--capture", default=os.path.join(root, "build", "demo-capture"))
    parser.add_argument("--show", default=os.path.join(root, "build", "show"))
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    sizes = {}
    for name in ("demo-player.wasm", "demo-player.js", "index.html"):
        with open(os.path.join(args.page, name), "rb") as f:
            data = f.read()
        sizes[name] = (len(data), len(gzip.compress(data, 9)))
    server = Server(args.page)
    page, span, native = [], [], []
    try:
        for _ in range(args.runs):
            page.append(page_run(server.url, args.seconds))
            span.append(page_span(server.url, args.seconds))
            native.append(capture_fps(args.capture, args.show, args.seconds))
    finally:
        server.close()
    form = min(p[0] for p in page)
    first = min(p[1] for p in page)
    fps = max(p[2] for p in page)
    capture = max(native)
    print("| | |\n|---|---|")
    for name, (raw, packed) in sizes.items():
        print(f"| `{name}` | {raw / 1024:.0f} KB, {packed / 1024:.0f} KB gzip'd |")
    total = sum(packed for name, (_, packed) in sizes.items() if name != "index.html")
    print(f"| module and script, gzip'd | {total / 1024:.0f} KB |")
    print(f"| page start to the form (the show's files fetched, the module started) | "
          f"{form:.0f} ms |")
    print(f"| OK to the first frame of the show (loaded a frame at a time, its bar shown) | {first:.0f} ms |")
    print(f"| frames per second the page plays at, 640x480 (the browser paces 60) | {fps:.1f} |")
    print(f"| pictures per second drawn and read back by the page, 640x480 | {max(span):.1f} |")
    print(f"| pictures per second of `demo-capture --no-write`, 640x480 | {capture:.1f} |")
    print(f"| **page / demo-capture** | **{max(span) / capture:.2f}** |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
