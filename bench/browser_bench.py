#!/usr/bin/python3
"""The browser version's numbers in Debian's headless Chromium: how long the page takes to its
first frame, and the game's pace and the browser's processor time on the title and in a busy
wave. Prints one table and judges nothing (take it on a quiet machine).

    /usr/bin/python3 bench/browser_bench.py [--build-web DIR] [--seconds S]

Build the page first (scripts/build-web.sh); the browser comes from
scripts/install-web-deps.sh.
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web'))

from selenium.webdriver.common.keys import Keys  # noqa: E402

import browser_test as web  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build-web', default=os.path.join(ROOT, 'build-web'))
    parser.add_argument('--seconds', type=float, default=5,
                        help='how long each pace is measured (5 s by default)')
    args = parser.parse_args()
    build_web = os.path.abspath(args.build_web)
    for name in ('index.html', 'starwrack.js', 'starwrack.wasm'):
        if not os.path.isfile(os.path.join(build_web, name)):
            sys.exit('%s/%s is missing: run scripts/build-web.sh' % (build_web, name))

    numbers = {}
    server = web.PageServer(build_web)
    browser = None
    try:
        browser = web.Browser(server.url)
        numbers['load_to_first_frame_s'] = browser.load()
        # The title as it comes after a load, left alone.
        time.sleep(0.3)
        numbers['title'] = browser.measure(args.seconds)
        # A busy wave: the ship firing all the time, comets and splinters breaking up.
        web.start_wave(browser)
        browser.keys().key_down(Keys.UP).key_down(Keys.SPACE).perform()
        time.sleep(1)
        numbers['wave'] = browser.measure(args.seconds)
        browser.keys().key_up(Keys.UP).key_up(Keys.SPACE).perform()
        numbers['reload_to_first_frame_s'] = browser.load(reload=True)
        version = browser.driver.capabilities.get('browserVersion', '?')
    finally:
        if browser:
            browser.quit()
        server.stop()
    web.print_numbers(version, numbers)


if __name__ == '__main__':
    main()
