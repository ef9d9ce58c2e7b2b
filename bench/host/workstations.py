#!/usr/bin/env python3
"""Several workstations printing at once from one database, on the database file and on a PostgreSQL server, as a
shop's do: over the year data (year_data.py) of a factor, for a month (year_process.py's).

    python3 bench/host/workstations.py build/bin/tolvan [--workstations 8] [--factor 1] [--cpus 0,1,2]
                                       [--server-cpus 3,4] [--runs 3] [--keep DIR] [--only invoices,mix]
                                       [--file] [--server]

Each workstation is a data folder of its own (a copy of the one the demo made, its documents, templates, images,
attachments and INI files, without the database) naming the one database with --database, and a user of its own:
the year's users who may run in company 1, in the order of their numbers (ADM, JSR, EST, OPR, KLR, SLS, DSN, KTN
for eight); a user's tagged records are the user's, so that two workstations of one user would print each
other's. All of them run at once, pinned to
--cpus (taskset); the private cluster (year_process.py's, bench/host/cluster.py) runs on --server-cpus. Without
--file or --server both drivers run.

  invoices  the month's invoices as year_process.py picks them, dealt out in turn into one disjoint part per
            workstation, each printing its part (`--tag 8=IDS run PrintInvoices @request`, to PDF, stamped); the
            demo's settings print approved invoices alone, passing the others over, and a part without one writes
            nothing (exit 2)
  mix       each workstation, one run after another: the month's sales report, the stock valuation, its part of the
            month's job tickets (stamped) and the month's order wizard, as year_process.py runs them

Per case and driver: the workstations, the wall time from the first start to the last end, the PDFs the
invoices' runs wrote (every workstation's, counted in the documents folder) or the runs that completed, per
second, the runs that failed (exit code not 0, or still running after an hour) and, on the server, the server's
own time (pg_stat_statements: execution and planning, every statement of the case's database) over the
workstations; each a median of --runs (the documents folder, the one the database's settings name for every
workstation, emptied before each). Each case also prints the
server's whole time and the three statements that cost it most. Each failure prints its workstation, user, run,
exit code and first line on standard error.

--keep DIR keeps the database file (as year_process.py keeps it: DIR/year<factor>) and the cluster (DIR/pg, its
database's data folder DIR/server-year<factor>) and takes them again on the next run, the server's database
vacuumed first (the cluster runs only while it measures, so the rows the runs before deleted, their tags, would
otherwise lie in every walk of the tag file). The runs stamp what they print, so a kept database holds the stamps
of the runs before.
"""
import argparse, os, shutil, sqlite3, statistics, subprocess, sys, tempfile, threading, time

_HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no cache folder beside the scripts
sys.path.insert(0, _HERE)
from cluster import Server  # noqa: E402
from year_process import CASES, MONTH, documents  # noqa: E402
from year_setup import file_year, kept_server_year  # noqa: E402

STAMPED = 'OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=1'
TIMEOUT = 3600  # a run still going then is stopped and counted as failed
STATS = "shared_preload_libraries = 'pg_stat_statements'\npg_stat_statements.track_planning = on\n"
# The server's time for the statements of the case's database, this benchmark's own questions left out.
STATEMENTS = ("SELECT total_exec_time, total_plan_time, calls, left(regexp_replace(query, '\\s+', ' ', 'g'), 80) "
              "FROM pg_stat_statements WHERE dbid = (SELECT oid FROM pg_database WHERE datname = current_database()) "
              "AND query NOT LIKE '%pg_stat_statements%' ORDER BY total_exec_time + total_plan_time DESC")


class Workstation:
    def __init__(self, tolvan, folder, user, database):
        self.folder, self.user = folder, user
        self.out = os.path.join(folder, 'out')
        self.base = [tolvan, '--data', folder, '--database', database, '--user', user]


def users_of(db, count):
    """`count` users who may run in company 1, from the year's database file: one a workstation, as a shop's
    users each have their own (a user's tagged records are the user's, so two workstations of one user would
    print each other's)."""
    rows = sqlite3.connect(db).execute(
        'SELECT "User" FROM "SSEC::USER" WHERE "CompanyNo" IN (0, 1) ORDER BY "No"').fetchall()
    users = [r[0].strip() for r in rows if r[0].strip()]
    if len(users) < count:
        sys.exit(f'workstations: the year has {len(users)} users of company 1, not {count}')
    return users[:count]


