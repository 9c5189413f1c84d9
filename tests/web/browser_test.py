#!/usr/bin/python3
"""The browser version of STARWRACK, end to end in Debian's headless Chromium.

The page in build-web/ is served from 127.0.0.1 on a free port and played as a player would play
it: keys through the browser, the table kept in the browser's storage across reloads, a pad made
up by the page. What it shows is held against the desktop game's own frames, which
build/tests/frameshot draws at test time under the offscreen driver. Where the game's time
matters, the tests drive the page's clock (tests/web/probe.js), so that no check hangs on how
fast the machine is; how fast the browser runs the game is bench/browser_bench.py's to tell.

One browser serves all the checks, in order; each says which earlier one it needs.

    /usr/bin/python3 tests/web/browser_test.py [--build-web DIR] [--frameshot FILE]
        [--output DIR] [-v]

The frames the browser showed are kept in --output (build-web/browser-test/) for a look after
a failure.
"""

import argparse
import functools
import http.server
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import numpy as np
from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
WIDTH, HEIGHT = 800, 600  # the game's frame, shown one to one in a viewport of its size
STEPS_PER_SECOND = 85  # the game's pace, whatever the display's refresh

# The page's own lines stand over the canvas (the full-screen button at the top right, from
# x 700; the line of text along the bottom, from y 565): the regions compared with the
# desktop's frame keep clear of them.

# The high-score table as the game stores it: ten records of a three-character name, the score
# in decimal digits and a zero byte, enciphered as a whole with RC4 under this key.
TABLE_KEY = b'907351'
TABLE_PATH = '/home/web_user/.local/share/starwrack/highscore.bin'
# IDBFS keeps the files of the folder it is mounted on in a database named after that folder.
TABLE_DATABASE = '/home/web_user'

# Names typed into the table: the first is entered in full and the table left; the second is
# cut short by a reload, which keeps it as far as it was typed, filled up with "_".
FIRST_NAME = 'WEB'
SECOND_TYPED = 'NU'
SECOND_NAME = 'NU_'

# Every deadline below guards against a hang: it is four times what the step takes here, or
# more, so that a slower machine meets it too.

# How long a game may take to end while the ship flies into the comets with thrust and fire
# held: its three lives are gone after 20 to 75 s of the game's time (two of them spent
# blinking after a respawn, when comets do no harm); a wave whose clock runs out first leads on
# to the next, where the same goes on. The game is played on a page clock driven ahead
# (GAME_CLOCK_MS_PER_FRAME), which the game follows as far as the machine keeps up.
GAME_OVER_LIMIT_S = 300
# The page's clock at each animation frame while a game is played to its end: nearly the most
# the game plays at one refresh (six steps, 70.6 ms), so that each picture, which costs the
# browser far more than a step, carries as many steps as it can. The game runs four times its
# pace where the machine keeps up, and slower where it does not.
GAME_CLOCK_MS_PER_FRAME = 70


# ---------------------------------------------------------------------------------------------
# Pixels

def png_pixels(png):
    """An RGB screenshot (PNG bytes or a file) as an array of rows, ints."""
    image = Image.open(io.BytesIO(png) if isinstance(png, bytes) else png)
    return np.asarray(image.convert('RGB')).astype(np.int16)


def count(mask):
    return int(mask.sum())


def title_colour(a):
    """The title's pure blue and magenta (the legend's white and the stars' grey are not)."""
    r, g, b = a[..., 0], a[..., 1], a[..., 2]
    return (b > 120) & (g < 60) & (r + g + b > 150)


def white(a):
    return a.min(axis=2) > 180


def hud_red(a):
    r, g, b = a[..., 0], a[..., 1], a[..., 2]
    return (r > 150) & (g < 80) & (b < 80)


def credits_yellow(a):
    r, g, b = a[..., 0], a[..., 1], a[..., 2]
    return (r > 120) & (g > 120) & (b < r - 60)


def title_strokes(a):
    """The title's thin strokes: drawn at alpha 0.8 and then again, wide, at a flickering alpha
    of 0.2 to 0.5, so that blue strokes reach full blue and magenta ones a red of 220 or more.
    Where two wide glows overlap at a stroke's joint they can reach that too."""
    r, g, b = a[..., 0], a[..., 1], a[..., 2]
    return ((r >= 218) | (b >= 253)) & (g < 60)


def lettering(a):
    """White lettering drawn without blending (the legend, the table's names)."""
    return a.min(axis=2) >= 200


def blue_lettering(a):
    r, g, b = a[..., 0], a[..., 1], a[..., 2]
    return (b >= 160) & (r < 60) & (g < 60)


