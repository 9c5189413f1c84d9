#!/usr/bin/python3
"""The browser version of STARWRACK open in two tabs of one browser, which share its storage.

Each tab keeps the saved files in a memory of its own; what one tab stores must not erase what
the other stored, and the next table a tab stores holds the other's scores. Games are played in
Debian's headless Chromium as in browser_test.py, whose helpers these tests use; here the
high-score table is read from IndexedDB. A storage that gives a save up shows how the failure is
said, and a key chosen on the options screen is kept across a reload.

    /usr/bin/python3 tests/web/two_tabs_test.py [--build-web DIR] [-v] [-k PATTERN]
"""

import argparse
import os
import sys
import time
import unittest

from selenium.webdriver.common.keys import Keys

import browser_test as web

# Where the game keeps its settings in the page's home folder (F5 and F6, music quieter and louder,
# save them).
SETTINGS_PATH = '/home/web_user/.config/starwrack/settings'


class Tab:
    """One tab of the shared browser: the Browser's calls act on the tab shown last."""

    def __init__(self, browser, handle):
        self.browser, self.handle = browser, handle

    def show(self):
        self.browser.driver.switch_to.window(self.handle)
        return self.browser

    @staticmethod
    def open(browser, first):
        """The browser's first tab, or a new one set up as Browser sets up its first."""
        driver = browser.driver
        if not first:
            driver.switch_to.new_window('tab')
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': web.WIDTH, 'height': web.HEIGHT, 'deviceScaleFactor': 1,
                'mobile': False})
            with open(os.path.join(web.HERE, 'probe.js')) as f:
                browser.add_page_script(f.read())
        return Tab(browser, driver.current_window_handle)


class PageTest(unittest.TestCase):
    """A browser of its own and the page served for it."""
    build_web = None

    @classmethod
    def setUpClass(cls):
        for path in (web.CHROMIUM, web.CHROMEDRIVER):
            if not os.access(path, os.X_OK):
                raise AssertionError('%s is missing: run scripts/install-web-deps.sh' % path)
        for name in ('index.html', 'starwrack.js', 'starwrack.wasm'):
            if not os.path.isfile(os.path.join(cls.build_web, name)):
                raise AssertionError('%s/%s is missing: run scripts/build-web.sh' %
                                     (cls.build_web, name))
        cls.server = web.PageServer(cls.build_web)
        try:
            cls.browser = web.Browser(cls.server.url)
        except Exception:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            cls.browser.quit()
        finally:
            cls.server.stop()

    def stored_record(self, path):
        """A record's bytes as IndexedDB holds them in the page's database, or None."""
        contents = self.browser.run_async('''
            var done = arguments[arguments.length - 1];
            var name = arguments[0], path = arguments[1];
            var open = indexedDB.open(name);
            open.onerror = function () { done({error: String(open.error)}); };
            open.onsuccess = function () {
              var db = open.result;
              if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return done(null); }
              var get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA')
                          .get(path);
              get.onerror = function () { db.close(); done({error: String(get.error)}); };
              get.onsuccess = function () {
                db.close();
                var c = get.result && get.result.contents;
                done(c ? Array.from(new Uint8Array(c.buffer, c.byteOffset, c.length)) : null);
              };
            };
        ''', web.TABLE_DATABASE, path)
        if isinstance(contents, dict):
            raise AssertionError('IndexedDB cannot be read: %s' % contents['error'])
        return None if contents is None else bytes(contents)

    def stored_names(self):
        stored = self.stored_record(web.TABLE_PATH)
        return [name for name, _ in web.table_entries(stored)] if stored else []

    def wait_stored_names(self, what, names, timeout=20):
        """The stored table's names once it holds each of names."""
        return web.wait_for(what, lambda: (lambda held: held if all(
            n in held for n in names) else None)(self.stored_names()), timeout, every=0.1)


