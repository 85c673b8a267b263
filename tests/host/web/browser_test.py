#!/usr/bin/env python3
"""The site in a real browser: headless Chromium loads the served site and
works hotcmd and pixsmith with real mouse and key events on the canvas. The
files the programs write and the pictures they show are compared, byte for
byte and pixel for pixel, with the native programs run under a script of the
same steps.

    browser_test.py SITE_DIR NATIVE_STAGE_DIR

SITE_DIR is built by `bash scripts/web --build`; NATIVE_STAGE_DIR holds the
native hotcmd and pixsmith with their data files (build-test/stage). Exits
77 (skipped) when Chromium, its driver or Selenium is missing.
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from serve_site import Site  # noqa: E402  the site served as scripts/web serves it

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.actions.mouse_button import MouseButton
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    print("browser tests skipped: python3-selenium is missing")
    sys.exit(77)

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
MOUSE, KEYBOARD = 0, 3  # what the program waits for (the page's Host.wait)
WIDTH, HEIGHT = 640, 350

def key_file_with_lines():
    """F02 'C:\\DOS\\EDIT' off, F05 'NC.EXE ' on, the rest empty and off."""
    lines = [b""] * 12
    lines[1], lines[4] = b"C:\\DOS\\EDIT", b"NC.EXE "
    flags = bytes(1 if i == 4 else 0 for i in range(12))
    return b"\x06MK-KEY" + b"".join(bytes([len(t)]) + t for t in lines) + flags


def data_files(stage):
    """The data files of a stage folder, as the build listed them there."""
    with open(os.path.join(stage, "data_files.txt"), encoding="ascii") as f:
        return f.read().split()


class Page:
    """One program in a fresh browser profile (so a fresh browser folder)."""

    def __init__(self, site, program=None):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for arg in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1100,900",
                    "--autoplay-policy=no-user-gesture-required", "--disable-gpu"):
            options.add_argument(arg)
        self.driver = webdriver.Chrome(service=Service(DRIVER), options=options)
        self.driver.set_script_timeout(60)
        self.driver.get(f"{site.url}?program={program}" if program else site.url)
        self.canvas = self.driver.find_element(By.ID, "canvas")
        if program:
            self.until(lambda: self.js("return !!(window.merokPage && merokPage.running)"), "the program to start")

    def close(self):
        self.driver.quit()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def until(self, condition, what, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if condition():
                return
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}")

    def settle(self, kind=MOUSE):
        """Until the program waits for the user (the mouse, or the keyboard)
        with a picture that has not changed for a while."""
        # The program must first have taken the input sent (a busy machine
        # may not have got to it yet, and the old picture would look settled).
        def waiting():
            return self.js("return merokPage.queued === 0 && merokPage.waitingFor === arguments[0] && "
                           "performance.now() - merokPage.lastPresent > 250", kind)
        self.until(waiting, "the program to wait for the " + ("mouse" if kind == MOUSE else "keyboard"))

    def at(self, sx, sy):
        """The viewport position over the middle of screen pixel (sx, sy)."""
        r = self.js("const r = arguments[0].getBoundingClientRect();"
                    "return [r.left, r.top, r.width, r.height];", self.canvas)
        assert r[2] >= WIDTH and r[3] >= 480, f"the canvas is too small for exact pointing: {r}"
        return round(r[0] + (sx + 0.5) * r[2] / WIDTH), round(r[1] + (sy + 0.5) * r[3] / HEIGHT)

    def pointer(self, steps):
        actions = ActionBuilder(self.driver)
        for step in steps:
            if step[0] == "move":
                actions.pointer_action.move_to_location(*self.at(step[1], step[2]))
            elif step[0] == "down":
                actions.pointer_action.pointer_down(step[1])
            elif step[0] == "up":
                actions.pointer_action.pointer_up(step[1])
        actions.perform()

    def click(self, sx, sy, button=MouseButton.LEFT, settle=MOUSE):
        self.pointer([("move", sx, sy), ("down", button), ("up", button)])
        if settle is not None:
            self.settle(settle)

    def type(self, keys):
        ActionChains(self.driver).send_keys(keys).perform()

    def picture(self):
        """The canvas's 640 x 350 pixels as 0xRRGGBB values."""
        data = self.js("const c = merokPage.screenCanvas;"
                       "const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
                       "let s = ''; for (let i = 0; i < d.length; i += 4)"
                       " s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);"
                       "return btoa(s);")
        raw = base64.b64decode(data)
        return [int.from_bytes(raw[i:i + 3], "big") for i in range(0, len(raw), 3)]

    def folder_file(self, name):
        data = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "merokPage.writesSettled.then(() => merokPage.readFile(arguments[0]))"
            ".then((b) => done(b === null ? null : btoa(String.fromCharCode(...b))), (e) => done('error ' + e));",
            name)
        return None if data is None else base64.b64decode(data)

    def leaving_asks(self):
        """Whether leaving the page now would ask first (its beforeunload)."""
        return self.js("const e = new Event('beforeunload', {cancelable: true});"
                       "window.dispatchEvent(e); return e.defaultPrevented;")

    def wait_ended(self):
        self.until(lambda: self.js("return merokPage.ended"), "the program to end")
        return self.js("return merokPage.exitCode")


