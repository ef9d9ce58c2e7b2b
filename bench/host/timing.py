"""The timing loop the whole-process benchmarks share: one process timed as a user waits for it, and runs of a case
alternating with its yardstick on the same cores, so that both meet the same load."""
import statistics, subprocess, sys, time


def timed(cmd, cpus, errors=None):
    """Wall seconds, peak resident MiB and CPU seconds (user and system) of one process pinned to `cpus`. The peak
    and the CPU time are taken by /usr/bin/time, a small parent: a process started from this one would count this
    one's own memory as its peak. On a busy machine the CPU time shows what the run costs where the wall time shows
    what it waited for too."""
    start = time.perf_counter()
    proc = subprocess.run(['/usr/bin/time', '-f', 'peak-kib %M cpu %U %S', 'taskset', '-c', cpus] + cmd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    text = proc.stderr.decode(errors='replace')
    if errors is not None:
        errors.append(text)
    err = text.strip().splitlines()
    if proc.returncode != 0:
        sys.exit(f'{" ".join(cmd)[:300]} failed ({proc.returncode}): {" ".join(err[-3:])}')
    last = next((line.split() for line in reversed(err) if line.startswith('peak-kib ')), None)
    if not last:
        return wall, 0.0, 0.0
    return wall, int(last[1]) / 1024.0, float(last[3]) + float(last[4])


class Paired:
    """`runs` runs of ours alternating with the yardstick's (`clear` after each of ours and each of theirs): medians
    of the wall and CPU times, the largest peaks; `err` is what our last run wrote on stderr."""

    def __init__(self, cmd, ycmd, runs, cpus, clear=None):
        ours, theirs, errors = [], [], []
        for _ in range(runs):
            ours.append(timed(cmd, cpus, errors))
            if clear:
                clear()
            theirs.append(timed(ycmd, cpus))
            if clear:
                clear()
        self.err = errors[-1] if errors else ''
        self.wall = statistics.median(w for w, _, _ in ours)
        self.peak = max(m for _, m, _ in ours)
        self.cpu = statistics.median(c for _, _, c in ours)
        self.ywall = statistics.median(w for w, _, _ in theirs)
        self.ypeak = max(m for _, m, _ in theirs)
        self.ycpu = statistics.median(c for _, _, c in theirs)
