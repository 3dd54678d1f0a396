#!/usr/bin/env python3
"""Runs one test's command and fails it, naming them, on the entries that it leaves behind in /, in the
temporary folder or in the home folder; entries that other programs make there meanwhile are not
seen, however many of them work at the same time.

  no_leftovers.py run SCRATCH COMMAND [ARGUMENTS...]

The command gets a temporary folder (TMPDIR) and a home folder (HOME) of its own, made anew below
SCRATCH and removed afterwards. Where the system gives a process mounts of its own (as root, or in a
user namespace where the user keeps its ids), the command also runs in a view of the file system that
is the run's alone: its / and the caller's home folder hold the real ones' entries, each the real
entry mounted in place, so that what the command writes below them is written as ever, while an entry
it adds lands in the view only and an entry another program adds is not in the view; its /tmp is its
own temporary folder. Where there is no such view (no namespaces, a tree inside /tmp, or
QUILLON_LEFTOVER_VIEW=plain), a line on standard error says so and only TMPDIR and HOME are looked at.

The run ends as the command did (killed by the same signal too), or with 1 where the command left
something; every test of the suite runs through it (cmake/NoLeftovers.cmake).
"""
# Every test pays this program's start: modules that import many others (shutil, tempfile, subprocess)
# are left out.
import ctypes
import os
import signal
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


def mirror(source, target, in_user_namespace, replaced=None):
    """Makes `target` a folder of its own that holds `source`'s entries, each the real one mounted in
    place (a symbolic link copied), or the folder that `replaced` gives for its name; returns their
    names."""
    status = os.stat(source)
    owner = "" if in_user_namespace else f",uid={status.st_uid},gid={status.st_gid}"
    mount("tmpfs", target, "tmpfs", 0, "mode=%o%s" % (status.st_mode & 0o7777, owner))
    replaced = replaced or {}
    names = set()
    for name in set(os.listdir(source)) | set(replaced):
        real, there = replaced.get(name, os.path.join(source, name)), os.path.join(target, name)
        try:
            if os.path.islink(real):
                os.symlink(os.readlink(real), there)
            else:
                if os.path.isdir(real):
                    os.mkdir(there)
                else:
                    open(there, "w").close()
                mount(real, there, None, MS_BIND | MS_REC)
        except FileNotFoundError:
            continue  # gone meanwhile: another program's
        names.add(name)
    if in_user_namespace and not os.access(source, os.W_OK):
        # Its owner could not be the real one's: the user may not add entries here either.
        mount(None, target, None, MS_REMOUNT | MS_RDONLY)
    return names


def enter_view(private_tmp, home):
    """Puts this process in a view of / of its own (see the top); returns the folders to look at, as
    (label, path, names before)."""
    cwd = os.getcwd()
    if any(inside(path, "/tmp") for path in (cwd, private_tmp)):
        raise OSError("the tests' tree is inside /tmp, which the view replaces")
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
    os.chdir(cwd)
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


def run(scratch, command):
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
    tmp, home = os.path.join(own, "tmp"), os.path.join(own, "home")
    os.mkdir(tmp)
    os.chmod(tmp, 0o1777)
    os.mkdir(home)
    env = dict(os.environ, TMPDIR=tmp, HOME=home)
    try:
        if os.environ.get("QUILLON_LEFTOVER_VIEW") == "plain":
            raise OSError("QUILLON_LEFTOVER_VIEW=plain")
        watched = enter_view(tmp, os.environ.get("HOME")) + [("the temporary folder ($TMPDIR, /tmp)", tmp, set())]
    except OSError as error:
        print(f"{sys.argv[0]}: no private view of / here ({error}): only the test's TMPDIR and "
              "HOME are looked at", file=sys.stderr)
        watched = [("$TMPDIR", tmp, set())]
    watched.append(("$HOME", home, set()))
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
    if len(argv) < 3 or argv[0] != "run":
        print(__doc__, file=sys.stderr)
        return 2
    return run(argv[1], argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
