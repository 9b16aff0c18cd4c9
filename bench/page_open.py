"""How long headless Chromium takes to open a page of vornisk-cli book --output NAME.html,
until its script has set up every problem; best and median of 5 loads each.

    /usr/bin/python3 bench/page_open.py PAGE.html...
"""

import os
import statistics
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

options = webdriver.ChromeOptions()
for argument in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1200,1000",
                 "--user-data-dir=" + tempfile.mkdtemp(prefix="vornisk-page-bench-")]:
    options.add_argument(argument)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
try:
    for page in sys.argv[1:]:
        times = []
        for _ in range(5):
            start = time.monotonic()
            driver.get("file://" + os.path.abspath(page))
            while not driver.execute_script("return document.body.classList.contains('ready')"):
                time.sleep(0.005)
            times.append(time.monotonic() - start)
        print("%s: %d bytes, ready in %.2f s best, %.2f s median" %
              (page, os.path.getsize(page), min(times), statistics.median(times)))
finally:
    driver.quit()
