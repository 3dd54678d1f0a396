#!/usr/bin/env python3
"""Runs one test's command and fails it, naming them, on the entries that it leaves behind in /, in the
temporary folder, in the home folder or in its working folder; entries that other programs make
there meanwhile are not seen, however many of them work at the same time.

  no_leftovers.py run SCRATCH [--link PATH]... COMMAND [ARGUMENTS...]

The command gets a temporary folder (TMPDIR), a home folder (HOME) and a working folder of its own,
made anew below SCRATCH and removed afterwards; the working folder holds a symbolic link to each PATH
given with --link, under PATH's own name (the build's data/, which the engine reads below its working
folder), and nothing else. Where the system gives a process mounts of its own (as root, or in a
user namespace where the user keeps its ids), the command also runs in a view of the file system that
is the run's alone: its / and the caller's home folder hold the real ones' entries, each the real
entry mounted in place, so that what the command writes below them is written as ever, while an entry
it adds lands in the view only and an entry another program adds is not in the view; its /tmp is its
own temporary folder. An entry that another program removes while the view is made is left out of it,
at whatever step it goes. Where there is no such view (no namespaces, a tree inside /tmp, or
QUILLON_LEFTOVER_VIEW=plain), a line on standard error says so and only the command's own folders
are looked at.

The run ends as the command did (killed by the same signal too), or with 1 where the command left
something; every test of the suite runs through it (cmake/NoLeftovers.cmake).

For the check's own test (tests/no_leftovers_test.py): with QUILLON_LEFTOVER_STOP_AFTER_LISTING=FOLDER
the check stops itself (SIGSTOP) once it has listed FOLDER for the view, before it mounts any of its
entries, and goes on at SIGCONT: the test changes the folder meanwhile, at a moment it knows.
"""
# Every test pays this program's start: modules that import many others (shutil, tempfile, subprocess)
# are left out.
import ctypes
import os
import signal
import stat
import sys

CLONE_NEWNS = 0x00020000
CLONE_NEWUSER = 0x10000000
MS_RDONLY = 0x1
MS_REMOUNT = 0x20
MS_BIND = 0x1000
MS_REC = 0x4000
MS_PRIVATE = 0x40000
MNT_DETACH = 2
PR_SET_PDEATHSIG = 1
# glibc has no pivot_root(); without its number here, the view is entered by chroot, from which no user
# namespace can be made (a run in a run of a user that is not root then has no view).
SYS_PIVOT_ROOT = {"x86_64": 155, "aarch64": 41, "riscv64": 41}.get(os.uname().machine)

libc = ctypes.CDLL(None, use_errno=True)


def checked(what, result, path=None):
    if result != 0:
        error = ctypes.get_errno()
        raise OSError(error, f"{what}: {os.strerror(error)}", path)


def encoded(text):
    return None if text is None else os.fsencode(text)


def mount(source, target, fstype=None, flags=0, data=None):
    checked("mount", libc.mount(encoded(source), encoded(target), encoded(fstype), ctypes.c_ulong(flags),
                                encoded(data)), target)


def entries(folder):
    """The names in `folder`, as text that keeps every byte (surrogate escapes)."""
    try:
        return set(os.listdir(folder))
    except OSError:
        return set()


def shown(name):
    """A name with its control bytes and the bytes that are not UTF-8 as \\x and two hex digits."""
    text = os.fsencode(name).decode("utf-8", "backslashreplace")
    return "".join(c if c.isprintable() else "\\x%02x" % ord(c) for c in text)


def inside(path, folder):
    return os.path.commonpath([os.path.realpath(path), os.path.realpath(folder)]) == os.path.realpath(folder)