def workstations(tolvan, source, where, users, database):
    """A workstation for each of `users` under `where`, each a copy of the data folder `source` but its
    database and documents, its INI files naming its own folder."""
    out = []
    for k, user in enumerate(users):
        folder = os.path.join(where, f'ws{k + 1}')
        shutil.copytree(source, folder, ignore=shutil.ignore_patterns('tolvan.db*', 'documents', 'loaded'))
        for name in os.listdir(folder):
            if name.endswith('.ini'):
                path = os.path.join(folder, name)
                with open(path, encoding='latin-1') as f:
                    text = f.read()
                with open(path, 'w', encoding='latin-1') as f:
                    f.write(text.replace(source, folder))
        ws = Workstation(tolvan, folder, user, database)
        os.makedirs(ws.out)
        out.append(ws)
    return out


def deal(ids, count):
    """The ids dealt out in turn into `count` disjoint parts."""
    return [ids[k::count] for k in range(count)]


def at_once(chains, cpus, logs):
    """Runs each chain (a workstation and its runs, (name, command), one after another) beside the others, all
    pinned to `cpus`. Returns the wall seconds from the first start to the last end, the runs that completed and
    the failures (workstation, run, exit code, first line on standard error)."""
    done, failed, lock = [0], [], threading.Lock()

    def chain(k, ws, runs):
        for name, cmd in runs:
            log = os.path.join(logs, f'ws{k + 1}-{name.replace(" ", "-")}.err')
            with open(log, 'w+b') as err:
                proc = subprocess.Popen(['taskset', '-c', cpus] + cmd, stdout=subprocess.DEVNULL, stderr=err)
                # A wait with a timeout polls, its pauses growing to 50 ms, so that the end of a run would be
                # seen up to 50 ms late: the wait blocks, and a timer stops a run still going at the limit.
                late = threading.Event()

                def stop():
                    late.set()
                    proc.kill()
                timer = threading.Timer(TIMEOUT, stop)
                timer.start()
                code = proc.wait()
                timer.cancel()
                if late.is_set():
                    code = 'timeout'
                err.seek(0)
                lines = err.read().decode(errors='replace').strip().splitlines()
            with lock:
                if code == 0:
                    done[0] += 1
                else:
                    failed.append((k + 1, ws.user, name, code, lines[0] if lines else ''))

    threads = [threading.Thread(target=chain, args=(k, ws, runs)) for k, (ws, runs) in enumerate(chains)]
    start = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return time.perf_counter() - start, done[0], failed


def count_pdfs(folder):
    return sum(1 for _, _, files in os.walk(folder) for f in files if f.lower().endswith('.pdf'))


class Driver:
    """One driver's database, its workstations and the documents folder its settings name."""

    def __init__(self, name, database, folder, docs, server=None, dbname=None):
        self.name, self.database, self.folder, self.docs = name, database, folder, docs
        self.server, self.dbname = server, dbname
        self.ws = []

    def reset(self):
        if self.server:
            self.server.sql(self.dbname, 'SELECT pg_stat_statements_reset()')

    def statements(self):
        """The server's milliseconds (execution and planning) since the reset, and its statements, costliest
        first (None on the file)."""
        if not self.server:
            return None
        rows = [(float(r[0]) + float(r[1]), float(r[0]), float(r[1]), int(r[2]), r[3])
                for r in self.server.rows(self.dbname, STATEMENTS)]
        return sum(r[0] for r in rows), rows


def setup_server(tolvan, server, work, factor, cpus):
    """The cluster started on `cpus` and the factor's year in a database of its own, taken again where a kept
    cluster holds it: its name and the data folder its settings name."""
    if server.bin is None or not server.start(cores=cpus, settings=STATS):
        sys.exit(f'workstations: no server ({server.why})')

    def loaded(name):
        server.sql(name, 'CREATE EXTENSION IF NOT EXISTS pg_stat_statements')
        server.sql(name, 'CHECKPOINT')

    return kept_server_year(tolvan, server, work, factor, loaded)