def native_run(stage, program, script, files=None, read_only=()):
    """The native program under a script in a fresh folder; the folder."""
    folder = tempfile.mkdtemp(prefix=f"web-{program}-")
    for name in data_files(stage):
        shutil.copy(os.path.join(stage, name), folder)
    for name, data in (files or {}).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    for name in read_only:
        os.chmod(os.path.join(folder, name), 0o444)
    with open(os.path.join(folder, "steps.txt"), "w") as f:
        f.write(script)
    result = subprocess.run([os.path.join(stage, program)], cwd=folder, capture_output=True, text=True,
                            env=dict(os.environ, MEROK_SCRIPT="steps.txt", MEROK_MUTE="1"), timeout=120)
    return folder, result.returncode


def png_pixels(path):
    """The pixels of a native shot, as 0xRRGGBB (8-bit RGB, as the native
    programs write it)."""
    with Image.open(path) as image:
        assert image.mode == "RGB", "an RGB picture"
        return [(r << 16) | (g << 8) | b for r, g, b in image.getdata()]


def same_picture(got, want, what):
    assert len(got) == len(want) == WIDTH * HEIGHT, f"{what}: sizes {len(got)} and {len(want)}"
    diff = [i for i in range(len(got)) if got[i] != want[i]]
    if diff:
        first = diff[0]
        raise AssertionError(f"{what}: {len(diff)} pixels differ, the first at ({first % WIDTH}, {first // WIDTH}): "
                             f"{got[first]:06x} in the browser, {want[first]:06x} natively")


# ---- The tests ----

def test_hotcmd_line_saved_as_natively(site, stage):
    """A fresh browser folder: the not-found notice, a line typed into F03,
    SAVE, YES, EXIT, YES. The key file and the picture after the typing are
    the native program's."""
    script = ("click 320 190\nclick 300 66\ntype dir /w\nkey Enter\nshot typed.png\n"
              "click 250 318\nclick 291 185\nclick 380 318\nclick 303 190\n")
    folder, code = native_run(stage, "hotcmd", script)
    assert code == 0, f"the native run ended with {code}"
    page = Page(site, "hotcmd")
    try:
        page.settle()
        assert not page.leaving_asks(), "leaving asks before any input"
        page.click(320, 190)  # OK on the not-found notice
        page.click(300, 66, settle=KEYBOARD)  # the field of F03
        page.type("dir /w")
        page.type(Keys.ENTER)
        page.settle()
        same_picture(page.picture(), png_pixels(os.path.join(folder, "typed.png")), "the typed line")
        assert page.folder_file("MEROK.KEY") is None, "nothing is written before SAVE"
        assert page.leaving_asks(), "leaving with a typed line unsaved does not ask"
        page.click(250, 318)  # SAVE
        page.click(291, 185)  # YES
        assert not page.leaving_asks(), "leaving right after the save asks"
        page.click(380, 318)  # EXIT
        assert page.leaving_asks(), "a click since the save: leaving does not ask"
        assert page.js("return document.getElementById('ended').hidden"), "the end is shown while the program runs"
        page.click(303, 190, settle=None)  # YES
        assert page.wait_ended() == 0
        with open(os.path.join(folder, "MEROK.KEY"), "rb") as f:
            want = f.read()
        got = page.folder_file("MEROK.KEY")
        assert got == want, f"MEROK.KEY differs from the native program's: {got!r}, natively {want!r}"
        page.until(lambda: page.js("return !document.getElementById('ended').hidden"), "Start again over the screen")
        assert page.js("return document.getElementById('frame').classList.contains('ended')"), "the screen is dimmed"
        assert not page.leaving_asks(), "leaving an ended program asks"
        page.driver.find_element(By.ID, "restart").click()
        page.until(lambda: page.js("return merokPage.running"), "the program to start again")
        page.settle()
        assert page.js("return document.getElementById('ended').hidden"), "the end is still shown after Start again"
    finally:
        page.close()


