"""The program as installed: `cmake --install` into a temporary prefix, the desktop's own tools on
the desktop entry and the MIME package, and the installed program started as a new user would,
from a prefix it cannot write.

Usage: installed_program.py <build folder>
"""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/test"
START_TIMEOUT = 60.0
KVX_TYPE = "application/x-kelvanorix-kvx"


def install(prefix):
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)


def tree(folder):
    """Every path under the folder with its size and modification time."""
    listing = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            listing[os.path.relpath(path, folder)] = (info.st_size, info.st_mtime_ns)
    return listing


def set_writable(folder, writable):
    for root, dirs, files in os.walk(folder):
        for path in [root] + [os.path.join(root, name) for name in files]:
            mode = os.lstat(path).st_mode
            if stat.S_ISLNK(mode):
                continue
            mode = mode | stat.S_IWUSR if writable else mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH)
            os.chmod(path, mode)


def desktop_environment(home):
    """A fresh user: nothing but a home, its XDG folders and the system's programs."""
    return {
        "PATH": "/usr/bin:/bin",
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_DIRS": "/usr/share",
    }


class ProgramRun:
    """One start of the installed program by a new user, on the offscreen platform."""

    def __init__(self, program, home, cwd, language="en_GB.UTF-8"):
        self.home = home
        environment = desktop_environment(home)
        environment.update({
            "QT_QPA_PLATFORM": "offscreen",
            "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
            "LANG": language,
        })
        for name in ("LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                environment[name] = os.environ[name]
        os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.earlier_logs = set(self.log_names())
        if self.earlier_logs:
            # Start-up logs are named by the second: a new run must not share an earlier one's name.
            time.sleep(1.05 - time.time() % 1)
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen([program], env=environment, cwd=cwd,
                                        stdout=subprocess.DEVNULL, stderr=self.errors)

    def data_folder(self):
        return os.path.join(self.home, ".local/share/Kelvanorix/KVW")

    def log_folder(self):
        return os.path.join(self.data_folder(), "Startup Logs")

    def log_names(self):
        return sorted(os.listdir(self.log_folder())) if os.path.isdir(self.log_folder()) else []

    def startup_log(self):
        """This run's start-up log (an earlier run of the same user left its own)."""
        text = ""
        for name in self.log_names():
            if name not in self.earlier_logs:
                with open(os.path.join(self.log_folder(), name), encoding="utf-8", errors="replace") as log:
                    text += log.read()
        return text

    def wait_for_line(self, line):
        deadline = time.monotonic() + START_TIMEOUT
        while line not in self.startup_log():
            if time.monotonic() > deadline or self.process.poll() is not None:
                return line in self.startup_log()
            time.sleep(0.05)
        return True

    def stop(self):
        """Ends the run as a session manager would; the exit code."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(timeout=START_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            code = None
        self.error_text = self.error_output()
        self.errors.close()
        return code

    def error_output(self):
        if self.errors.closed:
            return self.error_text
        self.errors.seek(0)
        return self.errors.read().decode("utf-8", errors="replace")


class InstalledProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="kvw-install-")
        cls.prefix = os.path.join(cls.work, "prefix")
        install(cls.prefix)
        cls.share = os.path.join(cls.prefix, "share")
        cls.program = os.path.join(cls.prefix, "bin", "kelvanorix")

    @classmethod
    def tearDownClass(cls):
        set_writable(cls.work, True)
        shutil.rmtree(cls.work)

    def fresh_home(self, name):
        home = os.path.join(self.work, name)
        os.makedirs(home)
        return home

    def test_layout_is_that_of_a_linux_program(self):
        self.assertTrue(os.access(self.program, os.X_OK))
        for path in ["kelvanorix/registry.ini", "kelvanorix/strings/KVWStrings_EN.txt",
                     "kelvanorix/help/en/index.html", "kelvanorix/help/en/context.map",
                     "applications/kelvanorix.desktop", "mime/packages/kelvanorix.xml",
                     "icons/hicolor/scalable/apps/kelvanorix.svg"]:
            self.assertTrue(os.path.isfile(os.path.join(self.share, path)), path)
        check = subprocess.run(["xmllint", "--noout", "--xpath", "local-name(/*)",
                                os.path.join(self.share, "icons/hicolor/scalable/apps/kelvanorix.svg")],
                               capture_output=True, text=True)
        self.assertEqual(check.stdout.strip(), "svg")

    def test_desktop_entry_is_valid_and_starts_the_installed_program(self):
        entry = os.path.join(self.share, "applications/kelvanorix.desktop")
        check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        with open(entry, encoding="utf-8") as text:
            keys = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)
        self.assertEqual(keys["Exec"], self.program + " %F")
        self.assertEqual(keys["Icon"], "kelvanorix")
        self.assertIn(KVX_TYPE, keys["MimeType"].split(";"))

    def test_desktop_knows_a_kvx_file_once_the_mime_package_is_installed(self):
        home = self.fresh_home("mime")
        environment = desktop_environment(home)
        trip = os.path.join(home, "Trip 12.kvx")
        with open(trip, "w", encoding="utf-8") as kvx:
            kvx.write('<?xml version="1.0" encoding="UTF-8"?>\n<KVX/>\n')

        def query(*arguments):
            return subprocess.run(["xdg-mime", "query", *arguments], env=environment,
                                  capture_output=True, text=True).stdout.strip()

        shouting = os.path.join(home, "TRIP 13.KVX")
        shutil.copy(trip, shouting)
        self.assertNotEqual(query("filetype", trip), KVX_TYPE)
        # The package under the name xdg-mime wants ("vendor-name.xml").
        package = os.path.join(home, "kelvanorix-kvx.xml")
        shutil.copy(os.path.join(self.share, "mime/packages/kelvanorix.xml"), package)
        subprocess.run(["xdg-mime", "install", "--mode", "user", package], env=environment, check=True)
        self.assertEqual(query("filetype", trip), KVX_TYPE)
        self.assertEqual(query("filetype", shouting), KVX_TYPE)

        applications = os.path.join(environment["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        shutil.copy(os.path.join(self.share, "applications/kelvanorix.desktop"), applications)
        subprocess.run(["update-desktop-database", applications], env=environment, check=True)
        self.assertEqual(query("default", KVX_TYPE), "kelvanorix.desktop")

    def test_read_only_installation_starts_detected_with_help_and_writes_only_user_folders(self):
        prefix = os.path.join(self.work, "read-only")
        install(prefix)
        set_writable(prefix, False)
        before = tree(prefix)
        home = self.fresh_home("new-user")
        bin_folder = os.path.join(prefix, "bin")
        run = ProgramRun(os.path.join(bin_folder, "kelvanorix"), home, cwd=bin_folder)
        reached = run.wait_for_line("Application.Run")
        code = run.stop()
        log = run.startup_log()
        self.assertTrue(reached, log + run.error_output())
        self.assertEqual(code, 0, run.error_output())

        help_folder = os.path.join(prefix, "share/kelvanorix/help/en")
        for line in ['Installation value for "All users, Local settings" installation found',
                     "Assigning installed current language HTML help: " + help_folder,
                     "Loaded string table " + os.path.join(prefix, "share/kelvanorix/strings/KVWStrings_EN.txt")]:
            self.assertIn(line, log)
        for absent in ["not installed", "No HTML help found", "Help unavailable", "Creating folder " + prefix]:
            self.assertEqual([line for line in log.splitlines() if absent in line], [])
        for dialog in ["is not installed on this computer", "No Kelvanorix help file was found"]:
            self.assertNotIn(dialog, run.error_output())
        self.assertEqual(tree(prefix), before, "nothing is written into the installation")
        self.assertTrue(os.path.isfile(os.path.join(run.data_folder(), "KVW.ini")))

    def started_run(self, home, language):
        """One start that reached the message loop and ended well."""
        run = ProgramRun(self.program, home, cwd=home, language=language)
        reached = run.wait_for_line("Application.Run")
        code = run.stop()
        self.assertTrue(reached, run.startup_log() + run.error_output())
        self.assertEqual(code, 0, run.error_output())
        return run

    def test_help_of_another_language_is_a_notice_told_once_not_at_every_start(self):
        fallback = "The Kelvanorix help file for the selected language was not found."
        home = self.fresh_home("german-user")
        # Without a display a notice is a line of its own, a dialog its title, text and answer.
        told = self.started_run(home, "de_DE.UTF-8").error_output()
        self.assertIn(fallback, told)
        self.assertNotIn("Error " + fallback, told, "no dialog before any window")
        self.assertNotIn(fallback, self.started_run(home, "de_DE.UTF-8").error_output())
        self.assertNotIn("help", self.started_run(self.fresh_home("c-locale-user"), "C.UTF-8").error_output())

    def test_missing_help_folder_is_told_and_the_program_starts(self):
        prefix = os.path.join(self.work, "no-help")
        install(prefix)
        shutil.rmtree(os.path.join(prefix, "share/kelvanorix/help"))
        home = self.fresh_home("no-help-user")
        run = ProgramRun(os.path.join(prefix, "bin", "kelvanorix"), home, cwd=home)
        reached = run.wait_for_line("Application.Run")
        code = run.stop()
        self.assertTrue(reached, run.startup_log() + run.error_output())
        self.assertEqual(code, 0, run.error_output())
        self.assertIn("ERROR No HTML help found", run.startup_log())
        self.assertIn("Help unavailable", run.startup_log())
        self.assertEqual(run.error_output().count("No Kelvanorix help file was found"), 1, run.error_output())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
