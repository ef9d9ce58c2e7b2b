#!/usr/bin/env python3
"""Whole-process figures: what a user or the main program waits for, start to exit, start-up counted.

    python3 bench/host/whole_process.py build/bin/tolvan [--runs 5] [--cpus 0,1] [--data DIR]

Each case runs as its own process beside a yardstick run the same way (pinned with taskset to the same cores,
alternating with it so that both meet the same load), and reports the median wall time of the runs and the
largest peak resident size. Without --data a private data folder gets the demo database. The PDFs are written
to a scratch folder and removed.
"""
import argparse, os, resource, shutil, statistics, subprocess, sys, tempfile, time

# The yardsticks live beside the project's checkout (../shared/bench) or two folders up from a worktree.
_HERE = os.path.dirname(os.path.abspath(__file__))
YARDSTICKS = next((d for d in (os.path.join(_HERE, *(['..'] * n), 'shared', 'bench') for n in (3, 4))
                   if os.path.isdir(d)), os.path.join(_HERE, '..', '..', '..', 'shared', 'bench'))


def timed(cmd, cpus):
    """Wall seconds and peak resident MiB of one process."""
    start = time.perf_counter()
    proc = subprocess.Popen(['taskset', '-c', cpus] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors='replace')
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit(f'{" ".join(cmd)} failed ({proc.returncode}): {err.strip()}')
    return wall, usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('tolvan')
    ap.add_argument('--runs', type=int, default=5)
    ap.add_argument('--cpus', default='0,1')
    ap.add_argument('--data')
    ap.add_argument('--yardsticks', default=YARDSTICKS)
    a = ap.parse_args()
    scratch = tempfile.mkdtemp(prefix='tolvan-whole-')
    try:
        data = a.data or os.path.join(scratch, 'data')
        if not a.data:
            subprocess.run([a.tolvan, '--data', data, 'demo-data'], check=True, capture_output=True)
        db = os.path.join(data, 'tolvan.db')
        py = '/usr/bin/python3'
        cases = [
            ('tolvan list', [a.tolvan, '--data', data, 'list'],
             'python3 importing sqlite3 and zlib', [py, '-c', 'import sqlite3, zlib']),
            ('run PrintLabour --to pdf', [a.tolvan, '--data', data, 'run', 'PrintLabour', '--to', 'pdf', '--out',
                                          os.path.join(scratch, 'l.pdf')],
             'labour_reportlab_db.py', [py, os.path.join(a.yardsticks, 'labour_reportlab_db.py'), db,
                                        os.path.join(scratch, 'y.pdf')]),
        ]
        print(f'pinned to cores {a.cpus}, median of {a.runs}; load: {os.getloadavg()[0]:.1f}')
        print(f'{"work":34} {"s":>7} {"MiB":>6}   {"yardstick":38} {"s":>7} {"MiB":>6}  ratio')
        for name, cmd, yname, ycmd in cases:
            ours, theirs = [], []
            for _ in range(a.runs):
                ours.append(timed(cmd, a.cpus))
                theirs.append(timed(ycmd, a.cpus))
            o = statistics.median(w for w, _ in ours)
            t = statistics.median(w for w, _ in theirs)
            om = max(m for _, m in ours)
            tm = max(m for _, m in theirs)
            print(f'{name:34} {o:7.3f} {om:6.1f}   {yname:38} {t:7.3f} {tm:6.1f}  {o / t:5.2f}')
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == '__main__':
    main()