def without_specks(mask):
    """The mask without stars and particles, which are random in each game: small round blobs
    (a letter's stroke is thin; full stops go too, on both sides alike)."""
    mask = mask.copy()
    seen = np.zeros_like(mask)
    height, width = mask.shape
    for y0, x0 in zip(*np.nonzero(mask)):
        if seen[y0, x0]:
            continue
        blob = [(y0, x0)]
        seen[y0, x0] = True
        i = 0
        while i < len(blob):
            y, x = blob[i]
            i += 1
            for ny in (y - 1, y, y + 1):
                for nx in (x - 1, x, x + 1):
                    if 0 <= ny < height and 0 <= nx < width and mask[ny, nx] and not seen[ny, nx]:
                        seen[ny, nx] = True
                        blob.append((ny, nx))
        ys = [y for y, _ in blob]
        xs = [x for _, x in blob]
        tall, wide = max(ys) - min(ys) + 1, max(xs) - min(xs) + 1
        if len(blob) < 4 or (tall <= 7 and wide <= 7 and len(blob) >= 0.45 * tall * wide):
            for y, x in blob:
                mask[y, x] = False
    return mask


def widened(mask, by):
    """The mask grown by `by` pixels each way."""
    height, width = mask.shape
    padded = np.pad(mask, by)
    out = np.zeros_like(mask)
    for dy in range(2 * by + 1):
        for dx in range(2 * by + 1):
            out |= padded[dy:dy + height, dx:dx + width]
    return out


def found_in(mask, other, within=0):
    """The share of mask's pixels that other has too, or has within `within` pixels."""
    if not mask.any():
        return 0.0
    return count(mask & widened(other, within)) / count(mask)


def same_lettering(browser, desktop):
    """How much of each side's lettering the other has at the very same pixels (1.0 each for
    frames alike)."""
    return found_in(browser, desktop), found_in(desktop, browser)


# ---------------------------------------------------------------------------------------------
# The browser and the page

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def end_headers(self):
        # Every load is a fresh load of what the build made.
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()


class PageServer:
    """build-web/ served from 127.0.0.1 on a port of its own."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.url = 'http://127.0.0.1:%d/' % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def wait_for(what, condition, timeout, every=0.02, slower_after=None, at_most=None):
    """condition()'s first true answer, polled until `timeout` seconds have passed; fails the
    test with `what` when there was none. Polled every `every` seconds; after `slower_after`
    seconds, at a growing interval up to `at_most`, for a condition that costs the machine
    something to ask (a screenshot) and is awaited for long."""
    started = time.monotonic()
    deadline = started + timeout
    while True:
        answer = condition()
        if answer:
            return answer
        now = time.monotonic()
        if now > deadline:
            raise AssertionError('%s: not within %g s' % (what, timeout))
        if slower_after is not None and now - started > slower_after:
            every = min(every * 1.5, at_most)
        time.sleep(every)


def stat_fields(pid):
    """The fields of /proc/PID/stat after the program's name (the process's state first), or
    None when the process is gone."""
    try:
        with open('/proc/%s/stat' % pid) as f:
            stat = f.read()
    except OSError:
        return None
    return stat[stat.rindex(')') + 2:].split()


def process_tree(root_pid):
    """The ids of root_pid's descendants (not root_pid itself)."""
    parents = {}
    for entry in os.listdir('/proc'):
        fields = stat_fields(entry) if entry.isdigit() else None
        if fields:
            parents[int(entry)] = int(fields[1])
    tree, grown = set(), True
    while grown:
        grown = False
        for pid, parent in parents.items():
            if pid not in tree and (parent == root_pid or parent in tree):
                tree.add(pid)
                grown = True
    return tree


