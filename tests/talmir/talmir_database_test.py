#!/usr/bin/python3
"""TALMIR's event database is never emptied by mistake.

Batch runs (/B) with databases and printouts written here as plain text: a
database that cannot be opened for reading and writing, or that its user
may not write, is refused before any printout is taken; lines that have to
be skipped leave the file as found kept aside, never overwritten; and the
database is held for the whole run, across its saves, so a second instance
is refused. As root every user may write every file, so the permission cases
run TALMIR as the unprivileged user 65534 through setpriv.
"""
import os
import shutil
import signal
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import talmir_batch_test as batch  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import check  # noqa: E402

HEADER = "10 = Date Format (10 = DOY, 4 = Month/Day)"
STORED = [batch.evn_line(10, 2024, 6, 15, 14, 30, 12.5, 45.5, -120.25, 10.0, 3.0),
          batch.evn_line(10, 2024, 6, 14, 1, 2, 3.0, 44.0, -119.0, 5.0, 2.5)]
UNPRIVILEGED = 65534


def text_of(path):
    """The file's text, or None when there is no such file."""
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return f.read()


def waiting_printout():
    return batch.prt_printout([(2024, 6, 16, 8, 0, 0.0, 45, 0.0, 120, 0.0, 1.0, 2.0)], west=True)


def unprivileged_prefix():
    """The command prefix that runs TALMIR as a user bound by file modes, or
    None when that cannot be had (root without setpriv)."""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        return None
    return [setpriv, "--reuid=%d" % UNPRIVILEGED, "--regid=%d" % UNPRIVILEGED, "--clear-groups"]


def test_unusable_database_refused(bindir):
    # Each case: the database directory's mode, the database's mode. The
    # database exists with two events; TALMIR may not open it for reading and
    # writing, or may not write beside it (the save through a temporary file
    # needs that). It is refused at start, and nothing changes.
    prefix = unprivileged_prefix()
    if prefix is None:
        print("skipped: running as root without setpriv, file modes bind no one")
        return
    cases = [("another user's, mode 600", 0o777, 0o600),
             ("read-only", 0o777, 0o444),
             ("in a directory that may not be written", 0o555, 0o666)]
    for name, dir_mode, file_mode in cases:
        run = batch.Run(bindir, {})
        database_dir = os.path.join(run.dir, "db")
        os.mkdir(database_dir)
        database = os.path.join(database_dir, "talmir.evn")
        content = "\n".join([HEADER] + STORED) + "\n"
        with open(database, "w") as f:
            f.write(content)
        run.drop("a.prt", waiting_printout())
        os.chmod(database, file_mode)
        os.chmod(database_dir, dir_mode)
        for folder in (run.dir, run.events):
            os.chmod(folder, 0o777)
        code, out, _ = run.run(["/B", database], prefix=prefix)
        os.chmod(database_dir, 0o755)
        os.chmod(database, 0o644)
        check(code == 1 and "ERROR: " in out and database in out,
              "%s: exit %d, no ERROR naming the database\n%s" % (name, code, out))
        check(text_of(database) == content and stat.S_IMODE(os.stat(database).st_mode) == 0o644,
              "%s: database changed" % name)
        check(os.listdir(run.events) == ["a.prt"], "%s: printouts %s" % (name, os.listdir(run.events)))
        check(sorted(os.listdir(database_dir)) == ["talmir.evn"],
              "%s: files beside the database %s" % (name, os.listdir(database_dir)))
        run.done()


