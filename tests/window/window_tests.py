#!/usr/bin/env python3
"""Window tests: the real executable under Xvfb, played as a person plays it.

Usage: window_tests.py EXECUTABLE [SUITE ...] [--jobs N] [--only NAME ...]
                        [--list] [--output DIR] [--sanitized]

Runs the cases of every suite in suites/ (or of the suites named, as files or
by name), side by side in N jobs that each own an X server: the screens
against the script tests' references, whole fights, closing the window and
Ctrl+Break at many moments, key floods and typed input, the stop signals and
a frozen wall clock, Print Screen, the bell, the scale and the settings,
recording and replay, and the display on desktops of other sizes and depths.
A suite is a file that holds `suite = windowlib.Suite()` and registers its
cases with @suite.case; windowlib is the library they share.
"""

import os
import sys

import windowlib

SUITES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "suites")
# The longest cases start first, so that the jobs end at about one time.
LONG_SUITES = ["whole_fights", "replay"]

if __name__ == "__main__":
    sys.exit(windowlib.main(SUITES, __doc__.splitlines()[0], first=LONG_SUITES))
