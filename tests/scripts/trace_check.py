#!/usr/bin/env python3
"""Checks from an strace log of one tolvex-cli run that its files are durable.

    trace_check.py [--backup] TRACE
    trace_check.py --self-test

TRACE is written by `strace -f -y -qq -o TRACE -e trace=<file and sync calls>`
(-y names each descriptor's file). Checked:

  P1  every file put in place by renaming one of the program's temporaries
      ("~tolvex-*.tmp") holds durable bytes when it is renamed: after the
      temporary's last write and before the rename comes a barrier covering
      it (syncfs on its file system, or fsync/fdatasync of the temporary). A
      temporary never written (the writing mark) has no bytes to flush.
  P2  with --backup: the state file (tolvex.ini) recording the backup is put
      in place only after a barrier that follows the rename of the last
      backup copy (a file under "backups").
  and the run's last write of the state file is durable before the program
      ends: a barrier covering it follows its rename.

Prints what it found and the flush calls counted; exit status 1 when a rule
is broken. --self-test runs the checker on made-up traces, one that keeps
each rule and one that breaks it, so that a checker that cannot fail fails.
"""
import os
import re
import sys

LINE = re.compile(r'^(?:\[pid\s+)?(\d+)\]?\s+(\w+)\((.*)\)\s+=\s+(-?\d+|\?)')
FD = re.compile(r'^(-?\d+|AT_FDCWD)<([^>]*)>')
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
WRITES = {'write', 'pwrite64', 'writev', 'pwritev', 'pwritev2'}
RENAMES = {'rename', 'renameat', 'renameat2'}
FLUSHES = {'fsync', 'fdatasync', 'syncfs', 'sync'}


def is_temporary(path):
    name = os.path.basename(path)
    return name.startswith('~tolvex-') and name.endswith('.tmp')


def normal(path, base='/'):
    return os.path.normpath(os.path.join(base, path))


class Device:
    """The file system of a path, found through its nearest existing folder;
    None when none can be looked at (made-up traces)."""

    def __init__(self, fake):
        self.fake = fake

    def of(self, path):
        if self.fake:
            return 'one file system'
        folder = path
        while folder and folder != '/':
            try:
                return os.stat(folder).st_dev
            except OSError:
                folder = os.path.dirname(folder)
        return os.stat('/').st_dev


UNFINISHED = re.compile(r'^(?:\[pid\s+)?(\d+)\]?\s+(\w+\(.*) <unfinished \.\.\.>$')
RESUMED = re.compile(r'^(?:\[pid\s+)?(\d+)\]?\s+<\.\.\. \w+ resumed>(.*)$')


def parse(lines):
    """The calls in order: (name, args text, result). A call another
    thread's call interrupted in the log ("<unfinished ...>", then
    "<... resumed>") is joined again, in its place when it ended: one
    thread's calls keep their order."""
    calls = []
    pending = {}  # thread -> the first part of its unfinished call
    for line in lines:
        line = line.rstrip('\n')
        unfinished = UNFINISHED.match(line)
        if unfinished:
            pending[unfinished.group(1)] = unfinished.group(2)
            continue
        resumed = RESUMED.match(line)
        if resumed:
            start = pending.pop(resumed.group(1), None)
            if start is None:
                continue
            line = f'{resumed.group(1)} {start}{resumed.group(2)}'
        m = LINE.match(line)
        if not m or m.group(4) == '?':
            continue
        calls.append((m.group(2), m.group(3), int(m.group(4))))
    return calls