def test_hotcmd_types_as_each_keyboard_reports_it(site, stage):
    """Keydowns as browsers report them on a German keyboard: AltGr as the
    AltGraph modifier (Linux, macOS) or as Ctrl+Alt (Windows), a dead key
    then its letter, Shift+3, the euro (not in code page 437), left Alt+Q and
    Ctrl+Q. The saved line holds what the key tops say, in code page 437."""
    def press(key, code, **mods):
        return dict(key=key, code=code, **mods)
    line = "C:\\SPIELE\\\u00dcBER.EXE|@"
    altgr = {"\\": ("Minus", dict(ctrlKey=True, altKey=True)), "|": ("IntlBackslash", dict(modifierAltGraph=True)),
             "@": ("KeyQ", dict(ctrlKey=True, altKey=True, modifierAltGraph=True))}
    events = []
    for c in line:
        if c in altgr:
            events.append(press(c, altgr[c][0], **altgr[c][1]))
        else:
            events.append(press(c, "Key" + c.upper(), shiftKey=c.isupper() or c == ":"))
    events += [press("Dead", "Equal"), press("\u00e9", "KeyE"), press("\u00a7", "Digit3", shiftKey=True),
               press("\u20ac", "KeyE", modifierAltGraph=True), press("q", "KeyQ", altKey=True),
               press("q", "KeyQ", ctrlKey=True), press("Enter", "Enter")]
    want = line.encode("cp437") + bytes([0x82, 0x15, 0x00, 0x10, 0x11])
    page = Page(site, "hotcmd")
    try:
        page.settle()
        page.click(320, 190)  # OK on the not-found notice
        page.click(300, 26, settle=KEYBOARD)  # the field of F01
        for e in events:  # one at a time, as fingers do: the keyboard's buffer holds 15
            page.js("arguments[0].dispatchEvent(new KeyboardEvent('keydown', "
                    "Object.assign({bubbles: true, cancelable: true}, arguments[1])));", page.canvas, e)
            page.settle(KEYBOARD if e["key"] != "Enter" else MOUSE)
        page.click(250, 318)  # SAVE
        page.click(291, 185)  # YES
        key = page.folder_file("MEROK.KEY")
        assert key is not None and key[7] == len(want) and key[8:8 + len(want)] == want, \
            f"the line saved is {key[8:8 + key[7]] if key else None!r}, not {want!r}"
    finally:
        page.close()


