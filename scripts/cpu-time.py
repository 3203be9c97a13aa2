#!/usr/bin/env python3
"""Runs a command and prints the wall time and the processor time of everything it started.

    scripts/cpu-time.py COMMAND [ARGS...]

The figure counts every process of the command's tree, the ones that leave their parent
too (a Wine prefix's wineserver, Xvfb): this process is their child subreaper, so each one
that ends is reaped here and its time added. For the processor time of one test program
apart from how loaded the machine is, for example
    scripts/cpu-time.py bash scripts/test-sandbox.sh --build build -- build/tests-bin/X.exe
or of a whole test phase (scripts/cpu-time.py bash scripts/run-tests.sh build). Exits with
the command's status; the figures go to standard error as the last line.
"""
import ctypes
import os
import resource
import sys
import time

PR_SET_CHILD_SUBREAPER = 36

if len(sys.argv) < 2:
    sys.exit(__doc__)
libc = ctypes.CDLL(None, use_errno=True)
if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
    sys.exit("cpu-time: this system lets no process reap its descendants")
start = time.monotonic()
child = os.fork()
if child == 0:
    try:
        os.execvp(sys.argv[1], sys.argv[1:])
    except OSError as error:
        sys.stderr.write("cpu-time: %s: %s\n" % (sys.argv[1], error.strerror))
        os._exit(127)
status = 1
while True:
    try:
        pid, wait_status = os.wait()
    except ChildProcessError:
        break
    if pid == child:
        status = os.waitstatus_to_exitcode(wait_status)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
sys.stderr.write("cpu-time: %.1f s wall, %.1f s processor (%.1f user, %.1f system)\n" % (
    time.monotonic() - start, usage.ru_utime + usage.ru_stime, usage.ru_utime, usage.ru_stime))
sys.exit(status if status >= 0 else 128 - status)
