#!/usr/bin/env python3
"""The player in headless Chromium: build-web/ served on 127.0.0.1, the pictures of ?at=MS at
the golden-frame times compared with demo-capture's, the "Choose Mode" form played through OK
and Esc, and a damaged archive's failure text in the page. Prints, per time, the share of
pixels that differ and by how much; fails when a picture is missing or less than the floor of
its pixels are within 4/255, or when the form or the failure row does not behave."""

import argparse
import base64
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser, chromium_command  # noqa: E402
from png import read_png  # noqa: E402

GOLDEN_TIMES = [0, 9000, 20000, 33000, 39000, 45000, 60000]


class Server:
    """A static server of one folder on a free port of 127.0.0.1."""

    def __init__(self, folder):
        handler = functools.partial(Quiet, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def compare(native, web):
    """(share of pixels differing at all, share within 4/255 on every channel, largest
    difference) of two pictures of the same size."""
    width, height, a = native
    web_width, web_height, b = web
    if (width, height) != (web_width, web_height):
        raise AssertionError(f"the page's picture is {web_width}x{web_height}, "
                             f"not {width}x{height}")
    differing = within = largest = 0
    for row_a, row_b in zip(a, b):
        for x in range(0, len(row_a), 3):
            d = max(abs(row_a[x] - row_b[x]), abs(row_a[x + 1] - row_b[x + 1]),
                    abs(row_a[x + 2] - row_b[x + 2]))
            differing += d > 0
            within += d <= 4
            largest = max(largest, d)
    total = width * height
    return differing / total, within / total, largest


def console_lines(browser):
    """What the page has printed since the last call (the player's standard error included)."""
    lines = [" ".join(str(a.get("value", "")) for a in event["params"]["args"])
             for event in browser.events if event.get("method") == "Runtime.consoleAPICalled"]
    browser.events.clear()
    return lines


def page_picture(browser, url):
    browser.open(url)
    value = browser.wait_for("Module.demoPicture || (Module.demoFailure && '!' + "
                             "Module.demoFailure)", timeout=120)
    if value.startswith("!"):
        raise AssertionError(f"{url}: the page failed: {value[1:]}")
    # The browser's CRC-32 is its own (a table, not libdeflate): every entry must check.
    complaints = [line for line in console_lines(browser) if "demo.dat" in line]
    if complaints:
        raise AssertionError(f"{url}: the player complained: {complaints}")
    return read_png(base64.b64decode(value))


def capture(tool, show, size, times, out):
    command = [tool, "--dir", show, "--size", size, "--out", out]
    for t in times:
        command += ["--at", str(t)]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=600)


def test_pictures(browser, server, args, scratch):
    native_folder = os.path.join(scratch, "native")
    capture(args.capture, args.show, args.size, GOLDEN_TIMES, native_folder)
    failures = []
    print(f"{'time':>8} {'differ':>8} {'<=4/255':>8} {'largest':>8}")
    for t in GOLDEN_TIMES:
        with open(os.path.join(native_folder, f"frame_{t:07d}.png"), "rb") as f:
            native = read_png(f.read())
        web = page_picture(browser, f"{server.url}?at={t}&size={args.size}")
        differing, within, largest = compare(native, web)
        print(f"{t:8d} {differing:8.2%} {within:8.2%} {largest:8d}")
        if within < args.floor:
            failures.append(f"at {t} ms only {within:.2%} of the pixels are within 4/255")
    return failures


