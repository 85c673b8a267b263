#!/usr/bin/env python3
"""From navigation to each program's revealed picture in the browser, and
the bytes the page fetched for it: headless Chromium loads the served site
(localhost, served as scripts/web serves it: compressed, the code as
application/wasm; the browser's cache and the service worker bypassed, so
every load is cold) RUNS times per program, and the page reports when it first
drew the revealed picture (at least eight colours). Prints the median and
the spread of each, beside the goals (100 ms, 200 KB). Builds nothing.

    page_load.py SITE_DIR [RUNS]

SITE_DIR  the built site, e.g. build-web/site (bash scripts/web --build)
RUNS      loads per program (default 5)
"""
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from serve_site import Site  # noqa: E402  the site served as scripts/web serves it

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    print("page_load: python3-selenium is missing (bash scripts/install-deps --browser-tests)")
    sys.exit(77)

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
PROGRAMS = ("hotcmd", "pixsmith")
GOAL_MS, GOAL_KB = 100, 200


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    site = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 5
    if not os.path.exists(os.path.join(site, "hotcmd.wasm")):
        print(f"page_load: no site in {site} (bash scripts/web --build)")
        return 2
    server = Site(site)
    url = server.url
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                "--window-size=1280,900"):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    failed = False  # a goal not met: said, not an error
    try:
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
        # One load first: the browser's own start-up is not the page's.
        driver.get(url + "?program=hotcmd")
        for program in PROGRAMS:
            times, sizes = [], []
            for _ in range(runs):
                driver.get("about:blank")
                driver.get(f"{url}?program={program}")
                end = time.monotonic() + 30
                shown = 0
                while not shown and time.monotonic() < end:
                    shown = driver.execute_script("return window.merokPage ? merokPage.revealedAt : 0")
                    if not shown:
                        time.sleep(0.02)
                if not shown:
                    print(f"{program}: the picture was not revealed within 30 s")
                    return 1
                # Every fetch of the page's start has ended by the time its picture shows.
                fetched = driver.execute_script(
                    "return performance.getEntriesByType('navigation').concat("
                    "performance.getEntriesByType('resource')).filter((e) => e.startTime <= arguments[0])"
                    ".map((e) => [e.name, e.transferSize]);", shown)
                timeline = driver.execute_script(
                    "return performance.getEntriesByType('mark').map((e) => [e.name, e.startTime]).concat("
                    "performance.getEntriesByType('resource').map((e) => ['fetched ' + e.name.split('/').pop(), "
                    "e.responseEnd])).sort((a, b) => a[1] - b[1]);")
                times.append(shown)
                sizes.append(sum(size for _, size in fetched))
            ms, kb = statistics.median(times), statistics.median(sizes) / 1000
            names = ", ".join(sorted(os.path.basename(n.split("?")[0]) or "index.html" for n, _ in fetched))
            ok = ms <= GOAL_MS and kb <= GOAL_KB
            failed |= not ok
            print(f"{program:9s} revealed picture {ms:6.1f} ms after navigation (median of {runs}; "
                  f"{min(times):.1f} to {max(times):.1f}), goal {GOAL_MS} ms; "
                  f"fetched {kb:.1f} KB, goal {GOAL_KB} KB{'' if ok else '  -- over a goal'}")
            print(f"          files: {names}")
            print("          the last load: " + ", ".join(f"{n.replace('merok: ', '')} {t:.0f}" for n, t in timeline))
    finally:
        driver.quit()
        server.close()
    if failed:
        print("page_load: a goal is not met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