def table(title, rate, rows):
    print(title)
    print(f'  {"driver":6} {"workstations":>12} {"wall s":>8} {rate:>7} {"failed":>7} {"server ms/ws":>12}')
    for driver, n, wall, per_s, failed, total, server_ms in rows:
        ms = f'{server_ms / n:12.1f}' if server_ms is not None else f'{"-":>12}'
        print(f'  {driver:6} {n:12} {wall:8.3f} {per_s:7.1f} {f"{failed}/{total}":>7} {ms}')


def failures(failed):
    """Each failure once, with how many runs it met."""
    seen = {}
    for ws, user, name, code, line in failed:
        seen.setdefault((name, code, line), []).append(f'ws{ws} {user}')
    for (name, code, line), who in seen.items():
        print(f'    {len(who)} x {name} failed ({code}): {line}  [{", ".join(sorted(set(who)))}]')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('tolvan')
    ap.add_argument('--workstations', type=int, default=8)
    ap.add_argument('--factor', type=float, default=1)
    ap.add_argument('--cpus', default='0,1,2', help="the workstations' cores, as taskset takes them")
    ap.add_argument('--server-cpus', default='3,4', help="the cluster's cores")
    ap.add_argument('--runs', type=int, default=3)
    ap.add_argument('--keep', help='a folder to keep the generated data in and take it from')
    ap.add_argument('--only', help='cases, comma-separated (invoices, mix)')
    ap.add_argument('--file', action='store_true', help='the database file (both drivers without --file or --server)')
    ap.add_argument('--server', action='store_true', help="a database of the benchmark's own cluster")
    a = ap.parse_args()
    if a.workstations < 1 or a.runs < 1:
        sys.exit('workstations: --workstations and --runs take a number from 1')
    tolvan = os.path.abspath(a.tolvan)
    only = set(a.only.split(',')) if a.only else {'invoices', 'mix'}
    if only - {'invoices', 'mix'}:
        sys.exit(f'workstations: no case {", ".join(sorted(only - {"invoices", "mix"}))} (invoices, mix)')
    on_file, on_server = (a.file, a.server) if a.file or a.server else (True, True)
    scratch = tempfile.mkdtemp(prefix='tolvan-workstations-')
    work = os.path.abspath(a.keep) if a.keep else scratch
    os.makedirs(work, exist_ok=True)
    os.environ['TMPDIR'] = scratch
    server = Server(os.path.join(work, 'pg'))
    try:
        data = file_year(tolvan, work, a.factor)
        db = os.path.join(data, 'tolvan.db')
        drivers = []
        if on_file:
            docs = sqlite3.connect(db).execute('SELECT DocumentsFolder FROM TOLVAN').fetchone()[0].rstrip()
            drivers.append(Driver('file', db, data, docs))
        if on_server:
            name, folder = setup_server(tolvan, server, work, a.factor, a.server_cpus)
            docs = server.rows(name, 'SELECT documentsfolder FROM tolvan')[0][0].rstrip()
            drivers.append(Driver('server', server.url(name), folder, docs, server, name))
        users = users_of(db, a.workstations)
        for d in drivers:
            d.ws = workstations(tolvan, d.folder, os.path.join(scratch, d.name), users, d.database)
        logs = os.path.join(scratch, 'logs')
        os.makedirs(logs)
        scripts = {}
        for name in ('sales report', 'stock valuation', 'order wizard'):
            scripts[name] = os.path.join(scratch, name.replace(' ', '-') + '.txt')
            with open(scripts[name], 'w') as f:
                f.write('window *\n' + {c[0]: c for c in CASES}[name][3](MONTH))
        picked = {name: ids for name, _, _, ids, _ in documents(db, MONTH)}
        os.sync()
        n = a.workstations
        users = ', '.join(users)
        print(f'factor {a.factor:g}, {n} workstations ({users}) on cores {a.cpus}, the server on {a.server_cpus}, '
              f'median of {a.runs}; load average at the start: {" ".join(f"{x:.1f}" for x in os.getloadavg())}',
              flush=True)

        def measure(d, chains, clear):
            """Median wall, completed runs and PDFs, server ms, all failures, the last run's statements."""
            walls, dones, pdfs, server_ms, failed, last = [], [], [], [], [], None
            for _ in range(a.runs):
                if clear:
                    shutil.rmtree(d.docs, ignore_errors=True)
                d.reset()
                wall, done, fails = at_once(chains, a.cpus, logs)
                walls.append(wall)
                dones.append(done)
                pdfs.append(count_pdfs(d.docs))
                failed += fails
                got = d.statements()
                if got:
                    server_ms.append(got[0])
                    last = got
            return (statistics.median(walls), walls, dones, pdfs, statistics.median(server_ms) if server_ms else None,
                    failed, last)

        def costliest(name, server_ms, last):
            if server_ms is None:
                return
            print(f'  {name}: the server\'s time {server_ms:.1f} ms, {server_ms / n:.1f} ms per workstation; '
                  'the costliest statements (the last run):')
            for total, execute, plan, calls, text in last[1][:3]:
                print(f'    {total:9.1f} ms ({execute:.1f} executing, {plan:.1f} planning, {calls} calls) {text}')

        if 'invoices' in only:
            parts = deal(picked['invoices'], n)
            rows, notes = [], []
            for d in drivers:
                chains = [(ws, [('invoices', ws.base + ['--unattended', '--tag', '8=' + ','.join(part), 'run',
                                                        'PrintInvoices', '@request', '--request', STAMPED])]
                           if part else []) for ws, part in zip(d.ws, parts)]
                wall, walls, _, pdfs, server_ms, failed, last = measure(d, chains, True)
                runs = sum(1 for _, c in chains if c) * a.runs
                rate = statistics.median(p / w for p, w in zip(pdfs, walls))
                rows.append((d.name, n, wall, rate, len(failed), runs, server_ms))
                notes.append((d.name, pdfs, failed, server_ms, last))
            table(f'invoices: {len(picked["invoices"])} of the month, in {n} parts', 'PDFs/s', rows)
            for name, pdfs, failed, server_ms, last in notes:
                print(f'  {name}: PDFs written per run {", ".join(map(str, pdfs))}')
                costliest(name, server_ms, last)
                failures(failed)
        if 'mix' in only:
            parts = deal(picked['job tickets'], n)
            rows, notes = [], []
            for d in drivers:
                chains = []
                for ws, part in zip(d.ws, parts):
                    runs = [('sales report', ws.base + ['--script', scripts['sales report'], 'run', 'PrintSalesReport',
                                                        '--to', 'pdf', '--out', os.path.join(ws.out, 'sales.pdf')]),
                            ('stock valuation', ws.base + ['--script', scripts['stock valuation'], 'run',
                                                           'PrintStockValuation', '--to', 'pdf', '--out',
                                                           os.path.join(ws.out, 'stock.pdf')])]
                    if part:
                        runs.append(('job tickets', ws.base + ['--unattended', '--tag', '4=' + ','.join(part), 'run',
                                                               'PrintJobSheets', '@request', '0', '0', '0', '0', '1',
                                                               '0', '--request', STAMPED, '--to', 'pdf', '--out',
                                                               os.path.join(ws.out, 'jobs.pdf')]))
                    runs.append(('order wizard', ws.base + ['--script', scripts['order wizard'], 'run',
                                                            'PrintOrderWizard', '--to', 'pdf', '--out',
                                                            os.path.join(ws.out, 'wizard.pdf')]))
                    chains.append((ws, runs))
                wall, walls, dones, _, server_ms, failed, last = measure(d, chains, True)
                runs = sum(len(c) for _, c in chains) * a.runs
                rate = statistics.median(k / w for k, w in zip(dones, walls))
                rows.append((d.name, n, wall, rate, len(failed), runs, server_ms))
                notes.append((d.name, server_ms, failed, last))
            table(f'mix: sales report, stock valuation, {len(picked["job tickets"])} job tickets of the month in '
                  f'{n} parts, order wizard', 'runs/s', rows)
            for name, server_ms, failed, last in notes:
                costliest(name, server_ms, last)
                failures(failed)
        print(f'load average at the end: {" ".join(f"{x:.1f}" for x in os.getloadavg())}', flush=True)
    finally:
        server.stop('fast' if a.keep else 'immediate')
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == '__main__':
    main()
