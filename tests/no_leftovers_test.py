#!/usr/bin/env python3
"""Tests of tests/no_leftovers.py, the check that a test leaves nothing behind (ctest: no_leftovers_check).

A test's process plants entries wherever a test could leave them; meanwhile this process, outside the
run, makes entries of its own in the same places, and removes others while the check makes its view,
as another program would; the check is to name exactly the test's. Each way of the check that the
system offers the user that runs this is taken (as root also that of a user that is not root): where
the system offers a private view of / and the check takes none, that fails. Ends with 77 (ctest:
skipped) where this system gives no private view of / to anyone that this tries.
"""
import ctypes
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
WORKING = "its working folder"
LEFT_ONE = "the test left 1 entry; a test is to work in a folder of its own below TMPDIR and remove it\n"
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
# The same at once.
PLANT_AT_ONCE = PLANTER.replace("print('running', flush=True)\nsys.stdin.readline()\n", "")


def as_user(uid):
    if uid is None:
        return None

    def switch():
        os.setgroups([])
        os.setgid(uid)
        os.setuid(uid)

    return switch


def make_file(path):
    open(path, "x").close()


def make_link(path):
    os.symlink("nowhere", path)


def remove_entry(path):
    if os.path.isdir(path) and not os.path.islink(path):
        os.rmdir(path)
    elif os.path.lexists(path):
        os.remove(path)


def launch(scratch, command, env=None, uid=None):
    return subprocess.Popen([sys.executable, LAUNCHER, "run", scratch] + command, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env,
                            preexec_fn=as_user(uid))


CLONE_NEWNS = 0x00020000
CLONE_NEWUSER = 0x10000000
MS_REC = 0x4000
MS_PRIVATE = 0x40000
PR_SET_DUMPABLE = 4
# Ways of the check that ran in a view of their own; none: ctest shows the test as skipped.
views_taken = []


def read_setting(path):
    try:
        with open(path) as file:
            return file.read().strip()
    except OSError:
        return None


