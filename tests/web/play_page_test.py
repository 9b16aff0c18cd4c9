"""The HTML page of `vornisk-cli book --output NAME.html`, played in headless Chromium.

Every move is made as a person makes it: a click on the piece's square, then one on the
target square, at the squares' places on the drawn board. The page's contract for scripts is
what is checked: each problem's data-fen (the full FEN of its board at every moment), its
role="status" sentence, the promotion buttons' data-piece, the solved count.

Run by ctest as: /usr/bin/python3 play_page_test.py VORNISK_CLI
With VORNISK_PAGE_SHOTS=FOLDER set, it also leaves screenshots and a printed PDF there.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

CLI = None
SHOTS = os.environ.get("VORNISK_PAGE_SHOTS")

# A mate in 2 with a try: 1. Qc2? is refuted by 1... Ne4!; 1. Re2! and 1. Qg3! are right.
TRY_PROBLEM = "8/8/3nR3/8/8/3Q4/8/1K5k w - - dm 2;"
# Mates in 1 by promotion (to a queen or a rook; a knight or a bishop lets the king out), for
# White and for Black, by an en-passant capture and by castling (and by the king's discoveries).
PROMOTION = "k7/4P3/1K6/8/8/8/8/8 w - - dm 1;"
BLACK_PROMOTION = "8/8/8/8/8/1k6/4p3/K7 b - - dm 1;"
EN_PASSANT = "5B2/4N3/8/R2pP2k/8/6K1/8/8 w - d6 dm 1;"
CASTLING = "1R6/8/8/3B4/8/8/8/k3K2R w K - dm 1;"
# A mate in 1 where 1. Ka6? leaves Black no move: a wrong move with no reply.
STALEMATE = "k7/2Q5/1K6/8/8/8/8/8 w - - dm 1;"
DEEP = ["8/3Q2R1/5k2/8/1p6/8/5K2/5n2 w - - dm 3;",
        "8/3k4/8/8/8/8/8/KR5R w - - dm 4;",
        "8/8/4k3/8/8/8/8/KR5R w - - dm 5;"]


def run_cli(*args, stdin=None):
    return subprocess.run([CLI, *args], input=stdin, capture_output=True, text=True, timeout=300)


def wait_for(condition, timeout=3.0, what="condition"):
    """Polls condition until it gives something true, within timeout seconds of the call."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("not within %.1f s: %s" % (timeout, what))
        time.sleep(0.01)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vornisk-page-test-")
        options = webdriver.ChromeOptions()
        for argument in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--window-size=1200,1000",
                         "--user-data-dir=" + os.path.join(cls.folder, "profile")]:
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def open_page(self, lines, name="page.html", *extra):
        epd = os.path.join(self.folder, name + ".epd")
        with open(epd, "w") as f:
            f.write("\n".join(lines) + "\n")
        page = os.path.join(self.folder, name)
        result = run_cli("book", *extra, "--output", page, epd)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.driver.get("file://" + page)
        wait_for(lambda: self.driver.execute_script(
            "return document.body.classList.contains('ready')"), 10, "the page's script ran")
        self.driver.get_log("browser")  # what loading said is checked where it matters
        return page

    def problem(self, number):
        return self.driver.find_element(By.ID, "problem-%d" % number)

    def fen(self, problem):
        return problem.get_attribute("data-fen")

    def status(self, problem):
        return problem.find_element(By.CSS_SELECTOR, "[role=status]").text

    def click_square(self, problem, square):
        board = problem.find_element(By.CSS_SELECTOR, ".board")
        black = "orientation-black" in board.get_attribute("class")
        file, rank = "abcdefgh".index(square[0]), int(square[1]) - 1
        column, row = (7 - file, rank) if black else (file, 7 - rank)
        size = board.size
        x = (column + 0.5) * size["width"] / 8 - size["width"] / 2
        y = (row + 0.5) * size["height"] / 8 - size["height"] / 2
        ActionChains(self.driver).move_to_element_with_offset(board, int(x), int(y)).click().perform()

    def move(self, problem, key):
        self.driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", problem)
        # A board is drawn as it comes into view, as a person scrolls to it.
        wait_for(lambda: "live" in problem.get_attribute("class"), what="the board drawn")
        self.click_square(problem, key[:2])
        self.click_square(problem, key[2:4])
        if len(key) == 5:
            button = problem.find_element(By.CSS_SELECTOR, '[data-piece="%s"]' % key[4])
            wait_for(button.is_displayed, what="the promotion buttons")
            button.click()

    def watch(self, problem):
        """From now on the page records, by its own clock, each press on the problem's board and
        each change of its data-fen, so that a busy machine's slow polling does not count."""
        self.driver.execute_script("""
            var p = arguments[0];
            window.pageLog = {presses: [], fens: []};
            p.addEventListener('mousedown', function () {
              window.pageLog.presses.push(performance.now()); }, true);
            new MutationObserver(function () {
              window.pageLog.fens.push([performance.now(), p.dataset.fen]);
            }).observe(p, {attributes: true, attributeFilter: ['data-fen']});""", problem)

    def seconds_after_move(self, fen):
        """Seconds from the last press (the click on the target square) to the first time the
        board showed fen after it."""
        log = self.driver.execute_script("return window.pageLog")
        pressed = log["presses"][-1]
        shown = [t for t, f in log["fens"] if f == fen and t >= pressed]
        self.assertTrue(shown, (fen, log))
        return (shown[0] - pressed) / 1000

    def right_keys(self, problem):
        """The moves the solver (vornisk-cli solve, not the page) names as right at the board's
        position, with the moves left read from the status, as board keys ("e2e4", "e7e8q").
        The page's data translates the SAN to keys; which moves are right comes from the solver."""
        fen = self.fen(problem)
        moves_left = int(wait_for(lambda: self.status(problem).rstrip(".")[-1:].isdigit()
                                  and self.status(problem).rstrip(".")[-1]))
        result = run_cli("solve", "--notation", "standard", "--depth", str(moves_left),
                         " ".join(fen.split()[:4]))
        self.assertEqual(result.returncode, 0, result.stderr)
        bm = result.stdout.split(" bm ")[1].split(";")[0].split()
        keys = self.driver.execute_script("""
            var problem = arguments[0], fields = arguments[1], wanted = arguments[2];
            var data = JSON.parse(document.getElementById('problem-data').textContent);
            var positions = data.problems[Number(problem.dataset.number) - 1].positions;
            var answers = positions.find(function (p) { return p[0] === fields; })[2];
            return Object.keys(answers).filter(function (k) {
              return wanted.indexOf(answers[k].split('|')[1]) >= 0; });""",
            problem, " ".join(fen.split()[:4]), bm)
        self.assertEqual(len(keys), len(bm), (fen, bm, keys))
        return keys

    def test_right_move_is_answered_and_the_mate_solves(self):
        self.open_page([TRY_PROBLEM, PROMOTION])
        p = self.problem(1)
        start = self.fen(p)
        self.assertEqual(start, "8/8/3nR3/8/8/3Q4/8/1K5k w - - 0 1")
        self.assertIn("Solved 0 of 2", self.driver.find_element(By.ID, "solved-count").text)
        self.watch(p)
        self.move(p, "e6e2")
        # Black's defence follows within a second, named in the status; White is to move again.
        wait_for(lambda: self.fen(p).split()[1] == "w" and self.fen(p) != start,
                 what="Black's defence")
        self.assertLess(self.seconds_after_move(self.fen(p)), 1.0)
        # The status may be read a moment before the sentence shows on a busy machine.
        wait_for(lambda: re.match(r"^1\. Re2! \S+\. White to mate in 1\.$", self.status(p)),
                 what="the defence named in the status")
        reply = self.status(p).split()[2].rstrip(".")
        self.assertTrue(self.fen(p).endswith(" 2"), self.fen(p))
        mates = self.right_keys(p)
        self.assertTrue(mates, "the defence " + reply + " leaves a mate in 1")
        self.move(p, mates[0])
        wait_for(lambda: "Solved" in self.status(p), what="Solved")
        self.assertRegex(self.status(p), r"^2\. \S+# Solved!$")
        self.assertIn("Solved 1 of 2", self.driver.find_element(By.ID, "solved-count").text)
        # Start again: the start position, and the problem still counts as solved.
        p.find_element(By.CSS_SELECTOR, ".restart").click()
        self.assertEqual(self.fen(p), start)
        self.assertIn("Solved 1 of 2", self.driver.find_element(By.ID, "solved-count").text)

    def test_wrong_move_is_refuted_then_taken_back(self):
        self.open_page([TRY_PROBLEM])
        p = self.problem(1)
        start = self.fen(p)
        self.watch(p)
        self.move(p, "d3c2")
        wait_for(lambda: "Ne4!" in self.status(p), what="the refutation named")
        self.assertTrue(self.status(p).startswith("1. Qc2? Ne4! refutes it"), self.status(p))
        # The refutation is shown on the board, then the move is taken back, within a second.
        refuted = "8/8/4R3/8/4n3/8/2Q5/1K5k w - - 2 2"
        wait_for(lambda: self.fen(p) == start and "Taken back" in self.status(p),
                 what="the take-back")
        self.assertLess(self.seconds_after_move(refuted), self.seconds_after_move(start))
        self.assertLess(self.seconds_after_move(start), 1.0)
        # The board plays on: the key is still accepted.
        self.move(p, "e6e2")
        wait_for(lambda: "White to mate in 1" in self.status(p), what="the defence after the key")
        # Take back undoes the key and its defence.
        p.find_element(By.CSS_SELECTOR, ".take-back").click()
        self.assertEqual(self.fen(p), start)

    def test_promotion_asks_for_the_piece(self):
        self.open_page([PROMOTION, BLACK_PROMOTION])
        white, black = self.problem(1), self.problem(2)
        start = self.fen(white)
        # Cancel puts the pawn back, and the board plays on.
        self.click_square(white, "e7")
        self.click_square(white, "e8")
        cancel = white.find_element(By.CSS_SELECTOR, ".promotion .cancel")
        wait_for(cancel.is_displayed, what="the promotion buttons")
        cancel.click()
        self.assertFalse(cancel.is_displayed())
        self.assertEqual(self.fen(white), start)
        # A knight lets the king out: refuted, taken back.
        self.move(white, "e7e8n")
        wait_for(lambda: "e8=N?" in self.status(white) and "Kb8!" in self.status(white),
                 what="the knight's refutation")
        wait_for(lambda: self.fen(white) == start, what="the take-back")
        self.move(white, "e7e8q")
        wait_for(lambda: "Solved" in self.status(white), what="Solved")
        self.assertEqual(self.fen(white), "k3Q3/8/1K6/8/8/8/8/8 b - - 0 1")
        # Black to move: the board is seen from Black's side, and a rook mates as well.
        board = black.find_element(By.CSS_SELECTOR, ".board")
        self.assertIn("orientation-black", board.get_attribute("class"))
        self.move(black, "e2e1r")
        wait_for(lambda: "Solved" in self.status(black), what="Solved")
        self.assertEqual(self.fen(black), "8/8/8/8/8/1k6/8/K3r3 w - - 0 2")
        self.assertIn("1... e1=R# Solved!", self.status(black))
        self.assertIn("Solved 2 of 2", self.driver.find_element(By.ID, "solved-count").text)
        if SHOTS:
            self.driver.save_screenshot(os.path.join(SHOTS, "promotion.png"))

    def test_en_passant_and_castling_keys(self):
        self.open_page([EN_PASSANT, CASTLING])
        ep, castle = self.problem(1), self.problem(2)
        self.move(ep, "e5d6")
        wait_for(lambda: "Solved" in self.status(ep), what="Solved")
        self.assertEqual(self.fen(ep), "5B2/4N3/3P4/R6k/8/6K1/8/8 b - - 0 1")
        self.assertIn("exd6#", self.status(ep))
        self.move(castle, "e1g1")
        wait_for(lambda: "Solved" in self.status(castle), what="Solved")
        self.assertEqual(self.fen(castle), "1R6/8/8/3B4/8/8/8/k4RK1 b - - 1 1")
        self.assertIn("O-O#", self.status(castle))

    def test_stalemate_is_wrong_and_taken_back(self):
        self.open_page([STALEMATE])
        p = self.problem(1)
        start = self.fen(p)
        self.move(p, "b6a6")
        wait_for(lambda: self.status(p).startswith("1. Ka6? stalemate"), what="the stalemate")
        self.assertEqual(self.fen(p), "k7/2Q5/K7/8/8/8/8/8 b - - 1 1")
        wait_for(lambda: self.fen(p) == start and "Taken back" in self.status(p),
                 what="the take-back")
        self.move(p, "c7b7")
        wait_for(lambda: "Qb7# Solved!" in self.status(p), what="Solved")

    def test_deep_problems_are_played_to_the_mate(self):
        self.open_page(DEEP)
        for number, depth in [(1, 3), (2, 4), (3, 5)]:
            p = self.problem(number)
            for move_number in range(1, depth + 1):
                if depth - move_number + 1 <= 3:
                    key = self.right_keys(p)[0]
                else:
                    # Deeper than solve looks: a move the page calls right, which the model's
                    # own tests check against the solver.
                    key = self.driver.execute_script("""
                        var p = arguments[0], fields = arguments[1];
                        var data = JSON.parse(document.getElementById('problem-data').textContent);
                        var answers = data.problems[Number(p.dataset.number) - 1].positions.find(
                            function (q) { return q[0] === fields; })[2];
                        return Object.keys(answers).find(function (k) {
                            return answers[k][0] !== 'w'; });""",
                        p, " ".join(self.fen(p).split()[:4]))
                self.move(p, key)
                if move_number < depth:
                    wait_for(lambda: "White to mate in %d" % (depth - move_number)
                             in self.status(p), what="the defence at move %d" % move_number)
                    self.assertTrue(self.fen(p).endswith(" %d" % (move_number + 1)))
            wait_for(lambda: "Solved" in self.status(p), what="Solved")
            self.assertTrue(self.status(p).startswith("%d. " % depth), self.status(p))

    def test_opens_without_network_and_loads_nothing(self):
        self.driver.set_network_conditions(offline=True, latency=0, download_throughput=0,
                                           upload_throughput=0)
        try:
            page = self.open_page([TRY_PROBLEM, CASTLING], "offline.html")
            self.assertEqual(self.driver.execute_script(
                "return performance.getEntriesByType('resource').length"), 0)
            csp = self.driver.find_element(
                By.CSS_SELECTOR, 'meta[http-equiv="Content-Security-Policy"]')
            self.assertIn("default-src 'none'", csp.get_attribute("content"))
            # The policy forbids any load, and the page broke none of it: no error was logged.
            self.driver.get("file://" + page)
            wait_for(lambda: self.driver.execute_script(
                "return document.body.classList.contains('ready')"), 10, "the page's script")
            errors = [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
            self.assertEqual(errors, [])
            pieces = self.driver.execute_script(
                "return document.querySelectorAll('#problem-1 .board piece.white').length")
            self.assertEqual(pieces, 3)
            p = self.problem(1)
            self.move(p, "e6e2")
            wait_for(lambda: "White to mate in 1" in self.status(p), what="the defence")
        finally:
            self.driver.set_network_conditions(offline=False, latency=0,
                                               download_throughput=-1, upload_throughput=-1)

    def test_a_hundred_problems_load_and_answer_at_once(self):
        generated = run_cli("generate", "--count", "100", "--seed", "7", "--depth", "2",
                            "--material", "KQRvKN")
        self.assertEqual(generated.returncode, 0, generated.stderr)
        lines = generated.stdout.splitlines()
        self.assertEqual(len(lines), 100)
        self.open_page(lines, "hundred.html")
        # Every problem shows its pieces: a drawn board near the view, the styles' diagram
        # further down until it is scrolled to.
        count = self.driver.execute_script("""
            return Array.from(document.querySelectorAll('.problem')).filter(function (p) {
              var shown = p.querySelector(p.classList.contains('live') ? '.board' : '.print-board');
              return getComputedStyle(shown).display !== 'none' &&
                     shown.getBoundingClientRect().width > 100 &&
                     shown.querySelectorAll('piece').length > 0; }).length""")
        self.assertEqual(count, 100)
        last = self.problem(100)
        self.driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", last)
        keys = self.right_keys(last)
        start = self.fen(last)
        self.move(last, keys[0])
        wait_for(lambda: self.fen(last) != start and self.fen(last).split()[1] == "w"
                 or "Solved" in self.status(last), what="the answer on the last board")
        if SHOTS:
            self.driver.save_screenshot(os.path.join(SHOTS, "hundred.png"))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: play_page_test.py VORNISK_CLI [unittest arguments]")
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
