#!/usr/bin/python3
"""How long the page takes from navigation to its first frame, for two or more builds of it
side by side in one run: in Chromium, Firefox and WebKitGTK, each start in a browser of its own
with a fresh profile (nothing cached), and in Chromium again on a network throttled as a 3G
phone's (DevTools' network conditions: 750 kbit/s down and up, 100 ms latency). Builds are taken
in turn, each ROUNDS times; the table gives each start and each build's median over the first's.

Usage: page_start.py [--rounds N] SITE_DIR [SITE_DIR...]   (e.g. build-web/site)
"""
import argparse
import pathlib
import statistics
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "web"))
from browser import ENGINES, FRAME_PROBE, PageServer, wait_until  # noqa: E402

THROTTLED = {"offline": False, "latency": 100, "downloadThroughput": 750_000 / 8, "uploadThroughput": 750_000 / 8}


def first_frame_ms(engine_name, site, throttled=False):
    engine = ENGINES[engine_name]
    server = PageServer(site, probes=() if engine.preloads else [FRAME_PROBE])
    browser = None
    try:
        browser = engine()
        if engine.preloads:
            browser.add_probe(FRAME_PROBE)
        if throttled:
            browser.call("Network.emulateNetworkConditions", **THROTTLED)
        browser.navigate(server.url)
        return wait_until(lambda: browser.evaluate("window.plokFirstFrame"), 60, "the first frame")
    finally:
        if browser:
            browser.close()
        server.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("sites", nargs="+", type=pathlib.Path)
    args = parser.parse_args()
    for site in args.sites:
        if not (site / "index.html").is_file():
            sys.exit(f"page_start.py: no page in {site} (build it with scripts/build-web.sh)")
    cases = [(name, name, False) for name in ("chromium", "firefox", "webkit")]
    cases.append(("chromium, 750 kbit/s and 100 ms", "chromium", True))
    for label, engine, throttled in cases:
        times = {site: [] for site in args.sites}
        for _ in range(args.rounds):
            for site in args.sites:
                times[site].append(first_frame_ms(engine, site, throttled))
        base = statistics.median(times[args.sites[0]])
        for site in args.sites:
            median = statistics.median(times[site])
            runs = ", ".join(f"{t:.0f}" for t in times[site])
            print(f"{label:32} {str(site):28} {runs:>24} ms  median {median:5.0f} ms  x{median / base:.2f}", flush=True)


if __name__ == "__main__":
    main()
