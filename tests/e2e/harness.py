# SPDX-License-Identifier: MIT
"""Drives the real mapeditor full-screen under a private Xvfb with xdotool.

Each test gets its own X server (the server picks a free display) and its own
working folder holding a copy of the generated artwork.

Every step waits on something the editor shows, never on time alone, so that
the tests hold on a loaded machine: keys are queued in order and never lost,
but a prompt takes whatever is queued when it ends, and the editor reads the
mouse button's state, not click events, so a click is held until its effect
shows, and its release is seen only when the editor handles a later event.
Waits give up after TIMEOUT seconds, long enough for a starved editor.
"""
import contextlib
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from steps import Failure, check, run_tests  # noqa: E402

WIDTH, HEIGHT = 800, 600
# Where the editor's prompt fields start (x 0): their lines in the panel.
FIELD_LINES = {1: 500, 2: 516, 3: 548}
TIMEOUT = 60


class _XClientMessage(ctypes.Structure):
    # Xlib's XClientMessageEvent, padded to the size of an XEvent.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


class _XImage(ctypes.Structure):
    # The head of Xlib's XImage, up to the colour masks.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class ScreenReader:
    """Reads the whole screen of one X display through Xlib's XGetImage: a
    few milliseconds where ImageMagick's import takes half a second, which
    on a loaded machine makes every wait slow."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                        ctypes.POINTER(_XClientMessage)]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise Failure(f"cannot open the display {display}")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def rgb(self):
        """The screen as WIDTH x HEIGHT x 3 bytes, row by row."""
        all_planes, z_pixmap = ctypes.c_ulong(-1).value, 2
        image = self.x11.XGetImage(self.display, self.root, 0, 0, WIDTH, HEIGHT, all_planes, z_pixmap)
        check(bool(image), "XGetImage failed")
        try:
            head = image.contents
            check((head.bits_per_pixel, head.byte_order, head.red_mask, head.blue_mask) == (32, 0, 0xFF0000, 0xFF)
                  and head.bytes_per_line == WIDTH * 4, "the screen is not 32-bit BGRX")
            pixels = ctypes.string_at(head.data, WIDTH * HEIGHT * 4)
        finally:
            self.x11.XDestroyImage(image)
        rgb = bytearray(WIDTH * HEIGHT * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
        return bytes(rgb)

    def ask_to_close(self, window):
        """What a window manager sends when the window's close button is
        clicked: WM_DELETE_WINDOW in a WM_PROTOCOLS message."""
        event = _XClientMessage()
        event.type = 33  # ClientMessage
        event.window = window
        event.message_type = self.x11.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = self.x11.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        check(self.x11.XSendEvent(self.display, window, 0, 0, ctypes.byref(event)) != 0, "XSendEvent failed")
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


class XServer:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="mapeditor-x-")
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(self.dir, "xvfb.log"), "w")
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=self.log, stderr=self.log)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display, SDL_VIDEODRIVER="x11")
        self.screen = ScreenReader(self.display)

    def run(self, *args, check_status=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, timeout=TIMEOUT)
        if check_status and result.returncode != 0:
            raise Failure(f"{args} failed: {result.stderr.decode()}")
        return result.stdout.decode()

    def stop(self):
        self.screen.close()
        self.process.terminate()
        self.process.wait(timeout=10)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Screenshot:
    def __init__(self, data):
        self.data = data

    def pixel(self, x, y):
        i = (y * WIDTH + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, x0, y0, x1, y1):
        """Raw bytes of the rectangle [x0, x1) x [y0, y1)."""
        return b"".join(self.data[(y * WIDTH + x0) * 3:(y * WIDTH + x1) * 3] for y in range(y0, y1))

    def lit(self, x0, y0, x1, y1):
        return any(self.region(x0, y0, x1, y1))


_pictures = {}


def picture_pixels(path):
    """A PNG's pixels as a screenshot holds them (WIDTH x HEIGHT x 3 bytes)."""
    if path not in _pictures:
        _pictures[path] = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                                         check=True).stdout
    return _pictures[path]


