#!/usr/bin/python3
"""TALMIR loses no event to a full disk or a crash, and stores none twice.

A printout is deleted only after a save that holds its event. On a full
disk (a small tmpfs mounted here, as root) the display leaves the printouts
under their own names, warns once, still draws their events, and takes
them when the disk has room again; a run that ends while the disk is full
ends with an ERROR and exit code 1, the printouts left. Batch runs killed
at random moments while printouts wait lose no event and store none twice.
The states a run can die in (a printout claimed, its event saved or not,
the journal beside the database naming the new database file or not, the
printout appended to by its writer since) are written here by hand, and the
next start takes each event exactly once. A printout its writer appends to
after TALMIR took it, while the disk is full, is stored once when the disk
clears. A journal is acted on only for printouts of the event directory:
entries naming anything else are left alone with a warning, and a damaged
journal is kept aside with a warning, its printouts taken back.
Events dated outside 1970-2069, which the database's two-digit years cannot
hold, are refused with a warning. A printout TALMIR may not read is left
alone, not renamed, with one warning (run as user 65534 through setpriv).
The display cases run under Xvfb.
"""
import os
import pty
import random
import shutil
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import talmir_batch_test as batch  # noqa: E402
import talmir_database_test as database  # noqa: E402
import talmir_display_test as display  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from checks import check  # noqa: E402

HEADER = "10 = Date Format (10 = DOY, 4 = Month/Day)"
NOT_SAVED = "WARNING: Event database not saved yet"