class TwoTabs(PageTest):
    """Tabs A and B of one browser, opened on the page one after the other; each step needs the
    ones before it."""
    passed = set()

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.a = Tab.open(cls.browser, True)
        cls.b = Tab.open(cls.browser, False)

    def needs(self, *steps):
        missing = [s for s in steps if s not in self.passed]
        if missing:
            self.fail('needs %s, which did not pass' % ', '.join(missing))

    # --- a game in a tab

    def start_wave(self, b):
        """From the attract screens to a wave in play, as browser_test.py does it."""
        deadline = time.monotonic() + 30
        while True:
            screen = b.wait_for_screen('the title or the credits',
                                       lambda a: web.shows_title(a) or web.shows_credits(a), 20)
            if web.shows_credits(screen):
                b.tap(Keys.SPACE)
                b.wait_for_screen('the title after Space on the credits', web.shows_title, 10)
            b.tap(Keys.SPACE)
            try:
                b.wait_for_screen('the wave intro after Space', web.shows_wave_intro, 3)
                break
            except AssertionError:
                if time.monotonic() > deadline:
                    raise
        b.tap(Keys.SPACE)
        b.wait_for_screen('the wave after Space on its intro', web.shows_hud, 10)

    def play_to_the_name(self, tab, typed):
        """A game in the tab, played to the table, where `typed` goes into the name field."""
        b = tab.show()
        self.start_wave(b)
        b.keys().key_down(Keys.UP).key_down(Keys.SPACE).perform()
        # Played on the page clock driven ahead, as browser_test.py plays its games.
        b.drive_clock(web.GAME_CLOCK_MS_PER_FRAME)
        try:
            b.wait_for_screen('the high-score table after the game', web.shows_table,
                              web.GAME_OVER_LIMIT_S)
        finally:
            b.free_clock()
            b.keys().key_up(Keys.UP).key_up(Keys.SPACE).perform()
        # The table's first frame drops the keys pressed until then; two are taken a frame.
        b.held_frame(b.frames()[0] + 3)
        b.type(typed)
        b.held_frame(b.frames()[0] + 2 * len(typed) + 3)

    def name_and_leave(self, tab):
        """Enter on the name field, then Escape: the table is stored as the title comes."""
        b = tab.show()
        b.tap(Keys.ENTER)
        b.held_frame(b.frames()[0] + 3)
        b.tap(Keys.ESCAPE)
        b.wait_for_screen('the title after Escape on the table', web.shows_title, 10)

    # --- the steps

    def test_a_a_settings_save_in_one_tab_keeps_the_others_scores(self):
        for tab in (self.a, self.b):
            tab.show().load()
        # B's memory holds the table as it was when B opened: no WEB.
        self.play_to_the_name(self.a, 'WEB')
        self.name_and_leave(self.a)
        self.wait_stored_names('WEB in the stored table', ['WEB'])
        b = self.b.show()
        settings = self.stored_record(SETTINGS_PATH)
        b.tap(Keys.F6)
        web.wait_for('B\'s settings saved after F6',
                     lambda: self.stored_record(SETTINGS_PATH) != settings, 10, every=0.1)
        self.assertIn('WEB', self.stored_names(), 'the table after B saved its settings')
        self.passed.add('a')

    def test_b_a_tab_stores_its_score_into_the_others_table(self):
        self.needs('a')
        # B's table is stored as the page is left, without a word from the browser's storage:
        # what B merges its score into must be what A stored.
        self.play_to_the_name(self.b, 'NU')
        self.b.show().load(reload=True)
        names = self.wait_stored_names('NU_ in the stored table after B\'s reload', ['NU_'])
        self.assertIn('WEB', names, 'A\'s entry once B stored its score')
        self.passed.add('b')

    def test_c_two_tabs_storing_at_once_keep_both_scores(self):
        self.needs('b')
        self.play_to_the_name(self.a, 'ONE')
        self.play_to_the_name(self.b, 'TWO')
        # The browser's storage held by a transaction of the test's own: both tabs store before
        # either hears of the other's store; IndexedDB then runs their transactions in turn.
        b = self.b.show()
        b.run('''
            var hold = window.starwrackHold = {held: false, release: false, over: false};
            var open = indexedDB.open(arguments[0]);
            open.onsuccess = function () {
              var db = open.result;
              var t = db.transaction(['FILE_DATA'], 'readwrite');
              t.oncomplete = t.onabort = function () { db.close(); hold.over = true; };
              var store = t.objectStore('FILE_DATA');
              (function ask() {
                store.get('').onsuccess = function () {
                  hold.held = true;
                  if (!hold.release) ask();
                };
              })();
            };
        ''', web.TABLE_DATABASE)
        web.wait_for('the storage held', lambda: b.run('return window.starwrackHold.held;'), 10)
        try:
            self.name_and_leave(self.a)
            self.name_and_leave(self.b)
        finally:
            b = self.b.show()
            b.run('window.starwrackHold.release = true;')
            web.wait_for('the storage let go', lambda: b.run(
                'return window.starwrackHold.over;'), 10)
        names = self.wait_stored_names('ONE and TWO in the stored table', ['ONE', 'TWO'])
        for name in ('WEB', 'NU_'):
            self.assertIn(name, names)
        self.passed.add('c')

    def test_d_the_console_shows_no_error(self):
        errors = []
        for tab in (self.a, self.b):
            b = tab.show()
            errors += [entry['message'] for entry in b.driver.get_log('browser')
                       if entry['level'] == 'SEVERE']
        self.assertEqual(errors, [])