def test_pixsmith_icon_saved_as_natively(site, stage):
    """Add, SURE, a colour, a dragged stroke, Save, OK: ICONS.DAT and the
    pictures after the stroke and after the save are the native program's."""
    stroke = [(59, 56), (69, 56), (79, 56), (89, 56)]
    script = ("click 320 185\nclick 463 278\nclick 294 185\nclick 225 329\npress 49 46\n"
              + "".join(f"move {x} {y}\n" for x, y in stroke)
              + "release\nshot stroke.png\nclick 567 303\nclick 286 185\nshot saved.png\n"
              "click 567 333\nclick 298 185\n")
    folder, code = native_run(stage, "pixsmith", script)
    assert code == 0, f"the native run ended with {code}"
    page = Page(site, "pixsmith")
    try:
        page.settle()
        page.click(320, 185)  # OK on ICONS.DAT NOT FOUND!
        page.click(463, 278)  # Add
        page.click(294, 185)  # SURE
        page.click(225, 329)  # colour 12
        page.pointer([("move", 49, 46), ("down", MouseButton.LEFT)])
        for x, y in stroke:
            time.sleep(0.15)  # the program reads the held button meanwhile
            page.pointer([("move", x, y)])
        time.sleep(0.15)
        page.pointer([("up", MouseButton.LEFT)])
        page.settle()
        same_picture(page.picture(), png_pixels(os.path.join(folder, "stroke.png")), "the stroke")
        page.click(567, 303)  # Save
        page.click(286, 185)  # OK
        same_picture(page.picture(), png_pixels(os.path.join(folder, "saved.png")), "after the save")
        with open(os.path.join(folder, "ICONS.DAT"), "rb") as f:
            want = f.read()
        assert page.folder_file("ICONS.DAT") == want, "ICONS.DAT differs from the native program's"
    finally:
        page.close()


def test_file_brought_in_is_used(site, stage):
    """A key file brought in from disk replaces the one of the same name in
    the browser folder, whatever its case, and the program shows its lines
    as the native program does; starting writes nothing."""
    key = key_file_with_lines()
    folder, _ = native_run(stage, "hotcmd", "shot start.png\n", {"MEROK.KEY": key})
    page = Page(site, "hotcmd")
    upload = tempfile.mkdtemp(prefix="web-upload-")
    try:
        page.settle()
        path = os.path.join(upload, "merok.key")
        with open(path, "wb") as f:
            f.write(key)
        runs = page.js("return merokPage.runs")
        page.js("document.getElementById('import').hidden = false")
        page.driver.find_element(By.ID, "import").send_keys(path)
        page.until(lambda: page.js("return merokPage.runs > arguments[0] && merokPage.running && "
                                   "merokPage.lastPresent > 0", runs), "the new run")
        page.settle()
        same_picture(page.picture(), png_pixels(os.path.join(folder, "start.png")), "the lines of the key file")
        assert page.folder_file("MEROK.KEY") == key
    finally:
        page.close()
        shutil.rmtree(upload)


# A folder "on disk" for the page: the File System Access picker gives a
# handle of the same kind as this browser-kept folder, with its permission
# answer made up.
PICK_FOLDER = """
const [name, bytes, answer] = arguments;
const done = arguments[arguments.length - 1];
(async () => {
  const root = await navigator.storage.getDirectory();
  const dir = await root.getDirectoryHandle('picked', { create: true });
  const file = await dir.getFileHandle(name, { create: true });
  const w = await file.createWritable();
  await w.write(Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)));
  await w.close();
  dir.requestPermission = async () => answer;
  window.showDirectoryPicker = async () => dir;
  window.pickedRead = async (n) => {
    const f = await (await dir.getFileHandle(n)).getFile();
    return btoa(String.fromCharCode(...new Uint8Array(await f.arrayBuffer())));
  };
  window.pickedNames = async () => { const names = []; for await (const k of dir.keys()) names.push(k); return names.sort(); };
})().then(() => done(true), (e) => done(String(e)));
"""


def open_picked_folder(page, name, data, answer):
    assert page.driver.execute_async_script(PICK_FOLDER, name, base64.b64encode(data).decode(), answer) is True
    page.driver.find_element(By.ID, "open-folder").click()
    page.until(lambda: page.js("return merokPage.folderName() === 'picked' && merokPage.running"), "the folder")
    page.settle()


def picked_file(page, name):
    return base64.b64decode(page.driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; merokPage.writesSettled.then(() => pickedRead(arguments[0]))"
        ".then(done, (e) => done(''));", name))