def event(number):
    """(PRT printout text, talmir.evn line) of event number n: 2024-06-15
    from 00:00 on, one a minute, each at its own place."""
    hour, minute = divmod(number, 60)
    lat_minutes, lon_minutes = 2.0 * (number % 25), 2.0 * (number // 25)
    row = (2024, 6, 15, hour, minute, 0.0, 45, lat_minutes, 120, lon_minutes, 10.0, 3.0)
    line = batch.evn_line(10, 2024, 6, 15, hour, minute, 0.0, 45 + lat_minutes / 60,
                          -(120 + lon_minutes / 60), 10.0, 3.0)
    return batch.prt_printout([row], west=True), line


def place(number):
    return 45 + 2.0 * (number % 25) / 60, -(120 + 2.0 * (number // 25) / 60)


def start_display(run, args):
    """The display with a pseudo-terminal for its keys (process.keys)."""
    env = dict(os.environ)
    env.pop("SUDS_ETC", None)
    out = open(os.path.join(run.dir, "out.txt"), "w")
    keys, console = pty.openpty()
    process = subprocess.Popen([run.talmir] + args, cwd=run.dir, env=env, stdin=console,
                               stdout=out, stderr=subprocess.STDOUT)
    os.close(console)
    process.keys = keys
    time.sleep(1.5)
    return process


def output_of(run):
    with open(os.path.join(run.dir, "out.txt")) as f:
        return f.read()


def fill(disk):
    """Fills the file system of disk up to the last byte."""
    with open(os.path.join(disk, "filler"), "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 4096)
        except OSError:
            pass


def circles_at(records, places):
    """The places (latitude, longitude) that a circle is centred on in the
    metafile records: each circle begins with its radius line from the centre
    up, a move then a draw at the same x."""
    pens = [(tag, values) for tag, values in records if tag in (2, 3)]
    centres = [(x1, y1) for (t1, (x1, y1)), (t2, (x2, y2)) in zip(pens, pens[1:])
               if t1 == 3 and t2 == 2 and x1 == x2 and y2 > y1]
    found = []
    for lat, lon in places:
        x, y = batch.project(45.0, -120.0, 5.0 / 4, lat, lon)
        found.append(any(abs(cx - x) < 1e-5 and abs(cy - y) < 1e-5 for cx, cy in centres))
    return found


def on_small_disk(bindir, body):
    """Runs body(run, disk) with a 256 kB tmpfs mounted at disk in the run's
    folder (as root), then unmounts it; skipped where none can be mounted."""
    run = batch.Run(bindir, {})
    disk = os.path.join(run.dir, "disk")
    os.mkdir(disk)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", disk],
                      capture_output=True).returncode != 0:
        print("skipped: no tmpfs can be mounted here")
        run.done()
        return
    try:
        body(run, disk)
    finally:
        subprocess.run(["umount", disk], capture_output=True)
    run.done()


def test_full_disk_on_display(bindir):
    on_small_disk(bindir, full_disk_on_display)


def test_full_disk_writer_appending(bindir):
    on_small_disk(bindir, full_disk_writer_appending)


def full_disk_writer_appending(run, disk):
    # The writer writes its printout in place: the event line first, then,
    # after TALMIR took it and gave it back because the save failed, a
    # station line. When the disk has room again the printout is deleted
    # and its event stored once, not taken a second time.
    database_path = os.path.join(disk, "talmir.evn")
    process = start_display(run, [database_path])
    fill(disk)
    text, line = event(5)
    with open(os.path.join(run.events, "live.prt"), "w") as writer:
        writer.write(text)
        writer.flush()
        check(batch.wait_for(lambda: NOT_SAVED in output_of(run), 4.0),
              "appending: printout not taken\n%s" % output_of(run))
        writer.write(" STATION LINE WRITTEN AFTER THE EVENT LINE\n")
        writer.flush()
        time.sleep(0.5)
        os.remove(os.path.join(disk, "filler"))
        check(batch.wait_for(lambda: os.listdir(run.events) == [], 4.0),
              "appending: printout left %s" % os.listdir(run.events))
        time.sleep(1.0)   # a second take would come within a few scans
    display.send(process, b"\x1b")
    code = display.wait_end(process)
    check(code == 0 and open(database_path).read().splitlines() == [HEADER, line],
          "appending: exit %s, database %s\n%s"
          % (code, open(database_path).read().splitlines(), output_of(run)))


def full_disk_on_display(run, disk):
    database_path = os.path.join(disk, "talmir.evn")
    process = start_display(run, [database_path])
    fill(disk)
    for number in range(20):
        display.drop_by_rename(run, "p%02d.prt" % number, event(number)[0])
    time.sleep(3.0)
    names = ["p%02d.prt" % number for number in range(20)]
    check(sorted(os.listdir(run.events)) == names,
          "full disk: printouts in the event directory %s" % sorted(os.listdir(run.events)))
    check(open(database_path).read().splitlines() == [HEADER], "full disk: database changed")

    # The map still shows the events read: a hardcopy has a circle at each.
    display.send(process, b"h")
    check(batch.wait_for(lambda: os.path.exists(run.kept), 10.0), "full disk: no hardcopy")
    if os.path.exists(run.kept):
        time.sleep(0.5)
        found = circles_at(batch.read_metafile(run.kept), [place(n) for n in range(20)])
        check(all(found), "full disk: events not drawn %s" % found)

    # Room again: the printouts are taken, each event stored once.
    os.remove(os.path.join(disk, "filler"))
    check(batch.wait_for(lambda: os.listdir(run.events) == [], 4.0),
          "room again: printouts left %s" % os.listdir(run.events))
    expected = [HEADER] + [event(number)[1] for number in reversed(range(20))]
    check(batch.wait_for(lambda: open(database_path).read().splitlines() == expected, 2.0),
          "room again: database %s" % open(database_path).read().splitlines())

    # Full again when the run ends: ERROR, exit code 1, the printouts left.
    fill(disk)
    for number in range(20, 23):
        display.drop_by_rename(run, "p%02d.prt" % number, event(number)[0])
    time.sleep(2.0)
    display.send(process, b"\x1b")
    code = display.wait_end(process)
    text = output_of(run)
    check(code == 1 and "ERROR: Write error on file: %s\n" % database_path in text,
          "full at the end: exit %s\n%s" % (code, text))
    check(sorted(os.listdir(run.events)) == ["p20.prt", "p21.prt", "p22.prt"],
          "full at the end: printouts %s" % os.listdir(run.events))
    check(open(database_path).read().splitlines() == expected, "full at the end: database changed")
    check(text.count(NOT_SAVED) == 2, "full at the end: warnings\n%s" % text)


def test_sigkill_at_random_moments(bindir):
    # Printouts wait; a batch run starts and is killed at a random moment of
    # its life; more printouts come; again. A last run that is not killed
    # takes what is left. Every event is then stored exactly once.
    run = batch.Run(bindir, {}, ["HARDCOPY = /bin/true"])
    rng = random.Random(26)
    expected = []
    began = time.monotonic()
    code, out, _ = run.run()
    lifetime = time.monotonic() - began
    check(code == 0, "random kills: first run %d %s" % (code, out))
    for _ in range(80):
        for _ in range(rng.randint(1, 6)):
            text, line = event(len(expected))
            display.drop_by_rename(run, "e%03d.prt" % len(expected), text)
            expected.append(line)
        process = subprocess.Popen([run.talmir, "/B"], cwd=run.dir, env=run.environment(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.0, 1.5 * lifetime))
        process.kill()
        process.wait()
    code, out, _ = run.run()
    check(code == 0 and os.listdir(run.events) == [],
          "random kills: last run %d, left %s\n%s" % (code, os.listdir(run.events), out))
    stored = run.database()[1:]
    check(len(stored) == len(set(stored)),
          "random kills: stored twice %s" % sorted(l for l in stored if stored.count(l) > 1))
    check(sorted(stored) == sorted(expected),
          "random kills: lost %s" % sorted(set(expected) - set(stored)))
    run.done()


def dead_process_id():
    process = subprocess.Popen(["true"])
    process.wait()
    return process.pid


def write_journal(path, old, new, entries):
    """The journal of the printouts taken: the database file before and
    after the save (device, inode), then per printout its flag (S saved
    before, N in the new file only), identity and both names in hex."""
    lines = ["TALMIR printouts taken", "old %d %d" % old, "new %d %d" % new]
    for flag, own, claimed in entries:
        status = os.lstat(claimed if os.path.exists(claimed) else own)
        seconds, nanoseconds = divmod(status.st_mtime_ns, 10 ** 9)
        lines.append("%s %d %d %d %d %d %s %s" % (
            flag, status.st_dev, status.st_ino, status.st_size, seconds, nanoseconds,
            own.encode().hex(), claimed.encode().hex()))
    lines.append("end")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def test_states_of_a_run_that_died(bindir):
    # Each case: a printout claimed by a run that died, whether the database
    # holds its event, and what the journal says of the database file. The
    # next start stores its event once and removes the claimed file.
    dead = dead_process_id()
    # A writer that appends to its printout after the event line changes its
    # size and time after the journal noted them, not which file it is.
    cases = [("saved, journal names the database", True, "new", False),
             ("saved before, journal names it as the old file", True, "old-saved", False),
             ("not saved, journal names a database never put in place", False, "other", False),
             ("not saved, no journal", False, None, False),
             ("saved, claimed file given back under its own name", True, "new-own", False),
             ("saved, appended to after it was taken", True, "new", True),
             ("saved, given back and appended to", True, "new-own", True)]
    for name, saved, journal, appended in cases:
        run = batch.Run(bindir, {})
        text, line = event(7)
        database_path = os.path.join(run.dir, "talmir.evn")
        with open(database_path, "w") as f:
            f.write("\n".join([HEADER] + ([line] if saved else [])) + "\n")
        own = os.path.join(run.events, "a.prt")
        claimed = "%s.%d.claimed" % (own, dead)
        with open(own if journal == "new-own" else claimed, "w") as f:
            f.write(text)
        status = os.stat(database_path)
        here = (status.st_dev, status.st_ino)
        elsewhere = (status.st_dev, status.st_ino + 1000003)
        if journal is not None:
            old, new, flag = {"new": (elsewhere, here, "N"), "new-own": (elsewhere, here, "N"),
                              "old-saved": (here, elsewhere, "S"),
                              "other": (here, elsewhere, "N")}[journal]
            write_journal(database_path + ".taken", old, new, [(flag, own, claimed)])
        if appended:
            time.sleep(0.01)
            with open(own if journal == "new-own" else claimed, "a") as f:
                f.write(" STATION LINE WRITTEN AFTER THE EVENT LINE\n")
        code, out, _ = run.run()
        check(code == 0 and os.listdir(run.events) == [],
              "%s: exit %d, left %s\n%s" % (name, code, os.listdir(run.events), out))
        check(run.database() == [HEADER, line], "%s: database %s" % (name, run.database()))
        check(not os.path.exists(database_path + ".taken"), "%s: journal left" % name)
        run.done()

    # A printout claimed by a process that still runs is not taken.
    run = batch.Run(bindir, {})
    claimed = os.path.join(run.events, "a.prt.%d.claimed" % os.getpid())
    with open(claimed, "w") as f:
        f.write(event(1)[0])
    code, _, _ = run.run()
    check(code == 0 and os.listdir(run.events) == [os.path.basename(claimed)] and
          run.database() == [HEADER],
          "live claim: %s %s" % (os.listdir(run.events), run.database()))
    run.done()

    # A printout claimed by a run that died whose process id a process
    # started since has taken over (after a reboot, or once the ids wrapped)
    # is taken back.
    run = batch.Run(bindir, {})
    text, line = event(3)
    successor = claimed_under_later_process(run.events, "b.prt", text)
    if successor is None:
        print("skipped: no process could be started under a chosen id (needs root)")
    else:
        code, out, _ = run.run()
        successor.kill()
        successor.wait()
        check(code == 0 and os.listdir(run.events) == [] and run.database() == [HEADER, line],
              "claim of a reused id: exit %d, left %s, database %s\n%s"
              % (code, os.listdir(run.events), run.database(), out))
    run.done()


def test_journal_trusted_only_for_printouts(bindir):
    # A journal naming, with their real identities, files that are no
    # printouts of the event directory: each is left as it is, with a
    # warning naming it; the database found holds the event of every entry
    # (the journal names it as the new file), so each would be deleted.
    dead = dead_process_id()
    run = batch.Run(bindir, {})
    text, line = event(7)
    database_path = os.path.join(run.dir, "talmir.evn")
    with open(database_path, "w") as f:
        f.write(HEADER + "\n" + line + "\n")

    def claim_of(path):
        return "%s.%d.claimed" % (path, dead)

    def make_file(path):
        with open(path, "w") as f:
            f.write(text)

    outside = os.path.join(run.dir, "outside.prt")
    empty_outside = os.path.join(run.dir, "empty")
    folder = os.path.join(run.events, "folder.prt")
    notes = os.path.join(run.events, "notes.txt")
    odd_claim = os.path.join(run.events, "kept.txt")
    # (what, own path, claimed path, the file that carries the identity)
    entries = [("a file outside the event directory", outside, claim_of(outside), outside),
               ("outside, named as its own claim", outside, outside, outside),
               ("an empty directory outside", empty_outside, claim_of(empty_outside),
                empty_outside),
               ("an empty directory of the mask's form", folder, claim_of(folder), folder),
               ("a name the mask does not match", notes, claim_of(notes), claim_of(notes)),
               ("a claimed name of no claim's form",
                os.path.join(run.events, "b.prt"), odd_claim, odd_claim),
               ("a way out of the event directory",
                os.path.join(run.events, "..", "outside.prt"),
                claim_of(os.path.join(run.events, "..", "outside.prt")), outside)]
    make_file(outside)
    os.mkdir(empty_outside)
    os.mkdir(folder)
    make_file(claim_of(notes))
    make_file(odd_claim)
    status = os.stat(database_path)
    lines = ["TALMIR printouts taken", "old %d %d" % (status.st_dev, status.st_ino + 1000003),
             "new %d %d" % (status.st_dev, status.st_ino)]
    for _, own, claimed, carrier in entries:
        found = os.lstat(carrier)
        seconds, nanoseconds = divmod(found.st_mtime_ns, 10 ** 9)
        lines.append("N %d %d %d %d %d %s %s" % (
            found.st_dev, found.st_ino, found.st_size, seconds, nanoseconds,
            own.encode().hex(), claimed.encode().hex()))
    with open(database_path + ".taken", "w") as f:
        f.write("\n".join(lines + ["end"]) + "\n")
    code, out, _ = run.run()
    check(code == 0 and run.database() == [HEADER, line],
          "hostile journal: exit %d, database %s\n%s" % (code, run.database(), out))
    for what, own, _, carrier in entries:
        check(os.path.lexists(carrier), "hostile journal: %s removed" % what)
        check(out.count("WARNING: Printout journal entry left alone: %s\n" % own) ==
              sum(1 for entry in entries if entry[1] == own),
              "hostile journal: %s, warning\n%s" % (what, out))
    check(sorted(os.listdir(run.events)) ==
          sorted(os.path.basename(p) for p in (folder, claim_of(notes), odd_claim)),
          "hostile journal: event directory %s" % os.listdir(run.events))
    check(not os.path.exists(database_path + ".taken"), "hostile journal: journal left")
    run.done()


def test_damaged_journal_kept_aside(bindir):
    # A journal that cannot be read whole acts on nothing: it is kept aside
    # under a name of its own, with a warning naming it, and the printout it
    # names, claimed by a run that died, is taken back (its event was not
    # saved: had the journal been trusted it would be lost).
    dead = dead_process_id()
    whole_text = None
    cases = [("cut in an entry", lambda whole: whole[:whole.index(b"\nN ") + 20]),
             ("no end line", lambda whole: whole[:whole.rindex(b"end\n")]),
             ("garbage bytes", lambda whole: bytes(range(256)) * 3),
             ("an empty file", lambda whole: b""),
             ("a kept journal already there", lambda whole: whole[:-4])]
    for name, damage in cases:
        run = batch.Run(bindir, {})
        text, line = event(9)
        database_path = os.path.join(run.dir, "talmir.evn")
        journal = database_path + ".taken"
        with open(database_path, "w") as f:
            f.write(HEADER + "\n")
        own = os.path.join(run.events, "a.prt")
        claimed = "%s.%d.claimed" % (own, dead)
        with open(claimed, "w") as f:
            f.write(text)
        status = os.stat(database_path)
        write_journal(journal, (status.st_dev, status.st_ino + 1000003),
                      (status.st_dev, status.st_ino), [("N", own, claimed)])
        with open(journal, "rb") as f:
            whole_text = f.read()
        damaged = damage(whole_text)
        with open(journal, "wb") as f:
            f.write(damaged)
        kept = journal + ".bad"
        if name == "a kept journal already there":
            with open(kept, "wb") as f:
                f.write(b"kept before\n")
            kept = journal + ".bad1"
        code, out, _ = run.run()
        check(code == 0 and os.listdir(run.events) == [] and run.database() == [HEADER, line],
              "%s: exit %d, left %s, database %s\n%s"
              % (name, code, os.listdir(run.events), run.database(), out))
        named = "talmir.evn.taken"   # as the database is named: in the current directory
        check("WARNING: Damaged printout journal %s kept as: %s\n"
              % (named, named + kept[len(journal):]) in out, "%s: warning\n%s" % (name, out))
        check(os.path.exists(kept) and open(kept, "rb").read() == damaged,
              "%s: journal not kept as it was" % name)
        check(not os.path.exists(journal), "%s: journal left in place" % name)
        if kept.endswith(".bad1"):
            check(open(journal + ".bad", "rb").read() == b"kept before\n",
                  "%s: the journal kept before was changed" % name)
        run.done()


def test_database_link_in_read_only_directory(bindir):
    # The database is named through a link in a directory that cannot be
    # written (bound read-only here, as root); the file it leads to lies in
    # one that can. The journal of a save goes beside that file, as its
    # temporary file does: the printout is taken, its event saved there and
    # the printout deleted, the link left as it is.
    run = batch.Run(bindir, {})
    data = os.path.join(run.dir, "data")
    fixed = os.path.join(run.dir, "fixed")
    os.mkdir(data)
    os.mkdir(fixed)
    real = os.path.join(data, "real.evn")
    with open(real, "w") as f:
        f.write(HEADER + "\n")
    link = os.path.join(fixed, "talmir.evn")
    os.symlink(os.path.join("..", "data", "real.evn"), link)
    if subprocess.run("mount --bind %s %s && mount -o remount,ro,bind %s %s"
                      % (fixed, fixed, fixed, fixed), shell=True,
                      capture_output=True).returncode != 0:
        print("skipped: no directory can be bound read-only here")
        run.done()
        return
    try:
        text, line = event(4)
        run.drop("a.prt", text)
        code, out, _ = run.run(["/B", link])
    finally:
        subprocess.run(["umount", fixed], capture_output=True)
    check(code == 0 and os.listdir(run.events) == [],
          "link in a read-only directory: exit %d, left %s\n%s"
          % (code, os.listdir(run.events), out))
    check(open(real).read().splitlines() == [HEADER, line] and os.path.islink(link) and
          sorted(os.listdir(data)) == ["real.evn"],
          "link in a read-only directory: %s %s" % (open(real).read(), os.listdir(data)))
    run.done()


def test_temporary_names_left_behind(bindir):
    # What a run that died, or anyone, left under the names of the
    # temporary files of a save (the database's <name>.tmp, the journal's
    # <name>.taken.tmp): a link to another file, a FIFO. The save neither
    # writes through the link nor waits on the FIFO: the file the link leads
    # to is unchanged, the printout is taken, its event saved once.
    for suffix in (".tmp", ".taken.tmp"):
        for kind in ("a link to another file", "a FIFO"):
            run = batch.Run(bindir, {})
            database_path = os.path.join(run.dir, "talmir.evn")
            with open(database_path, "w") as f:
                f.write(HEADER + "\n")
            other = os.path.join(run.dir, "other.txt")
            with open(other, "w") as f:
                f.write("not the database\n")
            if kind == "a FIFO":
                os.mkfifo(database_path + suffix)
            else:
                os.symlink(other, database_path + suffix)
            text, line = event(6)
            run.drop("a.prt", text)
            name = "%s at talmir.evn%s" % (kind, suffix)
            try:
                result = subprocess.run([run.talmir, "/B"], cwd=run.dir, env=run.environment(),
                                        capture_output=True, text=True, timeout=20)
                code, out = result.returncode, result.stdout
            except subprocess.TimeoutExpired:
                code, out = "none (still running after 20 s)", ""
            check(code == 0 and os.listdir(run.events) == [] and
                  run.database() == [HEADER, line] and not os.path.islink(database_path),
                  "%s: exit %s, left %s, database %s\n%s"
                  % (name, code, os.listdir(run.events), run.database(), out))
            check(open(other).read() == "not the database\n", "%s: the other file written" % name)
            run.done()


NEXT_PROCESS_ID = "/proc/sys/kernel/ns_last_pid"


def claimed_under_later_process(events, name, text):
    """Writes the printout text claimed under a free process id, then, once
    the claim's time has passed by more than the clock's seconds, starts a
    process under that id (the kernel's last given id is set, as root).
    Returns the running process, or None when none got the id."""
    if os.geteuid() != 0 or not os.access(NEXT_PROCESS_ID, os.W_OK):
        return None
    with open(NEXT_PROCESS_ID) as f:
        chosen = int(f.read()) + 300
    while os.path.exists("/proc/%d" % chosen):
        chosen += 1
    claimed = os.path.join(events, "%s.%d.claimed" % (name, chosen))
    with open(claimed, "w") as f:
        f.write(text)
    claim_time = int(os.stat(claimed).st_ctime)
    time.sleep(3.5)
    for _ in range(20):
        with open(NEXT_PROCESS_ID, "w") as f:
            f.write(str(chosen - 1))
        process = subprocess.Popen(["sleep", "60"])
        # The start the system reports (boot time plus ticks) may lag the
        # wall clock by a second or more; wait until it is past the margin.
        if process.pid == chosen and reported_start(chosen) > claim_time + 3:
            return process
        process.kill()
        process.wait()
        time.sleep(0.5)
    return None


def reported_start(process):
    """The start of a process, seconds since 1970, as boot time plus the
    ticks of /proc/<pid>/stat give it."""
    with open("/proc/stat") as f:
        boot = next(int(l.split()[1]) for l in f if l.startswith("btime "))
    with open("/proc/%d/stat" % process) as f:
        ticks = int(f.read().rsplit(")", 1)[1].split()[19])
    return boot + ticks // os.sysconf("SC_CLK_TCK")


def test_years_the_database_cannot_hold(bindir):
    # Dated 2094 or 1960 the event would come back from the database as 1994
    # or 2060: refused with a warning naming the printout and the year, the
    # printout removed. 1970 and 2069 are stored as ever.
    run = batch.Run(bindir, {"EVENT_FILE_MASK": "*.evt"})
    years = {"late.evt": 2094, "early.evt": 1960, "first.evt": 1970, "last.evt": 2069}
    for name, year in years.items():
        run.drop(name, batch.summary_printout(year, 3, 1, 12, 0, 0.0, 45.5, -120.25, 10.0, 3.0))
    with open(os.path.join(run.dir, "talmir.evn"), "w") as f:
        f.write(HEADER + "\n" + batch.evn_line(10, 2024, 1, 1, 0, 0, 0.0, 45, -120, 5, 2) + "\n")
    code, out, _ = run.run()
    check(code == 0 and os.listdir(run.events) == [], "years: exit %d %s\n%s"
          % (code, os.listdir(run.events), out))
    for name, year in years.items():
        warning = "WARNING: Event year %d cannot be stored, printout removed: %s\n" % (
            year, os.path.join(run.events, name))
        check((warning in out) == (year in (1960, 2094)), "years: %s\n%s" % (name, out))
    check(run.database() == [HEADER,
                             batch.evn_line(10, 2069, 3, 1, 12, 0, 0.0, 45.5, -120.25, 10.0, 3.0),
                             batch.evn_line(10, 2024, 1, 1, 0, 0, 0.0, 45, -120, 5, 2),
                             batch.evn_line(10, 1970, 3, 1, 12, 0, 0.0, 45.5, -120.25, 10.0, 3.0)],
          "years: database %s" % run.database())
    run.done()


def test_unreadable_printout_left_alone(bindir):
    # A printout TALMIR's user may not read: one warning, and the file is not
    # renamed back and forth (its change time stays); the readable one
    # beside it is taken.
    prefix = database.unprivileged_prefix()
    if prefix is None:
        print("skipped: running as root without setpriv, file modes bind no one")
        return
    run = batch.Run(bindir, {})
    run.drop("closed.prt", event(1)[0])
    run.drop("open.prt", event(2)[0])
    closed = os.path.join(run.events, "closed.prt")
    os.chmod(closed, 0o000)
    for folder in (run.dir, run.events):
        os.chmod(folder, 0o777)
    changed = os.stat(closed).st_ctime_ns
    time.sleep(0.05)
    code, out, _ = run.run(prefix=prefix)
    check(code == 0 and os.listdir(run.events) == ["closed.prt"],
          "unreadable: exit %d, left %s\n%s" % (code, os.listdir(run.events), out))
    check(out.count("WARNING: Unable to read printout, will retry: %s\n" % closed) == 1,
          "unreadable: warning\n%s" % out)
    check(os.stat(closed).st_ctime_ns == changed and stat.S_IMODE(os.stat(closed).st_mode) == 0,
          "unreadable: the printout was renamed or changed")
    check(run.database() == [HEADER, event(2)[1]], "unreadable: database %s" % run.database())
    run.done()


def main():
    batch.run_tests((test_years_the_database_cannot_hold, test_states_of_a_run_that_died,
                     test_journal_trusted_only_for_printouts, test_damaged_journal_kept_aside,
                     test_database_link_in_read_only_directory, test_temporary_names_left_behind,
                     test_unreadable_printout_left_alone, test_sigkill_at_random_moments,
                     test_full_disk_on_display, test_full_disk_writer_appending),
                    on_display=True)


if __name__ == "__main__":
    main()