def view_refused(folder, uid=None):
    """Why the system gives the user `uid` (by default this process's) no mounts of its own, which the
    check's view needs, or None where it does. Tried as the check would take them, apart from it, in a
    child of that user: a mount namespace, else one in a user namespace of its own, and a file system
    mounted there on `folder` (seen by that child alone)."""
    if os.path.commonpath([os.path.realpath(folder), "/tmp"]) == "/tmp":
        return f"{folder} is inside /tmp, which the view replaces"
    user = os.geteuid() if uid is None else uid
    if user != 0:
        # Where user namespaces are turned off, the trial below fails too; these say why.
        for setting, off in (("/proc/sys/kernel/unprivileged_userns_clone", "0"),
                             ("/proc/sys/user/max_user_namespaces", "0")):
            if read_setting(setting) == off:
                return f"{setting} is {off}: no user namespaces for a user that is not root"
    reading, writing = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(reading)
        libc = ctypes.CDLL(None, use_errno=True)

        def checked(what, result):
            if result != 0:
                raise OSError(ctypes.get_errno(), f"{what}: {os.strerror(ctypes.get_errno())}")

        try:
            if uid is not None:
                as_user(uid)()
                # As after an exec, as the check runs: its /proc/self is its own to write.
                libc.prctl(PR_SET_DUMPABLE, 1)
            group = os.getegid()  # in a user namespace, unmapped until its map is written
            if libc.unshare(CLONE_NEWNS) != 0:
                checked("unshare", libc.unshare(CLONE_NEWUSER | CLONE_NEWNS))
                for name, text in (("setgroups", "deny"), ("uid_map", f"{user} {user} 1"),
                                   ("gid_map", f"{group} {group} 1")):
                    with open(f"/proc/self/{name}", "w") as file:
                        file.write(text)
            checked("mount", libc.mount(None, b"/", None, ctypes.c_ulong(MS_REC | MS_PRIVATE), None))
            checked("mount", libc.mount(b"tmpfs", os.fsencode(folder), b"tmpfs", ctypes.c_ulong(0), None))
        except BaseException as error:  # this child never goes on with the caller's work
            os.write(writing, str(error).encode())
            os._exit(1)
        os._exit(0)
    os.close(writing)
    with os.fdopen(reading) as why:
        reason = why.read()
    _, status = os.waitpid(child, 0)
    return None if os.waitstatus_to_exitcode(status) == 0 else f"no mounts of its own here: {reason}"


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

    def views(self):
        """The ways of the check with a private view that this user can try here, as (way, user):
        root's own, with mounts of its own, and, for root, that of a user that is not root (nobody), in
        a user namespace, which is also the only one of a user that is not root."""
        if os.geteuid() == 0:
            return [("a private view", None), ("a private view in a user namespace", NOBODY)]
        return [("a private view in a user namespace", None)]

    def enter(self, way, uid, env):
        """Readies the folders for the user `uid` of `way`, and skips where the system gives it no view,
        once the check has taken none either (the way without a view covers that)."""
        if uid is not None:
            for path in (self.folder, self.scratch, self.home):
                os.chown(path, uid, uid)
        reason = view_refused(self.scratch, uid)
        if reason:
            with launch(self.scratch, ["true"], env, uid) as run:
                _, err = run.communicate()
            self.assertIn("no private view", err, f"the check took a view where the system offers none: {reason}")
            self.skipTest(f"{way}: {reason}")
        views_taken.append(way)

    def assertViewTaken(self, err, taken=True):
        self.assertEqual("no private view" not in err, taken, err)

    def test_names_what_the_test_leaves_and_nothing_that_another_program_makes_meanwhile(self):
        t = self.tag
        # Another program's, made in the places as the check's caller sees them, where it may write (its
        # TMPDIR may be its /tmp).
        outside = [os.path.join(folder, "%s-other%d" % (t, i))
                   for i, folder in enumerate(["/", "/tmp", tempfile.gettempdir(), self.home])
                   if os.access(folder, os.W_OK)]
        through_environment = ["$TMPDIR/" + t + "-tmpdir", "$HOME/" + t + "-home"]
        in_folders = through_environment + ["/tmp/" + t + "-tmp", os.path.join(self.home, t + "-realhome"),
                                            t + "-working"]
        named_in_folders = {TEMPORARY: {t + "-tmpdir", t + "-tmp"}, "$HOME": {t + "-home"},
                            self.home: {t + "-realhome"}, WORKING: {t + "-working"}}
        ways = [
            # (way, environment, user, paths the test plants in, what is to be named)
            ("no view", {"QUILLON_LEFTOVER_VIEW": "plain"}, None, through_environment + [t + "-working"],
             {"$TMPDIR": {t + "-tmpdir"}, "$HOME": {t + "-home"}, WORKING: {t + "-working"}}),
        ]
        for way, uid in self.views():
            if uid is None and os.geteuid() == 0:
                # Only root may write to /, and so leave something there.
                ways.append((way, {}, uid, ["/" + t + "-root"] + in_folders,
                             dict(named_in_folders, **{"/": {t + "-root"}})))
            else:
                ways.append((way, {}, uid, in_folders, named_in_folders))
        for way, changes, uid, inside, expected in ways:
            with self.subTest(way=way):
                env = dict(os.environ, HOME=self.home, **changes)
                if way != "no view":
                    env.pop("QUILLON_LEFTOVER_VIEW", None)
                    self.enter(way, uid, env)
                status, named, err = self.plant(inside, outside, env, uid)
                self.assertEqual(named, expected)
                self.assertEqual(status, 1)
                self.assertViewTaken(err, way != "no view")

    def test_an_entry_that_another_program_removes_while_the_view_is_made_is_not_named(self):
        # The check lists the folder, stops, and makes the view once these are gone, or another entry
        # of another kind stands under the name: none may leave a trace in the view.
        t = self.tag
        for way, uid in self.views():
            for folder in [self.home] + (["/"] if uid is None and os.geteuid() == 0 else []):
                with self.subTest(way=way, folder=folder):
                    env = dict(os.environ, HOME=self.home)
                    env.pop("QUILLON_LEFTOVER_VIEW", None)
                    self.enter(way, uid, env)
                    entries = [os.path.join(folder, t + "-" + kind)
                               for kind in ("gone-file", "gone-folder", "gone-link", "file-then-folder")]
                    made = []
                    try:
                        for path, make in zip(entries, (make_file, os.mkdir, make_link, make_file)):
                            make(path)
                            made.append(path)
                        env["QUILLON_LEFTOVER_STOP_AFTER_LISTING"] = folder
                        command = [sys.executable, "-c", PLANT_AT_ONCE, "$HOME/" + t + "-home"]
                        with launch(self.scratch, command, env, uid) as run:
                            try:
                                stopped = os.waitid(os.P_PID, run.pid, os.WSTOPPED | os.WEXITED | os.WNOWAIT)
                                self.assertEqual(stopped.si_code, os.CLD_STOPPED, "the check lists the folder")
                                for path in made:
                                    remove_entry(path)
                                made = entries[3:]
                                os.mkdir(made[0])
                                os.kill(run.pid, signal.SIGCONT)
                                out, err = run.communicate()
                            finally:
                                run.kill()
                    finally:
                        for path in made:
                            remove_entry(path)
                    self.assertEqual(out, "left in $HOME: %s-home\n" % t + LEFT_ONE)
                    self.assertEqual(run.returncode, 1)
                    self.assertViewTaken(err)
                    self.assertEqual(os.listdir(self.scratch), [], "the run's own folders are removed")

    def test_the_test_works_in_a_folder_of_its_own_that_holds_only_its_links(self):
        given = os.path.join(self.folder, "data")
        os.mkdir(given)
        with open(os.path.join(given, "table.csv"), "w") as file:
            file.write("given\n")
        script = ("import os\nprint(os.getcwd())\nprint(sorted(os.listdir()))\n"
                  "print(open('data/table.csv').read())")
        with launch(self.scratch, ["--link", given, sys.executable, "-c", script],
                    dict(os.environ, HOME=self.home)) as run:
            out, err = run.communicate()
        self.assertEqual(run.returncode, 0, out + err)
        folder, listed, read = out.splitlines()[:3]
        self.assertEqual(os.path.commonpath([folder, self.scratch]), self.scratch, "below the check's scratch")
        self.assertEqual((listed, read), ("['data']", "given"))
        self.assertEqual(os.listdir(self.scratch), [], "removed with the run, the linked folder kept")
        self.assertEqual(os.listdir(given), ["table.csv"])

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
    sys.exit(77 if result.skipped and not views_taken else 0)
