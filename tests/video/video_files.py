#!/usr/bin/env python3
"""The program's --video as a person runs it: a .mp4 and a .webm that
ffprobe opens at the video's length (the lossless .mkv's, which the video
tests check frame by frame), with the summary line; and the bad cases, each
a one-line error, exit 2, and no file left behind.

Usage: video_files.py BOXING"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

BOXING = None
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
RECORDING = os.path.join(DATA, "created_boxer_tko.rec")
FRAME = 1 / 30


def run(*arguments):
    return subprocess.run([BOXING, *arguments], capture_output=True, text=True, timeout=300)


def probe(path):
    result = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                             "format=duration:stream=codec_name,codec_type,width,height,pix_fmt",
                             "-of", "json", path], capture_output=True, text=True, check=True)
    return json.loads(result.stdout)


class VideoFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="boxing-video-")
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def test_mp4_and_webm_open_at_the_videos_length(self):
        lossless = self.path("fight.mkv")
        result = run("--replay", RECORDING, "--video", lossless, "--scale", "1")
        self.assertEqual(result.returncode, 0, result.stderr)
        length = float(probe(lossless)["format"]["duration"])
        for name, codecs, pixels in [("fight.mp4", {"h264", "aac"}, "yuv420p"),
                                     ("fight.webm", {"vp8", "opus"}, "yuv420p")]:
            with self.subTest(name):
                video = self.path(name)
                result = run("--replay", RECORDING, "--video", video)
                self.assertEqual(result.returncode, 0, result.stderr)
                summary = result.stderr.strip().splitlines()[-1]
                self.assertRegex(summary, r"^boxing: .*: 0:5\d\.\d of video, \d+ frames of "
                                 r"1280x960 at 30 a second, .* made in [\d.]+ s")
                info = probe(video)
                streams = info["streams"]
                self.assertEqual({s["codec_name"] for s in streams}, codecs)
                shown = [s for s in streams if s["codec_type"] == "video"][0]
                self.assertEqual((shown["width"], shown["height"], shown["pix_fmt"]),
                                 (1280, 960, pixels))
                self.assertLessEqual(abs(float(info["format"]["duration"]) - length), FRAME)
                self.assertFalse(os.path.exists(video + ".part"))

    def test_bad_cases_say_so_and_leave_nothing(self):
        folder_as_name = self.path("a-folder.mp4")
        os.mkdir(folder_as_name)
        kept = self.path("kept.avi")
        with open(kept, "w") as f:
            f.write("mine")
        read_only = self.path("read-only.mp4")
        with open(read_only, "w") as f:
            f.write("mine")
        os.chmod(read_only, 0o444)
        diverging = self.path("diverging.rec")
        with open(RECORDING) as f:
            lines = f.read().splitlines()
        # The first fight key a step later: the game takes another way.
        lines = [line.replace("key 3778 28", "key 3779 28") for line in lines]
        with open(diverging, "w") as f:
            f.write("\n".join(lines) + "\n")
        cases = [
            ("an unknown extension", [RECORDING, kept], 2, "kept.avi: a video's name ends in "
             ".mp4, .webm or .mkv"),
            ("no extension", [RECORDING, self.path("fight")], 2, "a video's name ends in"),
            ("a folder that does not exist", [RECORDING, self.path("none/fight.mp4")], 2,
             "fight.mp4.part: cannot be created: No such file or directory"),
            ("a folder under the name", [RECORDING, folder_as_name], 2,
             "a-folder.mp4: not a regular file, left as it is"),
            ("a read-only file", [RECORDING, read_only], 2, "read-only.mp4 is read-only"),
            ("no recording", [self.path("none.rec"), self.path("fight.mp4")], 2, "none.rec"),
            ("a recording the game no longer plays", [diverging, self.path("fight.mp4")], 3,
             "replay diverged"),
        ]
        for what, (recording, video), code, message in cases:
            with self.subTest(what):
                before = sorted(os.listdir(self.folder.name))
                result = run("--replay", recording, "--video", video)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertTrue(result.stderr.startswith("boxing: "), result.stderr)
                self.assertEqual(sorted(os.listdir(self.folder.name)), before)
        with open(kept) as f:
            self.assertEqual(f.read(), "mine")
        with open(read_only) as f:
            self.assertEqual(f.read(), "mine")

    def test_a_stop_signal_leaves_no_file(self):
        video = self.path("long.mkv")
        process = subprocess.Popen([BOXING, "--replay", os.path.join(DATA, "nine_rounds.rec"),
                                    "--video", video, "--scale", "1"],
                                   stderr=subprocess.PIPE, text=True)
        # Once the encode has begun: its first progress line.
        process.stderr.readline()
        process.send_signal(signal.SIGINT)
        err = process.stderr.read()
        self.assertEqual(process.wait(timeout=60), 1)
        self.assertIn(f"boxing: stopped: {video} is not written", err)
        self.assertEqual(os.listdir(self.folder.name), [])

    def test_without_the_program_that_makes_videos_it_says_so(self):
        alone = self.path("boxing")
        shutil.copy(BOXING, alone)
        result = subprocess.run([alone, "--replay", RECORDING, "--video", self.path("v.mp4")],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertIn("boxing: --video needs the program that makes videos, boxing-video",
                      result.stderr)
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["boxing"])

    def test_a_video_needs_a_recording_and_a_known_look(self):
        for arguments, message in [(["--video", self.path("v.mp4")], "needs --replay FILE"),
                                   (["--replay", RECORDING, "--video", self.path("v.mp4"),
                                     "--look", "soft"], "invalid look 'soft': sharp or crt")]:
            with self.subTest(message):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    BOXING = os.path.abspath(sys.argv.pop(1))
    unittest.main()