def test_folder_opened_read_only_refuses_saves(site, stage):
    """A folder whose write permission is refused makes its files read-only:
    its merok.key (any case) counts as missing, as a read-only key file does,
    and a save is refused with the program's own notice; the file stays."""
    key = key_file_with_lines()
    folder, _ = native_run(stage, "hotcmd", "shot start.png\nclick 320 190\nclick 250 318\nclick 291 185\n"
                           "shot refused.png\n", {"MEROK.KEY": key}, read_only=["MEROK.KEY"])
    page = Page(site, "hotcmd")
    try:
        page.settle()
        open_picked_folder(page, "merok.key", key, "denied")
        assert "read-only" in page.driver.find_element(By.ID, "status").text
        same_picture(page.picture(), png_pixels(os.path.join(folder, "start.png")), "the read-only key file")
        page.click(320, 190)  # OK
        page.click(250, 318)  # SAVE
        page.click(291, 185)  # YES
        same_picture(page.picture(), png_pixels(os.path.join(folder, "refused.png")), "the refused save")
        assert picked_file(page, "merok.key") == key
        assert page.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; pickedNames().then(done);") == ["merok.key"]
    finally:
        page.close()


def test_folder_opened_writable_keeps_the_files_name(site, stage):
    """A writable folder with merok.key: the save replaces that file (no
    second MEROK.KEY beside it), with the native program's bytes."""
    key = key_file_with_lines()
    folder, code = native_run(stage, "hotcmd", "click 462 26\nclick 250 318\nclick 291 185\n"
                              "click 380 318\nclick 303 190\n", {"MEROK.KEY": key})
    assert code == 0
    page = Page(site, "hotcmd")
    try:
        page.settle()
        open_picked_folder(page, "merok.key", key, "granted")
        page.click(462, 26)   # the lamp of F01
        page.click(250, 318)  # SAVE
        page.click(291, 185)  # YES
        page.click(380, 318)  # EXIT
        page.click(303, 190, settle=None)  # YES
        page.wait_ended()
        with open(os.path.join(folder, "MEROK.KEY"), "rb") as f:
            want = f.read()
        assert want != key
        assert picked_file(page, "merok.key") == want
        assert page.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; pickedNames().then(done);") == ["merok.key"]
    finally:
        page.close()


def test_start_page_sample_folder_then_pixsmith(site, stage):
    """The start page: both pictures shown, a key file brought in, the sample
    folder copied beside it without replacing it, and pixsmith started from
    there shows the sample's icons in its palette as the native program does
    on the same folder."""
    sample_dir = os.path.join(os.path.dirname(stage), "sample")
    sample = {}
    for name in os.listdir(sample_dir):
        with open(os.path.join(sample_dir, name), "rb") as f:
            sample[name] = f.read()
    assert sorted(sample) == ["ICONS.DAT", "MEROK.KEY", "MEROK.PAL"]
    key = key_file_with_lines()
    folder, _ = native_run(stage, "pixsmith", "shot start.png\n", dict(sample, **{"MEROK.KEY": key}))
    page = Page(site)
    upload = tempfile.mkdtemp(prefix="web-upload-")
    try:
        page.until(lambda: page.js("return !document.getElementById('start').hidden"), "the start page")
        assert page.js("return document.getElementById('app').hidden"), "a program's page shows on the start page"
        for program in ("hotcmd", "pixsmith"):
            page.until(lambda: page.js("return document.querySelector(`img[src='${arguments[0]}.png']`).naturalWidth",
                                       program) == WIDTH, f"the picture of {program}")
        path = os.path.join(upload, "merok.key")
        with open(path, "wb") as f:
            f.write(key)
        page.driver.find_element(By.ID, "start-import").send_keys(path)
        page.until(lambda: "merok.key" in page.driver.find_element(By.ID, "start-folder").text, "the key file in")
        page.driver.find_element(By.ID, "try-sample").click()
        page.until(lambda: "Copied from the sample" in page.driver.find_element(By.ID, "start-folder").text,
                   "the sample copied")
        line = page.driver.find_element(By.ID, "start-folder").text
        assert line.startswith("Copied from the sample: ICONS.DAT, MEROK.PAL."), line
        page.driver.find_element(By.CSS_SELECTOR, "button[data-program=pixsmith]").click()
        page.until(lambda: page.js("return merokPage.running"), "pixsmith to start")
        assert page.js("return location.search") == "?program=pixsmith"
        page.settle()
        same_picture(page.picture(), png_pixels(os.path.join(folder, "start.png")), "the sample's first icon")
        assert page.folder_file("merok.key") == key, "the key file brought in was replaced"
        for name in ("ICONS.DAT", "MEROK.PAL"):
            assert page.folder_file(name) == sample[name], f"{name} is not the sample's"
        # Once there, the sample is not copied again over the user's files.
        page.driver.get(page.driver.current_url.split("?")[0])
        page.until(lambda: page.js("return !document.getElementById('start').hidden"), "the start page again")
        page.driver.find_element(By.ID, "try-sample").click()
        page.until(lambda: "already holds" in page.driver.find_element(By.ID, "start-folder").text, "no copy")
    finally:
        page.close()
        shutil.rmtree(upload)