def check(lines, backup, fake_devices=False):
    """(problems, summary) of one run's trace."""
    devices = Device(fake_devices)
    problems = []
    last_write = {}  # temporary path -> index of its last write
    barriers = []  # (index, kind, path)
    renames = []  # (index, source, target)
    flush_calls = 0
    for index, (name, args, result) in enumerate(parse(lines)):
        fd = FD.match(args)
        if name in WRITES and fd and result >= 0:
            last_write[normal(fd.group(2))] = index
        elif name in FLUSHES:
            flush_calls += 1
            if result == 0:
                barriers.append((index, name, normal(fd.group(2)) if fd else '/'))
        elif name in RENAMES and result == 0:
            strings = STRING.findall(args)
            dirs = FD.findall(args)
            if len(strings) < 2:
                continue
            base = [d[1] for d in dirs if d[0] != 'AT_FDCWD']
            source = normal(strings[0], base[0] if base else '/')
            target = normal(strings[1], base[-1] if base else '/')
            renames.append((index, source, target))

    def covers(barrier, path):
        _, kind, flushed = barrier
        if kind in ('syncfs', 'sync'):
            return kind == 'sync' or devices.of(flushed) == devices.of(path)
        # fsync of the file itself, or of the folder a rename went into.
        return flushed == path or flushed == os.path.dirname(path)

    def barrier_between(first, last, path):
        return any(first < b[0] < last and covers(b, path) for b in barriers)

    checked = 0
    for index, source, target in renames:
        if not is_temporary(source):
            continue
        checked += 1
        written = last_write.get(source)
        if written is not None and not barrier_between(written, index, source):
            problems.append(f'P1: {target} renamed from {source} whose bytes '
                            f'were never flushed')
    state = [r for r in renames if os.path.basename(r[2]) == 'tolvex.ini']
    if backup:
        copies = [r for r in renames if '/backups/' in r[2]]
        if not copies:
            problems.append('P2: the backup renamed no copy into place')
        elif not state or state[-1][0] < copies[-1][0]:
            problems.append('P2: no state file after the last backup copy')
        elif not barrier_between(copies[-1][0], state[-1][0], copies[-1][2]):
            problems.append(f'P2: the state file records the backup before '
                            f'its last copy {copies[-1][2]} is durable')
    if state:
        index, _, target = state[-1]
        if not barrier_between(index, len(lines) + 1, target):
            problems.append('the last write of the state file is not durable '
                            'when the program ends')
    summary = (f'{checked} renames of temporaries, {len(barriers)} barriers, '
               f'{flush_calls} flush calls')
    return problems, summary


def self_test():
    # A made-up backup: two copies and the state file.
    def trace(flush_before_renames, flush_before_state, flush_at_end):
        lines = [
            '1 write(3</g/tolvex/backups/~tolvex-1-1.tmp>, "x", 1) = 1',
            '1 write(3</g/tolvex/backups/~tolvex-1-2.tmp>, "x", 1) = 1',
        ]
        if flush_before_renames:
            lines.append('1 syncfs(4</g/tolvex>) = 0')
        lines += [
            '1 rename("/g/tolvex/backups/~tolvex-1-1.tmp", '
            '"/g/tolvex/backups/a.dp") = 0',
            '1 rename("/g/tolvex/backups/~tolvex-1-2.tmp", '
            '"/g/tolvex/backups/b.dp") = 0',
            '1 write(3</g/tolvex/~tolvex-1-3.tmp>, "[MAIN]", 6) = 6',
        ]
        if flush_before_state:
            lines.append('1 syncfs(4</g/tolvex>) = 0')
        lines.append('1 rename("/g/tolvex/~tolvex-1-3.tmp", '
                     '"/g/tolvex/tolvex.ini") = 0')
        if flush_at_end:
            lines.append('1 fsync(4</g/tolvex>) = 0')
        return lines

    # The last barrier interrupted in the log by another thread's call.
    split = trace(True, True, False) + [
        '1 fsync(4</g/tolvex> <unfinished ...>',
        '2 close(5</g/objects_dp/a.dp>) = 0',
        '1 <... fsync resumed>) = 0',
    ]
    problems, _ = check(split, backup=True, fake_devices=True)
    failed = 0
    if problems:
        print(f'self-test of a split call: found {problems}')
        failed = 1
    cases = [
        ((True, True, True), []),
        ((False, True, True), ['P1']),
        ((True, False, True), ['P1', 'P2']),
        ((True, True, False), ['the last write']),
    ]
    for flags, expected in cases:
        problems, _ = check(trace(*flags), backup=True, fake_devices=True)
        found = sorted({p.split(':')[0] if p.startswith('P') else
                        'the last write' for p in problems})
        if found != sorted(expected):
            print(f'self-test {flags}: expected {expected}, found {problems}')
            failed = 1
    print('self-test', 'FAILED' if failed else 'passed')
    return failed


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    backup = '--backup' in argv
    paths = [a for a in argv[1:] if not a.startswith('--')]
    if len(paths) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    with open(paths[0]) as f:
        lines = f.readlines()
    problems, summary = check(lines, backup)
    print(summary)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