class FailingStorage(PageTest):
    """The browser's storage refusing a save, as a full disk makes it: each write of the save
    fails with an error, or the writes are done but the transaction ends in an abort."""

    # Put into the page: while `starwrackGiveUp` names a way, the storage refuses the saves.
    # Each write fails: it is made as an add of a record that is there already. The transaction
    # aborts: where it would commit, that is once its last write is done, or when it is told to.
    GIVE_UP = '''
        var realPut = IDBObjectStore.prototype.put;
        var realCommit = IDBTransaction.prototype.commit;
        var waiting = new Map();
        window.starwrackGiveUp = null;
        IDBObjectStore.prototype.put = function (value, key) {
          var way = window.starwrackGiveUp;
          if (way === 'each write fails') return this.add(value, key);
          var request = realPut.apply(this, arguments);
          var transaction = this.transaction;
          if (!way) return request;
          waiting.set(transaction, (waiting.get(transaction) || 0) + 1);
          request.addEventListener('success', function () {
            var left = waiting.get(transaction) - 1;
            waiting.set(transaction, left);
            if (left === 0 && waiting.get(transaction) !== 'aborted') transaction.abort();
          });
          return request;
        };
        IDBTransaction.prototype.commit = function () {
          if (!window.starwrackGiveUp || !waiting.has(this)) return realCommit.apply(this);
          waiting.set(this, 'aborted');
          this.abort();
        };
    '''

    def test_a_failed_save_is_said_once_and_play_goes_on(self):
        b = self.browser
        b.load()
        b.run(self.GIVE_UP)
        # Every record of the settings' save is there once they have been saved. (Each volume
        # key changes them: the music's volume goes from 7 of 10 to 6, 5, 4, then 5, 6.)
        b.tap(Keys.F5)
        web.wait_for('the settings saved', lambda: self.stored_record(SETTINGS_PATH), 10,
                     every=0.1)
        for way, key in (('each write fails', Keys.F5), ('the transaction aborts', Keys.F6)):
            with self.subTest(way=way):
                b.driver.get_log('browser')
                b.run('window.starwrackGiveUp = arguments[0];', way)
                b.tap(key)
                said = []

                def failures():
                    said.extend(e['message'] for e in b.driver.get_log('browser')
                                if e['level'] == 'SEVERE')
                    return said
                web.wait_for('the failed save in the console', failures, 10, every=0.1)
                # A transaction of the test's own, begun after the failed save's, ends after
                # it: every word of that save is in the console by then.
                b.run_async('''
                    var done = arguments[arguments.length - 1];
                    var open = indexedDB.open(arguments[0]);
                    open.onsuccess = function () {
                      var t = open.result.transaction(['FILE_DATA'], 'readonly');
                      t.objectStore('FILE_DATA').get('');
                      t.oncomplete = t.onabort = function () { open.result.close(); done(); };
                    };
                    open.onerror = function () { done(); };
                ''', web.TABLE_DATABASE)
                failures()
                self.assertEqual(len(said), 1, said)
                self.assertIn('could not be saved', said[0])
                # The game plays on, and its next save is stored.
                b.run('window.starwrackGiveUp = null;')
                frames = b.frames()[0]
                web.wait_for('frames after the failed save', lambda: b.frames()[0] > frames + 30,
                             10)
                settings = self.stored_record(SETTINGS_PATH)
                b.tap(key)
                web.wait_for('the settings saved after the failure',
                             lambda: self.stored_record(SETTINGS_PATH) != settings, 10, every=0.1)


class ChosenKeys(PageTest):
    """A control's key chosen on the options screen is stored with the settings and is the
    control's key again after a reload."""

    def setting_line(self, name):
        """The value of `name` in the stored settings, or None."""
        stored = self.stored_record(SETTINGS_PATH)
        for line in (stored or b'').decode('utf-8', 'replace').splitlines():
            key, _, value = line.partition('=')
            if key.strip() == name:
                return value.strip()
        return None

    # The page's clock moves on a 60 Hz display's frame at each animation frame, however busy
    # the machine: the title, shown first after a load, stays for hundreds of frames, and the
    # keys are pressed a few frames apart within them.
    CLOCK_MS_PER_FRAME = 1000 / 60

    def choose(self, down, key):
        """From the title: O opens the options, `down` presses of Down reach a control, Enter
        chooses it and `key` becomes its key."""
        b = self.browser
        b.wait_for_screen('the title', web.shows_title, 40)
        for press in ['o'] + [Keys.DOWN] * down + [Keys.ENTER, key]:
            b.tap(press)
            # One key a frame, each in a frame of its own.
            b.held_frame(b.frames()[0] + 3)

    def test_a_chosen_key_is_kept_across_a_reload(self):
        b = self.browser
        b.load(clock_ms_per_frame=self.CLOCK_MS_PER_FRAME)
        # Music, effects, sound, then the keyboard's controls: fire is the eighth entry in the
        # browser, which has no display entry.
        self.choose(7, 'x')
        web.wait_for('fire on X in the stored settings',
                     lambda: self.setting_line('key_fire') == 'X', 10, every=0.1)
        b.load(reload=True, clock_ms_per_frame=self.CLOCK_MS_PER_FRAME)
        # X chosen for thrust swaps with the control that has it: fire, if the reloaded game
        # took its keys from the storage, which then gets thrust's Up. A game that started from
        # the defaults would leave fire on Space.
        self.choose(5, 'x')
        web.wait_for('thrust on X in the stored settings',
                     lambda: self.setting_line('key_thrust') == 'X', 10, every=0.1)
        self.assertEqual(self.setting_line('key_fire'), 'Up')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build-web', default=os.path.join(web.ROOT, 'build-web'))
    args, rest = parser.parse_known_args()
    PageTest.build_web = os.path.abspath(args.build_web)
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == '__main__':
    main()