# The page's speaker as a test sees it: every oscillator frequency and gain
# set, with the time it was set (performance.now()).
LISTEN_TO_SPEAKER = """
window.heard = [];
const Real = window.AudioContext;
window.AudioContext = function () {
  const audio = new Real();
  const createOscillator = audio.createOscillator.bind(audio), createGain = audio.createGain.bind(audio);
  audio.createOscillator = () => {
    const osc = createOscillator();
    const set = osc.frequency.setValueAtTime.bind(osc.frequency);
    osc.frequency.setValueAtTime = (v, t) => { heard.push(['hz', v, performance.now()]); return set(v, t); };
    return osc;
  };
  audio.createGain = () => {
    const gain = createGain();
    const set = gain.gain.setValueAtTime.bind(gain.gain);
    gain.gain.setValueAtTime = (v, t) => { heard.push(['gain', v, performance.now()]); return set(v, t); };
    return gain;
  };
  return audio;
};
"""


def tones(heard):
    """(frequency, milliseconds) of each tone: from the gain going up to it
    going down again."""
    found, hz, since = [], 0, None
    for what, value, at in heard:
        if what == "hz":
            hz = value
        elif value > 0 and since is None:
            since = at
        elif value == 0 and since is not None:
            found.append((hz, at - since))
            since = None
    return found


def test_speaker_reaches_web_audio(site, stage):
    """hotcmd's cues reach Web Audio as a square wave of their frequency for
    their length, within a tick: a box closed 100 Hz for 2 ticks, a lamp
    50 Hz for 1, Backspace on an empty field 300 Hz for 3."""
    tick = 1000 / 18.2065
    page = Page(site, "hotcmd")
    try:
        page.settle()
        page.js(LISTEN_TO_SPEAKER)  # before the first click wakes the speaker
        page.click(320, 190)  # OK on the not-found notice
        page.click(462, 26)   # the lamp of F01
        page.click(300, 66, settle=KEYBOARD)  # the field of F03
        page.type(Keys.BACKSPACE)
        page.settle(KEYBOARD)
        page.until(lambda: len(tones(page.js("return heard"))) >= 3, "three tones")
        got = tones(page.js("return heard"))
        want = [(100, 2), (50, 1), (300, 3)]
        assert [hz for hz, _ in got] == [hz for hz, _ in want], f"tones heard: {got}"
        for (hz, ms), (_, ticks) in zip(got, want):
            assert abs(ms - ticks * tick) <= tick, f"{hz} Hz for {ms:.0f} ms, not {ticks} ticks"
        assert page.js("return heard.filter((h) => h[0] === 'gain').every((h) => h[1] === 0 || h[1] > 0)")
    finally:
        page.close()


def test_site_starts_offline_after_one_visit(site, stage):
    """One visit with the server there; then, with the server gone, the
    start page and both programs start from what the browser kept. The site
    can be installed as an app."""
    own = Site(site.root)  # a server of its own, to stop
    page = Page(own, "hotcmd")
    try:
        page.driver.set_script_timeout(60)
        assert page.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "navigator.serviceWorker.ready.then(() => done(true), (e) => done(String(e)));") is True
        errors = page.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
        if os.path.isdir(os.path.join(site.root, "icons")):
            assert not errors, f"the site cannot be installed: {errors}"
        else:
            print(f"    no icons in the site (the desktop icons are not built): {errors}")
        url = own.url
        own.close()
        for program in ("pixsmith", "hotcmd"):
            page.driver.get(f"{url}?program={program}")
            page.until(lambda: page.js("return !!(window.merokPage && merokPage.revealedAt)"), f"{program} offline")
        page.driver.get(url)
        page.until(lambda: page.js("return !document.getElementById('start').hidden && "
                                   "document.querySelector(`img[src='hotcmd.png']`).naturalWidth > 0"),
                   "the start page offline")
    finally:
        page.close()


