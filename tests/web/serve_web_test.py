#!/usr/bin/env python3
"""tools/serve_web.py serves the regular files inside its site folder and
nothing else: no listing of a folder, no symbolic link out of the folder, no
pipe; a file, a folder's index.html and a link inside the folder are
served, with the isolation headers."""

import os
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class ServeWebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        top = cls.folder.name
        site = os.path.join(top, "site")
        os.makedirs(os.path.join(site, "sub"))
        os.makedirs(os.path.join(site, "bare"))
        for name, text in [("index.html", "<p>page</p>"), ("sub/index.html", "<p>sub</p>"),
                           ("bare/file.txt", "in bare"), ("../secret.txt", "secret")]:
            with open(os.path.join(site, name), "w") as f:
                f.write(text)
        os.symlink(os.path.join(top, "secret.txt"), os.path.join(site, "out.txt"))
        os.symlink(top, os.path.join(site, "up"))
        os.symlink(os.path.join(site, "index.html"), os.path.join(site, "inside.html"))
        os.mkfifo(os.path.join(site, "pipe.txt"))
        cls.server = subprocess.Popen(
            [sys.executable, os.path.join(REPO, "tools", "serve_web.py"), site, "--port", "0"],
            stdout=subprocess.PIPE, text=True)
        cls.url = cls.server.stdout.readline().strip()

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()
        cls.folder.cleanup()

    def get(self, path):
        request = urllib.request.Request(self.url + path, headers={"Accept-Encoding": "gzip"})
        try:
            with urllib.request.urlopen(request, timeout=5) as response:
                return response.status, response.headers
        except urllib.error.HTTPError as error:
            return error.code, error.headers

    def test_serves_the_sites_files(self):
        for path in ["", "index.html", "sub/", "bare/file.txt", "inside.html"]:
            with self.subTest(path=path):
                status, headers = self.get(path)
                self.assertEqual(status, 200)
                self.assertEqual(headers["Cross-Origin-Embedder-Policy"], "require-corp")

    def test_serves_nothing_else(self):
        for path in ["bare/", "out.txt", "up/secret.txt", "up/", "pipe.txt", "../secret.txt",
                     "%2e%2e/secret.txt", "missing.html"]:
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0], 404)


if __name__ == "__main__":
    unittest.main()