def processor_seconds(pids):
    """{pid: user and system time it has spent so far} of those of pids still there."""
    spent = {}
    for pid in pids:
        fields = stat_fields(pid)
        if fields:
            spent[pid] = (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
    return spent


class Browser:
    """Debian's Chromium, headless, with the page's viewport the game's size."""

    def __init__(self, url):
        self.url = url
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for arg in ('--headless=new', '--no-sandbox',
                    # WebGL 2 without a GPU: ANGLE on SwiftShader, on the processor.
                    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                    '--window-size=%d,%d' % (WIDTH, HEIGHT),
                    # A page in the background gets fewer animation frames; this one is
                    # watched all the time.
                    '--disable-background-timer-throttling',
                    '--disable-renderer-backgrounding'):
            options.add_argument(arg)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(120)
        # The window's own bars take some of its height: the viewport is set exactly instead.
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': WIDTH, 'height': HEIGHT, 'deviceScaleFactor': 1, 'mobile': False})
        with open(os.path.join(HERE, 'probe.js')) as f:
            self.add_page_script(f.read())
        self.console = []  # (step, entry) of everything the page said

    def add_page_script(self, source):
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': source})

    def quit(self):
        self.driver.quit()

    def pids(self):
        return process_tree(self.driver.service.process.pid)

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def run_async(self, script, *args):
        return self.driver.execute_async_script(script, *args)

    def collect_console(self, step):
        for entry in self.driver.get_log('browser'):
            self.console.append((step, entry))

    # --- the game's frames

    def frames(self):
        """(frames run, frames shown), or None while the game's runtime is not ready."""
        return self.run('return starwrackProbe.frames();')

    def load(self, reload=False, clock_ms_per_frame=None):
        """Opens (or reloads) the page and waits for the game's first frame. With
        clock_ms_per_frame the page's clock is driven from the first animation frame on, that
        much a frame; else it runs with the wall clock once the first frame is shown."""
        if reload:
            self.driver.refresh()
        else:
            self.driver.get(self.url + ('#probe-clock=%r' % clock_ms_per_frame
                                        if clock_ms_per_frame else ''))
        wait_for('the game\'s first frame', lambda: (self.frames() or [0, 0])[1] >= 1, 120)
        if not clock_ms_per_frame:
            self.free_clock()
        return self.run('return starwrackProbe.firstFrameMs;') / 1000

    def line(self):
        return self.driver.find_element(By.ID, 'line').text

    def drive_clock(self, ms_per_frame):
        """The page's clock moves on ms_per_frame at each animation frame from now on."""
        self.run('starwrackProbe.driveClock(arguments[0]);', ms_per_frame)

    def lead_clock(self, ms):
        """At the next animation frame the driven clock moves on ms more, once."""
        self.run('starwrackProbe.lead(arguments[0]);', ms)

    def free_clock(self):
        """The page's clock runs with the wall clock again."""
        self.run('starwrackProbe.freeClock();')

    def pace(self):
        """(page time in s, frames run, frames shown) at one moment."""
        now, run, shown = self.run(
            'var f = starwrackProbe.frames(); return [performance.now(), f[0], f[1]];')
        return now / 1000, run, shown

    def measure(self, seconds):
        """Steps a second, frames shown a second and the browser's processor time per frame
        shown, over `seconds` of the game's run."""
        before = processor_seconds(self.pids())
        t0, run0, shown0 = self.pace()
        time.sleep(seconds)
        t1, run1, shown1 = self.pace()
        after = processor_seconds(self.pids())
        # A process started meanwhile spent all its time in the interval; one that ended
        # meanwhile is not counted (the browser's processes live as long as the page).
        spent = sum(t - before.get(pid, 0) for pid, t in after.items())
        elapsed = t1 - t0
        return {
            'seconds': elapsed,
            'steps_per_s': (run1 - run0) / elapsed,
            'shown_per_s': (shown1 - shown0) / elapsed,
            'cpu_ms_per_shown': 1000 * spent / max(1, shown1 - shown0),
            'cpu_share': spent / elapsed,
        }

    def screenshot(self):
        """What the canvas shows now, as the page composites it (the game's frame and the
        page's lines over it)."""
        return png_pixels(self.driver.find_element(By.ID, 'canvas').screenshot_as_png)

    def held_frame(self, at_least=0):
        """Once the game has run `at_least` frames: (the frame's number, its picture), taken
        with the game held still between two frames, then let go again."""
        wait_for('frame %d' % at_least, lambda: (self.frames() or [0])[0] >= at_least, 120)
        self.run('starwrackProbe.holding = true;')
        try:
            wait_for('a held animation frame', lambda: self.run(
                'return starwrackProbe.heldBack();'), 20, every=0.005)
            frame = self.frames()[0]
            picture = self.screenshot()
        finally:
            self.run('starwrackProbe.release();')
        return frame, picture

    def wait_for_screen(self, what, shows, timeout):
        """The first screenshot for which shows(pixels) holds. A screenshot costs the browser
        and the test some processor time, which a game played to its end meanwhile would
        rather have: after two seconds, they come up to two a second."""
        def shown():
            picture = self.screenshot()
            return [picture] if shows(picture) else None
        return wait_for(what, shown, timeout, every=0.05, slower_after=2, at_most=0.5)[0]

    # --- keys and the stored table

    def keys(self):
        return ActionChains(self.driver)

    def tap(self, key):
        self.keys().key_down(key).key_up(key).perform()

    def type(self, text):
        self.keys().send_keys(text).perform()

    def stored_table(self):
        """The high-score table's bytes as IndexedDB holds them, or None when it holds none."""
        contents = self.run_async('''
            var done = arguments[arguments.length - 1];
            var name = arguments[0], path = arguments[1];
            indexedDB.databases().then(function (list) {
              if (!list.some(function (d) { return d.name === name; })) return done(null);
              var open = indexedDB.open(name);
              open.onerror = function () { done({error: String(open.error)}); };
              open.onsuccess = function () {
                var db = open.result;
                if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return done(null); }
                var get = db.transaction(['FILE_DATA'], 'readonly')
                            .objectStore('FILE_DATA').get(path);
                get.onerror = function () { db.close(); done({error: String(get.error)}); };
                get.onsuccess = function () {
                  db.close();
                  var c = get.result && get.result.contents;  // an Int8Array, as IDBFS keeps it
                  done(c ? Array.from(new Uint8Array(c.buffer, c.byteOffset, c.length)) : null);
                };
              };
            }, function (e) { done({error: String(e)}); });
        ''', TABLE_DATABASE, TABLE_PATH)
        if isinstance(contents, dict):
            raise AssertionError('IndexedDB cannot be read: %s' % contents['error'])
        return None if contents is None else bytes(contents)


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    out, i, j = bytearray(), 0, 0
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def table_entries(stored):
    """[(name, score)] of the table's bytes."""
    plain = rc4(TABLE_KEY, stored)
    entries, p = [], 0
    while p < len(plain) and len(entries) < 10:
        name = plain[p:p + 3].decode('latin-1')
        end = plain.find(b'\0', p + 3)
        end = len(plain) if end < 0 else end
        entries.append((name, int(plain[p + 3:end] or b'0')))
        p = end + 1
    return entries


class Frameshot:
    """The desktop game's frames, drawn by build/tests/frameshot into a folder."""

    def __init__(self, program, folder):
        self.program, self.folder = program, folder

    def start(self, *args):
        return subprocess.Popen([self.program, args[0], self.folder] + [str(a) for a in args[1:]],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def finish(self, process):
        output, _ = process.communicate(timeout=480)
        if process.returncode != 0:
            raise AssertionError('frameshot failed: %s' % output)

    def draw(self, *args):
        self.finish(self.start(*args))

    def frame(self, name):
        return png_pixels(os.path.join(self.folder, name + '.png'))


# ---------------------------------------------------------------------------------------------
# What the screens show

def shows_title(a):
    return count(title_colour(a[0:200])) > 500


def shows_wave_intro(a):
    """"Prepare for Wave 1" in white across the middle, its red lines below, no title."""
    return (count(white(a[250:310, 150:650])) > 300 and count(hud_red(a[320:420])) > 100 and
            count(title_colour(a)) == 0)


def shows_hud(a):
    green = (a[..., 1] > 150) & (a[..., 0] < 100) & (a[..., 2] < 100)
    return count(hud_red(a[20:65])) > 300 and count(green[50:80, 200:350]) > 100


def shows_credits(a):
    return count(title_colour(a[0:200])) == 0 and count(credits_yellow(a[200:600])) > 300


def table_row_y(row):
    """Where the table's row (1 to 10) stands: its names' and scores' pen y from the middle."""
    return 35 * row - 100


def shows_table(a):
    """The high-score table: "HIGH SCORE" across the top third and a score in each of the ten
    rows, in white; no HUD, nothing in the title's colours."""
    def score_in(row):
        y = HEIGHT // 2 + table_row_y(row)
        return count(lettering(a[y - 28:y + 4, 405:445])) > 20
    return (count(lettering(a[110:165, 230:560])) > 300 and all(map(score_in, range(1, 11))) and
            count(hud_red(a[20:65])) < 50 and count(title_colour(a)) == 0)


def start_wave(b):
    """From the attract screens: Space on the title, the wave intro, Space, the wave in play.
    The title gives way to the credits after a few seconds, where Space leads back to the title;
    the press that meets the title's last frame is tried again."""
    deadline = time.monotonic() + 120
    while True:
        screen = b.wait_for_screen('the title or the credits',
                                   lambda a: shows_title(a) or shows_credits(a), 60)
        if shows_credits(screen):
            b.tap(Keys.SPACE)
            b.wait_for_screen('the title after Space on the credits', shows_title, 40)
        b.tap(Keys.SPACE)
        try:
            b.wait_for_screen('the wave intro after Space', shows_wave_intro, 12)
            break
        except AssertionError:
            if time.monotonic() > deadline:
                raise
    b.tap(Keys.SPACE)
    b.wait_for_screen('the wave after Space on its intro', shows_hud, 40)


# The HUD's lettering along the top of a wave, as (what, rows, columns).
HUD_ONE_UP = ('"ONE UP"', slice(26, 58), slice(14, 145))
HUD_SHIELDS = ('"Shields"', slice(26, 58), slice(214, 332))
HUD_TIME = ('"Time: "', slice(26, 58), slice(424, 514))
HUD_CLOCK = ('the clock', slice(26, 58), slice(522, 572))


# The desktop's wave: its clock drawn for so many seconds from 50 down.
WAVE_SECONDS_DRAWN = 8
# The standard pad's Start button.
PAD_START = 9


# ---------------------------------------------------------------------------------------------
# The tests

class BrowserGame(unittest.TestCase):
    build_web = None
    output = None
    frameshot_program = None
    passed = set()  # the checks that passed, and the reload once done
    numbers = {}  # what was measured, printed at the end
    shared = {}  # what a check leaves for the ones after it

    @classmethod
    def setUpClass(cls):
        for path in (CHROMIUM, CHROMEDRIVER):
            if not os.access(path, os.X_OK):
                raise AssertionError('%s is missing: run scripts/install-web-deps.sh' % path)
        for name in ('index.html', 'starwrack.js', 'starwrack.wasm'):
            if not os.path.isfile(os.path.join(cls.build_web, name)):
                raise AssertionError('%s/%s is missing: run scripts/build-web.sh' %
                                     (cls.build_web, name))
        if not os.access(cls.frameshot_program, os.X_OK):
            raise AssertionError('%s is missing: build the desktop game (build/)' %
                                 cls.frameshot_program)
        cls.scratch = tempfile.mkdtemp(prefix='starwrack-web-')
        cls.frameshot = Frameshot(cls.frameshot_program, cls.scratch)
        # The wave's frames are drawn meanwhile: the browser needs a while to start.
        cls.wave_frames = cls.frameshot.start('wave', WAVE_SECONDS_DRAWN)
        cls.server = cls.browser = None
        try:
            cls.server = PageServer(cls.build_web)
            cls.browser = Browser(cls.server.url)
        except Exception:
            cls.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        version = cls.browser.driver.capabilities.get('browserVersion', '?')
        cls.stop()
        print_numbers(version, cls.numbers)

    @classmethod
    def stop(cls):
        try:
            if cls.browser:
                cls.browser.quit()
        finally:
            if cls.server:
                cls.server.stop()
            if cls.wave_frames.poll() is None:
                cls.wave_frames.kill()
                cls.wave_frames.wait()
            shutil.rmtree(cls.scratch, ignore_errors=True)

    def needs(self, *steps):
        missing = [s for s in steps if s not in self.passed]
        if missing:
            self.fail('needs %s, which did not pass' % ', '.join(missing))

    def done(self, step):
        self.browser.collect_console(step)
        self.passed.add(step)

    def start_wave(self):
        start_wave(self.browser)

    def play_to_the_table(self):
        """Flies into the comets, thrust and fire held, until the game is over and the table
        asks for a name."""
        b = self.browser
        b.keys().key_down(Keys.UP).key_down(Keys.SPACE).perform()
        b.drive_clock(GAME_CLOCK_MS_PER_FRAME)
        started = time.monotonic()
        try:
            table = b.wait_for_screen('the high-score table after the game', shows_table,
                                      GAME_OVER_LIMIT_S)
            self.numbers.setdefault('games_s', []).append(time.monotonic() - started)
            return table
        finally:
            b.free_clock()
            b.keys().key_up(Keys.UP).key_up(Keys.SPACE).perform()

    # --- a: the title

    def test_a_title_is_the_desktops(self):
        b = self.browser
        # The title lasts five seconds of the game's clock: driven a step a frame, its frames
        # are the title's however slowly the machine shows them. Each animation frame shows
        # what moves placed by the time since the last step: the frames come 99 % of a step
        # after theirs, so that each shows its step (at 99 % of the way from the one before),
        # as the desktop's frame of that step does.
        self.numbers['load_to_first_frame_s'] = b.load(clock_ms_per_frame=1000 / STEPS_PER_SECOND)
        b.lead_clock(0.99 * 1000 / STEPS_PER_SECOND)
        self.assertIn(b.line(), ('Sound starts at the first key or click.', ''),
                      'the page\'s line once the game shows')
        # Three frames of the title, held still while they are photographed.
        try:
            held = [b.held_frame(at_least) for at_least in (40, 150, 300)]
        finally:
            b.free_clock()
        self.frameshot.draw('title', *[frame for frame, _ in held])
        for frame, picture in held:
            keep('title-%d-browser' % frame, picture)
            with self.subTest(frame=frame):
                self.assertTrue(shows_title(picture), 'frame %d shows no title' % frame)
                desktop = self.frameshot.frame('title-%d' % frame)
                keep('title-%d-desktop' % frame, desktop)
                self.check_title_frame(frame, picture, desktop)
        self.done('a')

    def check_title_frame(self, frame, browser, desktop):
        # The title's lettering moves every frame: pixel for pixel the same strokes in the same
        # frame. The two GL implementations fill a stroke's edge pixels a little differently,
        # and each game's glow flickers with its own alpha, so that the side with the brighter
        # glow has some more pixels at the strokes' joints: the side with fewer is found in the
        # other at 90 % or more of its pixels (98 % to 100 % is usual; a frame earlier or later
        # gives 40 % to 65 %), and 95 % of the pixels of either lie within 2 pixels of the
        # other's.
        top = (slice(0, 170), slice(0, 700))
        strokes_b, strokes_d = title_strokes(browser[top]), title_strokes(desktop[top])
        self.assertGreater(count(strokes_d), 500, 'the desktop\'s frame %d has its title' % frame)
        exact = count(strokes_b & strokes_d) / max(1, min(count(strokes_b), count(strokes_d)))
        near = min(found_in(strokes_b, strokes_d, 2), found_in(strokes_d, strokes_b, 2))
        self.assertGreaterEqual(exact, 0.9, 'title strokes of frame %d at the same pixels' % frame)
        self.assertGreaterEqual(near, 0.95, 'title strokes of frame %d within 2 pixels' % frame)
        # The legend and the controls stand still: the same lettering, once the stars and the
        # particles (random in each game) are left out, at the same pixels but for edge pixels.
        for what, region, mask in (
                ('the legend', (slice(185, 445), slice(335, 700)), lettering),
                ('"Press SPACE for" and "No Joystick"', (slice(480, 540), slice(265, 400)),
                 blue_lettering)):
            letters_b = without_specks(mask(browser[region]))
            letters_d = without_specks(mask(desktop[region]))
            self.assertGreater(count(letters_d), 300, what)
            for share in same_lettering(letters_b, letters_d):
                self.assertGreaterEqual(share, 0.95, '%s in frame %d' % (what, frame))
        # Pictures: the keys, and the ship, which turns a little every frame. (The pickups and
        # the comet are left out: the dust they give off is random.) Texture filtering differs
        # by a few levels at most.
        for what, region in (('the keys', (slice(478, 502), slice(420, 460))),
                             ('the ship', (slice(180, 220), slice(280, 320)))):
            near_colour = np.abs(browser[region] - desktop[region]).max(axis=2) <= 32
            self.assertGreaterEqual(near_colour.mean(), 0.95, '%s in frame %d' % (what, frame))

    # --- b: a wave and its HUD

    def test_b_space_starts_a_wave_with_its_hud(self):
        self.needs('a')
        self.start_wave()
        self.frameshot.finish(self.wave_frames)
        b = self.browser
        # The page's clock moves on a display's refresh (60 Hz) at each animation frame,
        # however fast the machine shows them.
        b.drive_clock(1000 / 60)
        try:
            seconds1, at1 = self.held_hud('wave-hud-1')
            # Left alone for 2.5 s of the page's time, the clock has counted down as many
            # seconds (85 game steps a second).
            wait_for('2.5 s of the wave', lambda: b.pace()[0] >= at1 + 2.5, 120)
            seconds2, at2 = self.held_hud('wave-hud-2')
        finally:
            b.free_clock()
        self.assertLessEqual(abs((seconds1 - seconds2) - (at2 - at1)), 1.0,
                             'the clock went from %d to %d in %.1f s' % (seconds1, seconds2,
                                                                       at2 - at1))
        self.done('b')

    def held_hud(self, name):
        """The HUD of the wave now, held still, against the desktop's: the seconds its clock
        shows (whichever of the desktop's clocks its digits match) and the page's time then."""
        b = self.browser
        _, picture = b.held_frame()
        now = b.pace()[0]
        keep(name, picture)
        # (The shield bar may be empty by now: comets hit a ship left alone.)
        self.assertGreater(count(hud_red(picture[20:65])), 300, 'a wave with its HUD')
        # The HUD's lettering is red and drawn without blending: the same pixels but for edge
        # pixels (99 % and more is usual), once stars and particles are left out.
        _, rows, cols = HUD_CLOCK
        clock = without_specks(hud_red(picture[rows, cols]))
        matches = {}
        for seconds in range(50, 50 - WAVE_SECONDS_DRAWN - 1, -1):
            desktop = without_specks(hud_red(self.frameshot.frame('wave-time-%d' % seconds)[
                rows, cols]))
            matches[seconds] = min(same_lettering(clock, desktop))
        seconds = max(matches, key=matches.get)
        self.assertGreaterEqual(matches[seconds], 0.95,
                                'the clock\'s digits are none of 50 to %d: %s' %
                                (50 - WAVE_SECONDS_DRAWN, matches))
        desktop = self.frameshot.frame('wave-time-%d' % seconds)
        for what, rows, cols in (HUD_ONE_UP, HUD_SHIELDS, HUD_TIME):
            letters_d = without_specks(hud_red(desktop[rows, cols]))
            letters_b = without_specks(hud_red(picture[rows, cols]))
            self.assertGreater(count(letters_d), 100, what)
            for share in same_lettering(letters_b, letters_d):
                self.assertGreaterEqual(share, 0.95, what)
        return seconds, now

    # --- c: a name entered into the table is stored

    def test_c_a_named_score_is_stored_when_the_table_is_left(self):
        self.needs('b')
        b = self.browser
        keep('table-first-game', self.play_to_the_table())
        self.type_name(FIRST_NAME + Keys.ENTER)
        b.tap(Keys.ESCAPE)
        b.wait_for_screen('the title after Escape on the table', shows_title, 40)
        # Written to IndexedDB after the table was left.
        entries = wait_for('%s in the stored table' % FIRST_NAME,
                           lambda: self.stored_entries(FIRST_NAME), 40, every=0.1)
        self.shared['first_score'] = dict(entries)[FIRST_NAME]
        self.assertGreater(self.shared['first_score'], 0)
        self.done('c')

    def type_name(self, text):
        """Types into the table's name field once the game takes keys there."""
        b = self.browser
        # The table's first frame drops the keys pressed until then.
        b.held_frame(b.frames()[0] + 3)
        b.type(text)
        # Two characters are taken a frame.
        b.held_frame(b.frames()[0] + 2 * len(text) + 3)

    def stored_entries(self, *names):
        """The stored table's entries when it holds each of names."""
        stored = self.browser.stored_table()
        entries = table_entries(stored) if stored else []
        held = [name for name, _ in entries]
        return entries if all(name in held for name in names) else None

    # --- d: a reload while a name is entered keeps the score

    def test_d_a_reload_during_name_entry_keeps_the_score(self):
        self.needs('c')
        b = self.browser
        self.start_wave()
        keep('table-second-game', self.play_to_the_table())
        self.type_name(SECOND_TYPED)
        b.collect_console('d, before the reload')
        self.numbers['reload_to_first_frame_s'] = b.load(reload=True)
        self.passed.add('reload')
        stored = b.stored_table()
        self.shared['entries'] = entries = table_entries(stored) if stored else []
        scores = dict(entries)
        self.assertEqual(scores.get(FIRST_NAME), self.shared['first_score'],
                         'the first game\'s entry after the reload: %s' % entries)
        # The page asks the game to keep what it must not lose when it is left; the name so far
        # is filled up and the score stored with it.
        self.assertIn(SECOND_NAME, scores, 'the entry cut short by the reload: %s' % entries)
        self.assertGreater(scores[SECOND_NAME], 0)
        self.done('d')

    # --- e: after the reload the table shows the names

    def test_e_the_table_shows_the_names_after_the_reload(self):
        self.needs('c', 'reload')
        b = self.browser
        # The title as it comes after a load, left alone: the credits follow. The attract
        # screens are waited for on the page clock driven ahead, as a game played to its end.
        b.drive_clock(GAME_CLOCK_MS_PER_FRAME)
        try:
            b.wait_for_screen('the credits after the title', shows_credits, 80)
            # Space on the credits leads to the title, which leads to the table next.
            b.tap(Keys.SPACE)
            b.wait_for_screen('the title after Space on the credits', shows_title, 40)
            b.wait_for_screen('the table after the title', shows_table, 80)
        finally:
            b.free_clock()
        # Three frames a few apart: a star drifting across a name's letters spoils the one
        # frame it crosses them in, not the others.
        pictures = []
        for at_least in (0, 10, 20):
            frame, picture = b.held_frame(b.frames()[0] + at_least if at_least else 0)
            keep('table-after-reload-%d' % frame, picture)
            pictures.append(picture)
        self.assertTrue(shows_table(pictures[-1]), 'the table still shows')
        names = [name for name, _ in self.shared['entries']]
        self.assertIn(FIRST_NAME, names)
        for row, name in enumerate(names, start=1):
            if name not in (FIRST_NAME, SECOND_NAME):
                continue
            with self.subTest(name=name):
                self.check_table_name(pictures, row, name)
        self.done('e')

    def check_table_name(self, pictures, row, name):
        # Each row's names breathe in width (x scale 0.9 to 1.1 from frame to frame), so the
        # name is drawn afresh at each such scale and the closest taken. The table's letters
        # glow, so that the browser's have some more pixels at the strokes' joints: the letters
        # drawn here are found at the same pixels in the browser's, and the browser's within 2
        # pixels of them, each at 93 % or more (96 % to 100 % is usual; a name one letter off
        # gives below 90 %, another name below 60 %).
        # The best of the frames counts.
        y = table_row_y(row)
        rows, cols = slice(HEIGHT // 2 + y - 30, HEIGHT // 2 + y + 6), slice(250, 350)
        scales = ['%.2f' % (0.9 + i / 100) for i in range(21)]
        self.frameshot.draw('text', name, -140, y, *scales)
        drawn = {scale: without_specks(lettering(self.frameshot.frame('text-' + scale)[rows, cols]))
                 for scale in scales}
        matches = {}
        for index, picture in enumerate(pictures):
            shown = without_specks(lettering(picture[rows, cols]))
            for scale in scales:
                matches[(index, scale)] = min(found_in(drawn[scale], shown),
                                              found_in(shown, drawn[scale], 2))
        best = max(matches, key=matches.get)
        self.assertGreaterEqual(matches[best], 0.93,
                                '%s in row %d (closest in frame %d of %d, at x scale %s)' % (
                                    name, row, best[0] + 1, len(pictures), best[1]))

    # --- f: a pad

    def test_f_start_on_a_pad_starts_a_game(self):
        self.needs('a')
        b = self.browser
        with open(os.path.join(HERE, 'pad.js')) as f:
            b.add_page_script(f.read())
        b.load(reload=True)
        # With a pad the title offers it: "Press START for" and the pad's picture (its red
        # knob) where "No Joystick" stands without one.
        keep('title-with-pad', b.wait_for_screen(
            'the title offering the pad',
            lambda a: shows_title(a) and count(hud_red(a[505:560, 425:480])) > 20, 40))
        b.run('starwrackPad.press(%d, true);' % PAD_START)
        b.held_frame(b.frames()[0] + 3)
        b.run('starwrackPad.press(%d, false);' % PAD_START)
        b.wait_for_screen('the wave intro after Start on the pad', shows_wave_intro, 40)
        self.done('f')

    # --- g: the pace

    def test_g_the_game_keeps_its_pace_at_any_refresh(self):
        # The game steps 85 times a second of the page's clock whatever the browser's frame
        # rate: the browser calls it at the display's refresh, and it runs the steps that fell
        # due and draws one picture, what moves placed between the last two steps by the time
        # since the last. Driven at a 60 Hz display's refresh, a 144 Hz one and a 25 Hz one (a
        # busy browser's), the page's clock sees 85 steps a second within 2 %; each animation
        # frame shows one picture; and each picture shows the game's time as far on from the
        # one before as the display's refresh, evenly (at 60 Hz a step and a half and a step by
        # turns would be a stutter).
        b = self.browser
        for hz in (60, 144, 25):
            with self.subTest(refresh_hz=hz):
                b.drive_clock(1000 / hz)
                try:
                    # The first frame after the clock is taken may still see the wall clock's
                    # time.
                    b.held_frame(b.frames()[0] + 3)
                    b.run('starwrackProbe.recordPictures();')
                    t0, run0, shown0 = b.pace()
                    wait_for('2 s of the page\'s clock', lambda: b.pace()[0] >= t0 + 2, 120)
                    t1, run1, shown1 = b.pace()
                    pictures = b.run('var p = starwrackProbe.pictureSteps; '
                                     'starwrackProbe.pictureSteps = null; return p;')
                finally:
                    b.free_clock()
                elapsed = t1 - t0
                self.assertAlmostEqual((run1 - run0) / elapsed, STEPS_PER_SECOND,
                                       delta=STEPS_PER_SECOND * 0.02)
                self.assertAlmostEqual(shown1 - shown0, elapsed * hz, delta=1.5)
                advances = np.diff(np.array(pictures, dtype=float))
                self.assertGreater(len(advances), hz, 'pictures recorded at %d Hz' % hz)
                np.testing.assert_allclose(advances, STEPS_PER_SECOND / hz, rtol=0.02,
                                           err_msg='the game\'s time from picture to picture '
                                                   'at %d Hz, in steps' % hz)

    # --- h: the console

    def test_h_the_console_shows_no_error(self):
        self.browser.collect_console('the end')
        errors = ['%s: %s' % (step, entry['message']) for step, entry in self.browser.console
                  if entry['level'] == 'SEVERE']
        self.assertEqual(errors, [])


def keep(name, picture):
    """Keeps a picture for whoever looks into a failure, in the output folder."""
    if BrowserGame.output:
        Image.fromarray(picture.astype(np.uint8)).save(os.path.join(BrowserGame.output, name + '.png'))


def print_numbers(version, numbers):
    print('\nSTARWRACK in headless Chromium %s (SwiftShader WebGL 2), %d processors:' %
          (version, os.cpu_count()))
    if 'load_to_first_frame_s' in numbers:
        print('  from navigation to the first frame: %.2f s' % numbers['load_to_first_frame_s'])
    if 'reload_to_first_frame_s' in numbers:
        print('  from a reload to the first frame: %.2f s' % numbers['reload_to_first_frame_s'])
    if 'games_s' in numbers:
        print('  games played to their table: %s s' % ', '.join(
            '%.0f' % t for t in numbers['games_s']))
    for key, where in (('title', 'the title'), ('wave', 'a busy wave (fire held, comets breaking)')):
        if key in numbers:
            n = numbers[key]
            print('  %s, over %.1f s: %.1f game steps/s, %.1f frames shown/s, %.1f ms of the '
                  'browser\'s processor time per frame shown (%.2f processors busy)' % (
                      where, n['seconds'], n['steps_per_s'], n['shown_per_s'],
                      n['cpu_ms_per_shown'], n['cpu_share']))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build-web', default=os.path.join(ROOT, 'build-web'))
    parser.add_argument('--frameshot', default=os.path.join(ROOT, 'build', 'tests', 'frameshot'))
    parser.add_argument('--output', default=os.path.join(ROOT, 'build-web', 'browser-test'),
                        help='where the browser\'s frames are kept for a look after a failure')
    args, rest = parser.parse_known_args()
    os.makedirs(args.output, exist_ok=True)
    BrowserGame.output = args.output
    BrowserGame.build_web = os.path.abspath(args.build_web)
    BrowserGame.frameshot_program = os.path.abspath(args.frameshot)
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == '__main__':
    main()