FIREFOX = shutil.which("firefox-esr") or "/usr/bin/firefox-esr"
HERE = os.path.dirname(os.path.abspath(__file__))


def test_firefox_sessions(site, stage):
    """The browser-folder path in Firefox (firefox_session.mjs): the hotcmd
    and pixsmith sessions of the tests above, with the native programs' files
    and pictures; a key file brought in; a saved file downloaded; both
    programs started again with the server gone."""
    if not os.path.isdir(os.path.join(HERE, "node_modules", "puppeteer-core")) or not os.path.exists(FIREFOX):
        raise AssertionError("firefox-esr or puppeteer-core is missing (bash scripts/install-deps --browser-tests)")
    key = key_file_with_lines()
    work = tempfile.mkdtemp(prefix="web-firefox-")
    upload = os.path.join(work, "merok.key")
    with open(upload, "wb") as f:
        f.write(key)
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    stroke = [(59, 56), (69, 56), (79, 56), (89, 56)]
    hot_folder, code = native_run(stage, "hotcmd", "click 320 190\nclick 300 66\ntype dir /w\nkey Enter\n"
                                  "shot typed.png\nclick 250 318\nclick 291 185\nclick 380 318\nclick 303 190\n")
    assert code == 0
    pix_folder, code = native_run(stage, "pixsmith", "click 320 185\nclick 463 278\nclick 294 185\nclick 225 329\n"
                                  "press 49 46\n" + "".join(f"move {x} {y}\n" for x, y in stroke)
                                  + "release\nshot stroke.png\nclick 567 303\nclick 286 185\nshot saved.png\n"
                                  "click 567 333\nclick 298 185\n")
    assert code == 0
    brought_folder, _ = native_run(stage, "hotcmd", "shot start.png\n", {"MEROK.KEY": key})
    sessions = [
        {"name": "hotcmd", "program": "hotcmd", "steps": [
            ["settle", MOUSE], ["click", 320, 190], ["click", 300, 66, KEYBOARD], ["type", "dir /w"], ["key", "Enter"],
            ["settle", MOUSE], ["shot", "typed"], ["click", 250, 318], ["click", 291, 185], ["file", "MEROK.KEY"],
            ["download", "MEROK.KEY"], ["click", 380, 318], ["click", 303, 190, None], ["ended"]]},
        {"name": "pixsmith", "program": "pixsmith", "steps": [
            ["settle", MOUSE], ["click", 320, 185], ["click", 463, 278], ["click", 294, 185], ["click", 225, 329],
            ["press", 49, 46]] + [s for x, y in stroke for s in (["sleep", 150], ["move", x, y])] + [
            ["sleep", 150], ["release"], ["settle", MOUSE], ["shot", "stroke"], ["click", 567, 303],
            ["click", 286, 185], ["shot", "saved"], ["file", "ICONS.DAT"]]},
        {"name": "brought in", "program": "hotcmd", "steps": [
            ["settle", MOUSE], ["upload", upload], ["settle", MOUSE], ["shot", "start"], ["file", "MEROK.KEY"]]},
        {"name": "offline", "program": "hotcmd", "steps": [
            ["offline"], ["visit", "pixsmith"], ["settle", MOUSE], ["visit", "hotcmd"], ["settle", MOUSE]]},
    ]
    plan = os.path.join(work, "plan.json")
    result = os.path.join(work, "result.json")
    with open(plan, "w") as f:
        json.dump({"site": site.root, "serve": os.path.join(HERE, "..", "..", "..", "scripts", "serve_site.py"),
                   "firefox": FIREFOX, "downloads": downloads, "sessions": sessions}, f)
    try:
        subprocess.run(["node", os.path.join(HERE, "firefox_session.mjs"), plan, result], check=True, timeout=600)
        with open(result) as f:
            got = json.load(f)
        errors = {name: r["error"] for name, r in got.items() if r["error"]}
        assert not errors, f"Firefox sessions failed: {errors}"

        def shot(session, name):
            raw = base64.b64decode(got[session]["shots"][name])
            return [int.from_bytes(raw[i:i + 3], "big") for i in range(0, len(raw), 3)]

        def native(folder, name):
            with open(os.path.join(folder, name), "rb") as f:
                return f.read()

        same_picture(shot("hotcmd", "typed"), png_pixels(os.path.join(hot_folder, "typed.png")), "Firefox: typed")
        assert base64.b64decode(got["hotcmd"]["files"]["MEROK.KEY"]) == native(hot_folder, "MEROK.KEY")
        assert got["hotcmd"]["exit"] == 0
        page_until(lambda: os.path.exists(os.path.join(downloads, "MEROK.KEY")), "the download")
        assert native(downloads, "MEROK.KEY") == native(hot_folder, "MEROK.KEY"), "the download differs"
        same_picture(shot("pixsmith", "stroke"), png_pixels(os.path.join(pix_folder, "stroke.png")), "Firefox: stroke")
        same_picture(shot("pixsmith", "saved"), png_pixels(os.path.join(pix_folder, "saved.png")), "Firefox: saved")
        assert base64.b64decode(got["pixsmith"]["files"]["ICONS.DAT"]) == native(pix_folder, "ICONS.DAT")
        same_picture(shot("brought in", "start"), png_pixels(os.path.join(brought_folder, "start.png")),
                     "Firefox: the key file brought in")
        assert base64.b64decode(got["brought in"]["files"]["MEROK.KEY"]) == key
    finally:
        shutil.rmtree(work)