class Editor:
    """The editor running in a fresh working folder, or in `work`, the folder
    of an earlier run, to start again where that one ended. `intro` names the
    intro picture it shows, when not the one in `assets`."""

    def __init__(self, x, editor, assets, env_extra=None, prepare=None, work=None, intro=None):
        self.x = x
        self.intro = intro or os.path.join(assets, "intro.png")
        self.work = work or tempfile.mkdtemp(prefix="mapeditor-work-")
        if not work:
            shutil.copytree(assets, self.work, dirs_exist_ok=True)
        if prepare:
            prepare(self.work)
        # Copies of unsaved work go to a state folder of the test's own.
        self.state = tempfile.mkdtemp(prefix="mapeditor-state-")
        env = dict(x.env, XDG_STATE_HOME=self.state)
        env.update(env_extra or {})
        self.output = open(os.path.join(self.work, "stdout.log"), "w+")
        self.process = subprocess.Popen([editor], cwd=self.work, env=env,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        # Whether a click's release may not have been handled yet (see click).
        self.release_unseen = False

    def path(self, name):
        return os.path.join(self.work, name)

    def wait_window(self):
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise Failure(f"editor ended early with {self.process.returncode}: {self.stdout()}")
            found = self.x.run("xdotool", "search", "--onlyvisible", "--class", "mapeditor",
                               check_status=False)
            if found.strip():
                self.check_sdl_build()
                return
            time.sleep(0.1)
        raise Failure("the editor's window did not appear")

    def check_sdl_build(self):
        """When the test is registered for one SDL 1.2 build, the editor runs
        on that one: its library is the one mapped into the process."""
        build = os.environ.get("MAPEDITOR_E2E_SDL")
        if not build:
            return
        with open(f"/proc/{self.process.pid}/maps") as f:
            libraries = {line.split()[-1] for line in f if "libSDL-1.2" in line}
        compat = any("/sdl12-compat/" in path for path in libraries)
        check(libraries and compat == (build == "compat"), f"the {build} SDL build is not the one loaded: {libraries}")

    def close_window(self):
        """Asks the editor's windows to close, as their close button would."""
        for window in self.x.run("xdotool", "search", "--class", "mapeditor").split():
            self.x.screen.ask_to_close(int(window))

    def copies(self):
        """The copies of unsaved work kept so far, by name, with their content."""
        folder = os.path.join(self.state, "mapeditor", "unsaved")
        if not os.path.isdir(folder):
            return {}
        kept = {}
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name)) as f:
                kept[name] = f.read()
        return kept

    def leave_intro(self):
        """Dismisses the intro and returns once the first frame has settled.
        The intro is seen first: a window found may still be an earlier
        editor's on its way out, and the screen keeps its last frame. Keys
        sent while the intro is up would be swallowed by its wait: the first
        frame shows by its lit minimap."""
        self.wait_window()
        intro = picture_pixels(self.intro)
        self.wait_screen(lambda shot: shot.data == intro, "the intro")
        self.keys("space")
        self.wait_screen(lambda shot: shot.data != intro and shot.lit(600, 400, 728, 464), "the first frame")
        return self.wait_settled()

    def keys(self, *names, delay=40):
        """Sends keys; they are queued in order and taken on the map screen
        one by one. Before a prompt's keys, use press_on_panel."""
        self.x.run("xdotool", "key", "--delay", str(delay), *names)

    def press(self, *names, what):
        """Sends keys whose effect shows, and returns once it has (the screen
        differs from before them, settled again)."""
        before = self.wait_settled()
        self.keys(*names)
        self.wait_screen(lambda shot: shot.data != before.data, what)
        self.release_unseen = False
        return self.wait_settled()

    def panel(self, shot=None):
        return (shot or self.screenshot()).region(0, 400, WIDTH, HEIGHT)

    def wait_panel_change(self, before, what):
        """Waits until the panel differs from `before`, and returns the new shot."""
        return self.wait_screen(lambda shot: self.panel(shot) != before, what)

    def type_line(self, text, field=1):
        """Types text into the prompt's field (1, 2 or 3: N asks for three
        numbers) and presses Return. Returns once the panel shows what
        follows (the next field, a message or the help lines): keys sent
        before that would still go into the field. The field's caret is
        seen first (the prompt shows its words a frame before it), and each
        character before the next goes, so that the change after Return can
        only be the field ending."""
        y = FIELD_LINES[field]
        field = self.panel(self.wait_screen(lambda shot: shot.lit(0, y, 8, y + 16), f"field {field}'s caret"))
        for c in text:
            self.keys("period" if c == "." else c)
            field = self.panel(self.wait_panel_change(field, f"{c!r} of {text!r} in the field"))
        self.keys("Return")
        shot = self.wait_panel_change(field, f"the field of {text!r} to end")
        self.release_unseen = False
        return shot

    def press_on_panel(self, key):
        """Presses a key that changes the panel (a prompt opens, a message
        goes) and returns once the panel has changed."""
        before = self.panel(self.wait_settled())
        self.keys(key)
        shot = self.wait_panel_change(before, f"the panel to change after {key}")
        self.release_unseen = False
        return shot

    def click(self, px, py, what, button=1):
        """Clicks at (px, py) and returns the settled screen after it. The
        button stays down until the click's effect shows (`what`): the editor
        looks at the button's state when it handles an event, and a press
        released before that is never seen. A second click needs a visible
        key step first (press, press_on_panel, type_line): until the editor
        has handled an event after the release, the press would not count."""
        if self.release_unseen:
            raise Failure(f"click for {what}: the last click's release has not been seen yet")
        self.move(px, py)
        before = self.wait_settled()
        self.x.run("xdotool", "mousedown", str(button))
        try:
            self.wait_screen(lambda shot: shot.data != before.data, what)
        finally:
            self.x.run("xdotool", "mouseup", str(button))
            self.release_unseen = True
        return self.wait_settled()

    def move(self, px, py):
        # --sync waits for the pointer to move, which it never does when it is there already.
        if self.pointer() != (px, py):
            self.x.run("xdotool", "mousemove", "--sync", str(px), str(py))

    def pointer(self):
        out = self.x.run("xdotool", "getmouselocation", "--shell")
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"])

    def wait_pointer(self, condition, what):
        """Waits until condition(x, y) holds for the pointer's place."""
        deadline = time.time() + TIMEOUT
        while not condition(*self.pointer()):
            if time.time() > deadline:
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.1)

    def screenshot(self):
        return Screenshot(self.x.screen.rgb())

    def wait_screen(self, condition, what, timeout=TIMEOUT):
        deadline = time.time() + timeout
        while True:
            shot = self.screenshot()
            if condition(shot):
                return shot
            if time.time() > deadline:
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.1)

    def wait_settled(self):
        """A screenshot taken once the screen stopped changing."""
        previous = self.screenshot()
        while True:
            time.sleep(0.3)
            shot = self.screenshot()
            if shot.data == previous.data:
                return shot
            previous = shot

    def wait_file(self, name, timeout=TIMEOUT):
        path = self.path(name)
        deadline = time.time() + timeout
        # The file appears whole: it is written beside and renamed into place.
        while not os.path.exists(path):
            if time.time() > deadline:
                raise Failure(f"{name} was not written")
            time.sleep(0.05)
        with open(path) as f:
            return f.read()

    def stdout(self):
        self.output.seek(0)
        return self.output.read()

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the editor did not end")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.output.close()
        shutil.rmtree(self.work, ignore_errors=True)
        shutil.rmtree(self.state, ignore_errors=True)


def main(tests):
    """Runs each test function(x, editor_path, assets) with its own X server."""
    editor, assets = sys.argv[1], sys.argv[2]

    @contextlib.contextmanager
    def own_server():
        x = XServer()
        try:
            yield x
        finally:
            x.stop()

    run_tests([(t.__name__, lambda x, t=t: t(x, editor, assets)) for t in tests], own_server)
