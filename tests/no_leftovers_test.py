#!/usr/bin/env python3
"""Tests of tests/no_leftovers.py, the check that a test leaves nothing behind (ctest: no_leftovers_check).

A test's process plants entries wherever a test could leave them; meanwhile this process, outside the
run, makes entries of its own in the same places, as another program would; the check is to name
exactly the test's. Ends with 77 (ctest: skipped) where this system gives no private view of /.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import uuid

LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "no_leftovers.py")
TEMPORARY = "the temporary folder ($TMPDIR, /tmp)"
NOBODY = 65534

# The test's process: says that it runs, waits for the word to go on, then makes an empty file at each
# path it is given ($NAME taken from its environment).
PLANTER = (
    "import os, sys\n"
    "print('running', flush=True)\n"
    "sys.stdin.readline()\n"
    "for path in sys.argv[1:]:\n"
    "    open(os.path.expandvars(path), 'x').close()\n"
)


def as_user(uid):
    if uid is None:
        return None

    def switch():
        os.setgroups([])
        os.setgid(uid)
        os.setuid(uid)

    return switch


def launch(scratch, command, env=None, uid=None):
    return subprocess.Popen([sys.executable, LAUNCHER, "run", scratch] + command, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env,
                            preexec_fn=as_user(uid))


def missing_view(scratch, env=None, uid=None):
    """Why the check has no private view of / for this user here, or None."""
    with launch(scratch, ["true"], env, uid) as run:
        _, err = run.communicate()
    return err.strip() if "no private view" in err else None


class Leftovers(unittest.TestCase):
    def setUp(self):
        # In the working folder: the check gives no view to a run whose folders are in /tmp.
        self.folder = tempfile.mkdtemp(dir=os.getcwd())
        os.chmod(self.folder, 0o755)
        self.scratch = os.path.join(self.folder, "scratch")
        self.home = os.path.join(self.folder, "home")
        os.mkdir(self.scratch)
        os.mkdir(self.home)
        self.tag = "quillon-check-" + uuid.uuid4().hex[:8]

    def tearDown(self):
        shutil.rmtree(self.folder)

    def plant(self, inside, outside, env, uid=None):
        """Runs the planter under the check with the paths `inside`; once it runs, makes `outside` from
        here. Returns the check's status, what it names ({place: names}) and its standard error."""
        made = []
        with launch(self.scratch, [sys.executable, "-c", PLANTER] + inside, env, uid) as run:
            try:
                self.assertEqual(run.stdout.readline(), "running\n")
                for path in outside:
                    open(path, "x").close()
                    made.append(path)
                out, err = run.communicate("go\n")
            finally:
                run.kill()
                for path in made:
                    os.remove(path)
        named = {}
        for line in out.splitlines():
            if line.startswith("left in "):
                place, name = line[len("left in "):].rsplit(": ", 1)
                named.setdefault(place, set()).add(name)
        self.assertEqual(os.listdir(self.scratch), [], "the run's own folders are removed")
        return run.returncode, named, err

    def test_names_what_the_test_leaves_and_nothing_that_another_program_makes_meanwhile(self):
        t = self.tag
        root_entry = ["/" + t + "-root"]
        # Another program's, made in the places as the check's caller sees them, where it may write (its
        # TMPDIR may be its /tmp).
        outside = [os.path.join(folder, "%s-other%d" % (t, i))
                   for i, folder in enumerate(["/", "/tmp", tempfile.gettempdir(), self.home])
                   if os.access(folder, os.W_OK)]
        through_environment = ["$TMPDIR/" + t + "-tmpdir", "$HOME/" + t + "-home"]
        in_folders = through_environment + ["/tmp/" + t + "-tmp", os.path.join(self.home, t + "-realhome")]
        named_in_folders = {TEMPORARY: {t + "-tmpdir", t + "-tmp"}, "$HOME": {t + "-home"},
                            self.home: {t + "-realhome"}}
        ways = [
            # (way, environment, user, paths the test plants in, what is to be named)
            ("a private view", {}, None, root_entry + in_folders, dict(named_in_folders, **{"/": {t + "-root"}})),
            ("no view", {"QUILLON_LEFTOVER_VIEW": "plain"}, None, through_environment,
             {"$TMPDIR": {t + "-tmpdir"}, "$HOME": {t + "-home"}}),
        ]
        if os.geteuid() == 0:
            # A user that is not root has its view in a user namespace, where / is not its to write to.
            ways.append(("a private view in a user namespace", {}, NOBODY, in_folders, named_in_folders))
        for way, changes, uid, inside, expected in ways:
            with self.subTest(way=way):
                if uid is not None:
                    for path in (self.folder, self.scratch, self.home):
                        os.chown(path, uid, uid)
                env = dict(os.environ, HOME=self.home, **changes)
                if way != "no view":
                    reason = missing_view(self.scratch, env, uid)
                    if reason:
                        self.skipTest(reason)
                status, named, err = self.plant(inside, outside, env, uid)
                self.assertEqual(named, expected)
                self.assertEqual(status, 1)
                self.assertEqual("no private view" in err, way == "no view", err)

    def test_ends_as_the_test_did_unless_it_left_something(self):
        cases = [
            # (the test's shell command, the check's status)
            ("exit 0", 0),
            ("exit 3", 3),
            ("exit 77", 77),  # skipped
            ("kill -ABRT $$", -signal.SIGABRT),
            ("touch $TMPDIR/x", 1),
            ("touch $HOME/x; exit 77", 1),
            ("touch $TMPDIR/x; exit 3", 3),
            ("touch $TMPDIR/x; kill -ABRT $$", -signal.SIGABRT),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                with launch(self.scratch, ["sh", "-c", command], dict(os.environ, HOME=self.home)) as run:
                    out, _ = run.communicate()
                self.assertEqual(run.returncode, expected)
                self.assertEqual("left in" in out, "touch" in command, out)
                self.assertEqual(os.listdir(self.scratch), [])


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if result.skipped else 0)