def page_until(condition, what, timeout=10):
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def chromium_cpu_seconds(root_pid):
    """User and system time of a process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append((int(entry), int(fields[11]) + int(fields[12])))
            except OSError:
                continue
    total, todo = 0, [root_pid]
    while todo:
        for pid, ticks in children.get(todo.pop(), []):
            total += ticks
            todo.append(pid)
    return total / os.sysconf("SC_CLK_TCK")


def test_idle_tab_costs_next_to_nothing(site, stage):
    """pixsmith waiting for the user: the browser's processes together use
    next to no processor time over 10 s (a program that spun would use a
    whole core)."""
    page = Page(site, "pixsmith")
    try:
        page.settle()
        # The browser's own work after a load (compiling the program's code
        # further in the background) is over by then.
        time.sleep(3)
        root = page.driver.service.process.pid
        before = chromium_cpu_seconds(root)
        time.sleep(10)
        used = chromium_cpu_seconds(root) - before
        print(f"    idle: {used:.2f} s of processor time in 10 s ({used * 10:.1f} % of a core)")
        # A spinning program would use the whole 10 s; the browser itself
        # takes a little on a busy machine.
        assert used < 3.0, f"the idle tab used {used:.2f} s of processor time in 10 s"
    finally:
        page.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    site_dir, stage = map(os.path.abspath, sys.argv[1:])
    if not (os.path.exists(CHROMIUM) and os.path.exists(DRIVER)):
        print("browser tests skipped: chromium or chromium-driver is missing")
        return 77
    for need in (os.path.join(site_dir, "hotcmd.wasm"), os.path.join(stage, "hotcmd")):
        if not os.path.exists(need):
            print(f"browser tests: {need} is missing (bash scripts/web --build; bash scripts/test)")
            return 2
    site = Site(site_dir)
    tests = [(n, f) for n, f in globals().items() if n.startswith("test_")]
    only = os.environ.get("MEROK_WEB_TEST")
    passed = failed = 0
    try:
        for name, test in tests:
            if only and only not in name:
                continue
            start = time.monotonic()
            try:
                test(site, stage)
                passed += 1
                print(f"PASS {name} ({time.monotonic() - start:.1f} s)")
            except Exception:
                failed += 1
                print(f"FAIL {name}")
                traceback.print_exc(file=sys.stdout)
            sys.stdout.flush()
    finally:
        site.close()
    print(f"web: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