def own_mount_namespace():
    """Gives this process mounts of its own; True where that took a user namespace."""
    if libc.unshare(CLONE_NEWNS) == 0:
        return False
    uid, gid = os.geteuid(), os.getegid()
    checked("unshare", libc.unshare(CLONE_NEWUSER | CLONE_NEWNS))
    # The user stays who it is, so the tests see the file system with its rights, not a root's.
    for name, text in (("setgroups", "deny"), ("uid_map", f"{uid} {uid} 1"), ("gid_map", f"{gid} {gid} 1")):
        with open(f"/proc/self/{name}", "w") as file:
            file.write(text)
    return True


def place(real, there):
    """Puts the entry `real` in the view at `there`: the entry itself mounted in place, or a copy of its
    symbolic link. Returns False, with nothing left at `there`, where the entry is gone: another program
    removed it at some moment before its mount."""
    try:
        # The entry held as it is now: whatever happens to its name from here on, what the view gets is
        # this entry, of the kind seen here, or nothing (a name would be looked up again at each step).
        held = os.open(real, os.O_PATH | os.O_NOFOLLOW | os.O_CLOEXEC)
    except FileNotFoundError:
        return False
    try:
        kind = os.fstat(held).st_mode
        if stat.S_ISLNK(kind):
            os.symlink(os.readlink("", dir_fd=held), there)
            return True
        if stat.S_ISDIR(kind):
            os.mkdir(there)
        else:
            os.close(os.open(there, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o600))
        try:
            mount(f"/proc/self/fd/{held}", there, None, MS_BIND | MS_REC)
        except BaseException as error:
            # A placeholder left here would be an entry of the view that the command did not make.
            (os.rmdir if stat.S_ISDIR(kind) else os.unlink)(there)
            if isinstance(error, FileNotFoundError):
                return False  # removed since it was held
            raise
        return True
    finally:
        os.close(held)


def mirror(source, target, in_user_namespace, replaced=None):
    """Makes `target` a folder of its own that holds `source`'s entries, each the real one mounted in
    place (a symbolic link copied), or the folder that `replaced` gives for its name; returns the names
    it holds."""
    status = os.stat(source)
    owner = "" if in_user_namespace else f",uid={status.st_uid},gid={status.st_gid}"
    mount("tmpfs", target, "tmpfs", 0, "mode=%o%s" % (status.st_mode & 0o7777, owner))
    replaced = replaced or {}
    listed = set(os.listdir(source)) | set(replaced)
    if os.environ.get("QUILLON_LEFTOVER_STOP_AFTER_LISTING") == source:
        os.kill(os.getpid(), signal.SIGSTOP)
    names = {name for name in listed
             if place(replaced.get(name, os.path.join(source, name)), os.path.join(target, name))}
    if in_user_namespace and not os.access(source, os.W_OK):
        # Its owner could not be the real one's: the user may not add entries here either.
        mount(None, target, None, MS_REMOUNT | MS_RDONLY)
    return names


def enter_view(private_tmp, home):
    """Puts this process in a view of / of its own (see the top), in its root folder; returns the
    folders to look at, as (label, path, names before)."""
    cwd = os.getcwd()
    if inside(private_tmp, "/tmp"):
        raise OSError("the tests' tree is inside /tmp, which the view replaces")
    if not os.path.isdir("/proc/self/fd"):
        raise OSError("/proc is not mounted")  # the view's entries are mounted from their descriptors
    in_user_namespace = own_mount_namespace()
    mount(None, "/", None, MS_REC | MS_PRIVATE)
    # The view's root is mounted where the real /tmp was: nothing in the view leads to that.
    root = "/tmp"
    try:
        watched = [("/", "/", mirror("/", root, in_user_namespace, replaced={"tmp": private_tmp}))]
        if home and os.path.isdir(home) and os.path.realpath(home) != "/" and not inside(home, "/tmp"):
            home = os.path.realpath(home)
            watched.append((home, home, mirror(home, root + home, in_user_namespace)))
        os.chdir(root)
        if SYS_PIVOT_ROOT is None or libc.syscall(SYS_PIVOT_ROOT, b".", b".") != 0:
            os.chroot(".")
        elif libc.umount2(b".", MNT_DETACH) != 0:  # the real root, now mounted over the view's
            sys.exit(f"{sys.argv[0]}: cannot leave the real root: {os.strerror(ctypes.get_errno())}")
    except OSError:
        os.chdir(cwd)
        libc.umount2(root.encode(), MNT_DETACH)  # the command runs on the real file system after all
        raise
    os.chdir("/")
    return watched