def test_skipped_lines_kept_aside(bindir):
    # A bad line, then a damaged header line that makes every line unreadable:
    # each file as found is kept, under the next free name, before the save
    # replaces it; an earlier kept file is never overwritten.
    run = batch.Run(bindir, {})
    database = os.path.join(run.dir, "talmir.evn")
    shown = "talmir.evn"   # as TALMIR names it: no SUDS_ETC, the current directory
    first = "\n".join([HEADER, STORED[0], "24*167+14:30:xx.500 bad line", STORED[1]]) + "\n"
    with open(database, "w") as f:
        f.write(first)
    code, out, _ = run.run()
    check(code == 0 and "WARNING: Event database kept as found in: %s.bad\n" % shown in out,
          "kept aside: exit %d\n%s" % (code, out))
    check(text_of(database + ".bad") == first,
          "kept aside: %s.bad is not the file as found" % database)
    check(run.database() == [HEADER] + STORED, "kept aside: saved %s" % run.database())

    damaged = "\n".join(["xx = Date Format (10 = DOY, 4 = Month/Day)",
                         "06/15/24 14:30:12.500  +45.5000 -120.2500  10.00  3.00"]) + "\n"
    with open(database, "w") as f:
        f.write(damaged)
    code, out, _ = run.run()
    check(code == 0 and "WARNING: Event database kept as found in: %s.bad1\n" % shown in out,
          "damaged header: exit %d\n%s" % (code, out))
    check(text_of(database + ".bad1") == damaged and text_of(database + ".bad") == first,
          "damaged header: kept files")
    check(run.database() == [HEADER], "damaged header: saved %s" % run.database())

    # A database read without a skipped line keeps nothing aside.
    code, out, _ = run.run()
    check(code == 0 and "kept as found" not in out and
          sorted(n for n in os.listdir(run.dir) if n.startswith("talmir.evn")) ==
          ["talmir.evn", "talmir.evn.bad", "talmir.evn.bad1"],
          "clean database: %d %s %s" % (code, out, os.listdir(run.dir)))
    run.done()


def test_refused_start_keeps_nothing_aside(bindir):
    # A database with a bad line that cannot be saved (a directory stands
    # where the temporary file goes) is refused at start, as found; started
    # again and again it leaves no kept copies behind.
    run = batch.Run(bindir, {})
    database = os.path.join(run.dir, "talmir.evn")
    content = "\n".join([HEADER, STORED[0], "bad line", STORED[1]]) + "\n"
    with open(database, "w") as f:
        f.write(content)
    os.mkdir(database + ".tmp")
    run.drop("a.prt", waiting_printout())
    for attempt in range(3):
        code, out, _ = run.run()
        check(code == 1 and "ERROR: Unable to write event database: talmir.evn\n" in out and
              "kept as found" not in out, "refused start %d: exit %d\n%s" % (attempt, code, out))
    check(text_of(database) == content, "refused start: database changed")
    check(sorted(n for n in os.listdir(run.dir) if n.startswith("talmir.evn")) ==
          ["talmir.evn", "talmir.evn.tmp"], "refused start: left %s" % os.listdir(run.dir))
    check(os.listdir(run.events) == ["a.prt"], "refused start: printouts %s" % os.listdir(run.events))
    run.done()


def test_second_instance_refused(bindir):
    # The first instance has taken a printout and saved (the database was
    # replaced by rename) and is waiting for its hardcopy command; a second
    # instance on the same database is refused, reads and deletes nothing.
    # Once the first has ended the database is free again.
    run = batch.Run(bindir, {})
    run.drop("a.prt", batch.prt_printout([(2024, 6, 15, 14, 30, 12.5, 45, 30.0, 120, 15.0, 10.0, 3.0)],
                                         west=True))
    first, marker = run.start_waiting_in_hardcopy()
    check(os.path.exists(marker), "second instance: the first never reached its hardcopy")
    saved = run.database()
    check(saved == [HEADER, STORED[0]], "second instance: first saved %s" % saved)

    run.drop("b.prt", waiting_printout())
    code, out, _ = run.run()
    check(code == 1 and "ERROR: " in out and "talmir.evn\n" in out,
          "second instance: exit %d, no ERROR naming the database\n%s" % (code, out))
    check(os.listdir(run.events) == ["b.prt"], "second instance: printouts %s" % os.listdir(run.events))
    check(run.database() == saved, "second instance: database %s" % run.database())

    if os.path.exists(marker):
        os.kill(int(open(marker).read()), signal.SIGTERM)
    first.wait(timeout=30)
    code, out, _ = run.run()
    check(code == 0 and os.listdir(run.events) == [] and len(run.database()) == 3,
          "after the first: exit %d, %s, %s\n%s" % (code, os.listdir(run.events), run.database(), out))
    run.done()


def main():
    batch.run_tests((test_unusable_database_refused, test_skipped_lines_kept_aside,
                     test_refused_start_keeps_nothing_aside, test_second_instance_refused))


if __name__ == "__main__":
    main()