def press(browser, key, code, number):
    for kind in ("keyDown", "keyUp"):
        browser.send("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                "windowsVirtualKeyCode": number})


def paused_within(browser, seconds):
    """Whether, within the time given, frames are drawn while the show's time stands."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        before = browser.evaluate("[Module.demoFrames, Module.demoShowTime]")
        time.sleep(0.5)
        after = browser.evaluate("[Module.demoFrames, Module.demoShowTime]")
        if after[0] > before[0] and after[1] == before[1]:
            return True
    return False


def open_form(browser, server):
    """The page's "Choose Mode" form, once filled: the number of modes it lists."""
    browser.open(server.url)
    return browser.wait_for("document.body.dataset.state === 'dialog' && "
                            "document.getElementById('mode').options.length")


def test_dialog(browser, server):
    """The form lists the modes, OK plays the show, Space pauses and resumes it, Esc ends it in
    the page's end state, and the next visit preselects the mode chosen (kept in local
    storage)."""
    count = open_form(browser, server)
    adapter = browser.evaluate("document.getElementById('adapter').value")
    if not adapter:
        return ["the form lists no adapter"]
    chosen = count - 1
    browser.evaluate(f"document.getElementById('mode').selectedIndex = {chosen}")
    browser.evaluate("document.getElementById('ok').click()", gesture=True)
    browser.wait_for("Module.demoFrames > 30", timeout=120)
    if browser.evaluate("document.body.dataset.state") != "playing":
        return ["the page does not play after OK"]
    # Space pauses: the show's time stands while frames go on, and moves again after Space.
    press(browser, " ", "Space", 32)
    if not paused_within(browser, 20):
        return ["Space does not pause the show"]
    paused = browser.evaluate("Module.demoShowTime")
    press(browser, " ", "Space", 32)
    browser.wait_for(f"Module.demoShowTime > {paused}")
    press(browser, "Escape", "Escape", 27)
    browser.wait_for("Module.demoEnded && document.body.dataset.state === 'ended'")
    open_form(browser, server)
    selected = browser.evaluate("document.getElementById('mode').selectedIndex")
    if selected != chosen:
        return [f"the next visit selects mode {selected}, not the {chosen} chosen before"]
    print(f"dialog: {count} modes on {adapter}; OK played the show, Space paused and resumed "
          "it, Esc ended it; the next visit selects the mode chosen")
    return []


def test_damaged(browser, args, scratch):
    """A damaged demo.dat (cut short): the page shows the text the desktop player gives for it."""
    folder = os.path.join(scratch, "damaged")
    os.makedirs(folder)
    for name in os.listdir(args.page):
        if name.endswith((".html", ".js", ".wasm", ".json", ".ogg")):
            os.symlink(os.path.abspath(os.path.join(args.page, name)), os.path.join(folder, name))
    # Cut short in the middle of its files.
    with open(os.path.join(args.show, "demo.dat"), "rb") as f:
        data = f.read()
    with open(os.path.join(folder, "demo.dat"), "wb") as f:
        f.write(data[:len(data) // 10])
    native = subprocess.run([args.capture, "--dir", folder, "--size", args.size, "--at", "0",
                             "--out", os.path.join(scratch, "damaged-out")],
                            capture_output=True, text=True, timeout=300)
    expected = next((line.split(": ", 1)[1] for line in native.stderr.splitlines()
                     if line.startswith("Error loading script: ")), None)
    if expected is None:
        return [f"demo-capture did not fail on the damaged archive: {native.stderr!r}"]
    server = Server(folder)
    try:
        # Played as a user would: the form, OK, then the load fails a few frames in.
        open_form(browser, server)
        browser.evaluate("document.getElementById('ok').click()", gesture=True)
        shown = browser.wait_for("Module.demoFailure && document.body.dataset.state === "
                                 "'failed' && document.getElementById('message').textContent")
    finally:
        server.close()
    print(f"damaged archive: the page says {shown!r}, the desktop {expected!r}")
    return [] if shown == expected else [f"the page says {shown!r}, not {expected!r}"]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--page", required=True, help="the built page (build-web)")
    parser.add_argument("--capture", required=True, help="demo-capture of the desktop build")
    parser.add_argument("--show", required=True, help="the built show (build/show)")
    parser.add_argument("--size", default="320x180")
    # Below the goal of 99 %: text, mip levels and wireframe differ by design (docs/web.md); the
    # floor catches a picture that has lost what it draws.
    parser.add_argument("--floor", type=float, default=0.85,
                        help="least share of pixels within 4/255 (default 0.85)")
    args = parser.parse_args()
    if chromium_command() is None:
        print("chromium is not installed (scripts/packages.txt names it)", file=sys.stderr)
        return 1
    if not os.path.exists(os.path.join(args.page, "demo-player.wasm")):
        print(f"{args.page} holds no built page: run ./web.sh", file=sys.stderr)
        return 1
    scratch = tempfile.mkdtemp(prefix="web-test-")
    server = Server(args.page)
    browser = Browser()
    try:
        failures = test_pictures(browser, server, args, scratch)
        failures += test_dialog(browser, server)
        failures += test_damaged(browser, args, scratch)
    finally:
        browser.close()
        server.close()
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