def run_command(command, env):
    """The command's exit status, or minus the number of the signal that ended it; the command ends
    with this process."""
    child = os.fork()
    if child == 0:
        try:
            libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
            os.execvpe(command[0], command, env)
        except OSError as error:
            print(f"{sys.argv[0]}: cannot run {command[0]}: {error.strerror}", file=sys.stderr, flush=True)
        os._exit(127)
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda number, frame: os.kill(child, number))
    return os.waitstatus_to_exitcode(os.waitpid(child, 0)[1])


def end_as(status):
    """Ends this process as the command ended: by its status, or by its signal without a core file."""
    if status >= 0:
        return status
    import resource

    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    signal.signal(-status, signal.SIG_DFL)
    os.kill(os.getpid(), -status)
    return 128 - status


def remove(folder):
    for path, folders, files in os.walk(folder, topdown=False):
        for name in files + folders:
            there = os.path.join(path, name)
            try:
                os.rmdir(there) if name in folders and not os.path.islink(there) else os.unlink(there)
            except OSError:
                pass
    try:
        os.rmdir(folder)
    except OSError:
        pass


def run(scratch, links, command):
    scratch = os.path.abspath(scratch)
    os.makedirs(scratch, exist_ok=True)
    while True:
        own = os.path.join(scratch, f"run-{os.getpid()}-{os.urandom(4).hex()}")
        try:
            os.mkdir(own, 0o700)
            break
        except FileExistsError:
            continue
    os.chmod(own, 0o755)  # tests that act as another user in a child reach their files below
    tmp, home, work = (os.path.join(own, name) for name in ("tmp", "home", "work"))
    os.mkdir(tmp)
    os.chmod(tmp, 0o1777)
    os.mkdir(home)
    # Never the tree that the command comes from: a test that writes below its working folder writes
    # where nothing else does, and one that reads there finds only what it is given.
    os.mkdir(work)
    for path in links:
        os.symlink(path, os.path.join(work, os.path.basename(path)))
    env = dict(os.environ, TMPDIR=tmp, HOME=home, PWD=work)
    try:
        if os.environ.get("QUILLON_LEFTOVER_VIEW") == "plain":
            raise OSError("QUILLON_LEFTOVER_VIEW=plain")
        watched = enter_view(tmp, os.environ.get("HOME")) + [("the temporary folder ($TMPDIR, /tmp)", tmp, set())]
    except OSError as error:
        print(f"{sys.argv[0]}: no private view of / here ({error}): only the test's TMPDIR, HOME and "
              "working folder are looked at", file=sys.stderr)
        watched = [("$TMPDIR", tmp, set())]
    watched += [("$HOME", home, set()), ("its working folder", work, entries(work))]
    os.chdir(work)
    status = run_command(command, env)
    lines = [f"left in {label}: {shown(name)}" for label, path, before in watched
             for name in sorted(entries(path) - before)]
    remove(own)
    if lines:
        print("\n".join(lines), flush=True)
        print(f"the test left {len(lines)} {'entry' if len(lines) == 1 else 'entries'}; a test is to work in "
              "a folder of its own below TMPDIR and remove it", flush=True)
        if status == 0 or status == 77:
            return 1
    return end_as(status)


def main(argv):
    links = []
    command = argv[2:]
    while len(command) >= 2 and command[0] == "--link":
        links.append(os.path.abspath(command[1]))
        command = command[2:]
    if len(argv) < 3 or argv[0] != "run" or not command:
        print(__doc__, file=sys.stderr)
        return 2
    return run(argv[1], links, command)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
