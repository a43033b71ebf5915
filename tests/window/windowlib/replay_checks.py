"""Replays of the window tests' sessions, headless, checked against what the
window showed.

Every session of window_tests.py is recorded (--record). Once a test has
passed, each of its sessions that ended by itself with exit code 0 is
replayed with --replay FILE --headless, twice:

- a session that reached "Press any key to continue" must replay to the same
  outcome: the winner and the method the winner screen showed, and the final
  table row for row as the window showed it;
- a session that was closed or broken off earlier must replay to where it
  stopped and say so, at the statement its recording ends with;
- both replays must print the same bytes and exit with 0.

Only the standard library is used; screens are anything with row_text(row).
"""

import os
import shutil
import subprocess
import tempfile

PRESS_ANY_KEY = "Press any key to continue"
METHODS = {
    "BY A KNOCKOUT! (KO)": "knockout",
    "BY A TECHNICAL KNOCKOUT (TKO)": "technical knockout",
    "BY HIGHEST SCORE!": "points",
}


class RecordedSession:
    """Where a session records itself, and the screens worth comparing."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="boxing-recording-")
        self.path = os.path.join(self.folder, "session.rec")
        self.winner_screen = None
        self.table_screen = None

    def arguments(self):
        return ["--record", self.path]

    def seen(self, shot):
        """Keeps the last winner screen and the last final table."""
        if shot.row_text(1).startswith("AND THE WINNER IS") and shot.row_text(2).strip():
            self.winner_screen = shot
        if shot.row_text(30).startswith(PRESS_ANY_KEY):
            self.table_screen = shot

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def replay_headless(executable, path):
    """(exit code, stdout, stderr) of a headless replay, with no display to use."""
    without_display = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
    try:
        result = subprocess.run([executable, "--replay", path, "--headless"],
                                capture_output=True, timeout=60, env=without_display)
    except subprocess.TimeoutExpired:
        return None, "", "the headless replay ran for over 60 s"
    return (result.returncode, result.stdout.decode("utf-8", "replace"),
            result.stderr.decode("utf-8", "replace"))


def outcome_items(text):
    """{'winner': ..., 'method': ..., 'round': ...} and the table rows."""
    items, table = {}, []
    for line in text.splitlines():
        key, _, value = line.partition(" ")
        if key == "table":
            table.append(value)
        elif key in ("winner", "method", "round"):
            items[key] = value
    return items, table


def check_session(executable, session, report):
    """None when the replays agree with the window, else what differs."""
    if not os.path.exists(session.path):
        return "the session left no recording"
    with open(session.path, encoding="utf-8") as f:
        recorded = f.read().splitlines()
    code, out, err = replay_headless(executable, session.path)
    again = replay_headless(executable, session.path)
    if again != (code, out, err):
        return "two replays of the same recording differ"
    if code != 0:
        return f"the replay exited with {code}: {err.strip()}"
    ends = [line for line in recorded if line.startswith("end ")]
    if ends and ends[-1].endswith(" stopped"):
        _, step, line, _ = ends[-1].split(" ")
        expected = f"the recording ends at statement {line} (step {step}), before the game's end"
        if out.strip() != expected:
            return f"the replay says {out.strip()!r}, expected {expected!r}"
        report(f"replayed to statement {line}, where the session stopped")
        return None
    items, table = outcome_items(out)
    if "winner" not in items:
        return f"the replay printed no outcome: {out.strip()!r}"
    if session.winner_screen is not None:
        shown = session.winner_screen.row_text(2).rstrip()
        if items["winner"] != shown:
            return f"the replay's winner is {items['winner']!r}, the window showed {shown!r}"
        method = session.winner_screen.row_text(3).rstrip()
        # A screenshot can come between the name and its method line.
        if method and METHODS.get(method) != items["method"]:
            return f"the replay's method is {items['method']!r}, the window showed {method!r}"
    if session.table_screen is not None:
        shown = [session.table_screen.row_text(row).rstrip() for row in range(1, 7)]
        if table != shown:
            return "the replay's final table differs from the window's:\n" + "\n".join(
                f"  {a!r}\n  {b!r}" for a, b in zip(table, shown) if a != b)
    report(f"replayed: {items['winner']} by {items['method']} in round {items['round']}"
           + (", the table as the window showed it" if session.table_screen else ""))
    return None
