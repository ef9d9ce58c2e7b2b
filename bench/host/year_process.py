#!/usr/bin/env python3
"""Every family at a printer's real volume: one representative of each, as whole processes, over a year of data
(year_data.py, factor 1) and ten years (factor 10), for a month and for the whole period.

    python3 bench/host/year_process.py build/bin/tolvan [--factors 1,10] [--runs 3] [--cpus 0,1] [--only NAME,...]
                                                        [--server] [--keep DIR]

Each case runs pinned (taskset) alternating with the reference, the labour list of the shared yardstick data (the
demo and ../shared/bench/labour_rows.sh's 100,000 rows, to PDF), so both meet the same load; the medians are taken.
Per case it prints the rows (listings, wizards: the records of the case's main file its criteria take) or
documents per second, the ratio to the labour list's rows per second, the wall time, the peak resident size, the
CPU time and the ratio by CPU time (which a busy machine disturbs less), and at the last factor the growth from the
first. The documents' own yardstick, 1,000 detailed
quotations (../shared/bench/quote_copies.sh), is a case of its own. With --server the same cases run against a
PostgreSQL cluster of the benchmark's own (whole_process.py's, its processes kept off the timing cores, its
tables vacuumed once loaded and the loads written out before the first case), each beside the database
file's figure.
--keep DIR keeps the generated data there and takes it again on the next run (generation takes minutes at 10),
with --server the cluster as well (its databases vacuumed as they are taken again).
The load average is printed at the start and the end of each factor.

Beside each case, on each driver, its limit: the one statement that fetches what the case prints (its rows in its
order, with their joins; a document's header and lines), timed on its own (the file's in this process, the server's
through psql, its rows written nowhere), and the case's time over the limit's ("x lim"). On the server the case's
own exchanges, rows and bytes received (TOLVAN_SERVER_STATS) and the limit's bytes (the values and the rows'
framing, as the case's are counted) are printed as well.
"""
import argparse, os, re, shutil, sqlite3, subprocess, sys, tempfile, time

_HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no cache folder beside the scripts
sys.path.insert(0, _HERE)
from timing import Paired  # noqa: E402
from cluster import Server  # noqa: E402
from whole_process import YARDSTICKS, demo  # noqa: E402
from year_setup import file_year, kept_server_year, server_name  # noqa: E402

MONTH = ('01/04/2025', '30/04/2025', '2025-04-01', '2025-04-30')
WHOLE = ('01/01/2020', '31/12/2040', '2020-01-01', '2040-12-31')
INVOICES = 1000


def wizard(columns, condition=None):
    steps = f'choose URBROWSE "columns {columns}"\n'
    if condition:
        steps += f'choose TC_QWIZARD "{condition}"\n'
    return steps


# name, kind, procedure and arguments, script (from the period), the rows it takes (SQL over the period's ISO dates).
CASES = [
    ('materials', 'rows', ['PrintMaterials', '', '', '', '0'], lambda p: '',
     lambda p: 'SELECT count(*) FROM MATERIAL WHERE CompanyNo IN (0, 1)', False),
    ('stock activity', 'rows', ['PrintStockActivity'],
     lambda p: f'type LOC:Starting {p[0]}\ntype LOC:Ending {p[1]}\npress "&Print"\n',
     lambda p: f"SELECT count(*) FROM STOCKACTIVITY WHERE Date BETWEEN '{p[2]}' AND '{p[3]}'", True),
    ('stock valuation', 'rows', ['PrintStockValuation'], lambda p: 'pick LOC:SortBy 1\npress "&Print"\n',
     lambda p: "SELECT count(*) FROM MATERIAL WHERE OnHand <> 0 AND CompanyNo IN (0, 1)", False),
    ('sales report', 'rows', ['PrintSalesReport'],
     lambda p: f'type LOC:Starting {p[0]}\ntype LOC:Ending {p[1]}\npress "&Print"\n',
     lambda p: f"SELECT count(*) FROM ITEMS i JOIN HEADER h ON h.HeaderID = i.HeaderID WHERE h.Date BETWEEN "
               f"'{p[2]}' AND '{p[3]}'", True),
    ('status report', 'rows', ['PrintStatusReport'],
     lambda p: f'type LOC:Starting {p[0]}\ntype LOC:Ending {p[1]}\npress "&Print"\n',
     lambda p: f"SELECT count(*) FROM ORDERS WHERE Required BETWEEN '{p[2]}' AND '{p[3]}'", True),
    ('work in progress', 'rows', ['PrintWorkInProgress'],
     lambda p: f'press 11\nchoose SELECTDATE {p[3]}\npress "&Print"\n',
     lambda p: f"SELECT count(*) FROM ORDERS WHERE DateIn <= '{p[3]}'", True),
    ('profit summary', 'rows', ['PrintProfitSummary'],
     lambda p: f'press 11\nchoose SELECTDATE {p[2]}\npress 13\nchoose SELECTDATE {p[3]}\npress "&Print"\n',
     lambda p: f"SELECT count(*) FROM ORDERS WHERE InvoiceDate BETWEEN '{p[2]}' AND '{p[3]}'", True),
    ('work-to list', 'rows', ['PrintWorkToList'], lambda p: 'press "&Print"\n',
     lambda p: 'SELECT count(*) FROM LAYERS', False),
    ('order wizard', 'rows', ['PrintOrderWizard'],
     lambda p: wizard('ORD:NUMBER,ORD:CODE,ORD:TITLE,ORD:STATUS,ORD:TOTAL,ORD:REP,ORD:QUANTITY,CLI:NAME,'
                      'ORD:DATEIN,ORD:REQUIRED', f"ORD:DateIn >= '{p[2]}' and ORD:DateIn <= '{p[3]}'"),
     lambda p: f"SELECT count(*) FROM ORDERS WHERE DateIn BETWEEN '{p[2]}' AND '{p[3]}'", True),
    ('costing wizard', 'rows', ['PrintCostingWizard'],
     lambda p: wizard('CST:ORDER,CST:CODE,CST:DESCRIPTION,DPT:NAME,CST:CATEGORY,CST:ESTIMATEDQTY,'
                      'CST:ESTIMATEDCOST,CST:ACTUALQTY,CST:ACTUALCOST,CST:COSTVARIANCE',
                      f"CST:EntryDate >= '{p[2]}' and CST:EntryDate <= '{p[3]}'"),
     lambda p: f"SELECT count(*) FROM COSTING WHERE EntryDate BETWEEN '{p[2]}' AND '{p[3]}'", True),
]


# The limit of each case: what it prints, in its order, with its joins, in one statement both drivers take. The
# texts' record order (Windows-1252 bytes, upper-cased by the runtime's table) is near enough UPPER here.
LIMITS = {
    'materials': lambda p: 'SELECT m."code", m."description", m."supplier", m."onhand" FROM material m '
                           'WHERE m."companyno" IN (0, 1) ORDER BY m."code", m."materialid"',
    'stock activity': lambda p: 'SELECT m."code", m."description", s."date", s."reference", s."quantity", s."cost", '
                                's."net" FROM stockactivity s LEFT JOIN material m ON m."materialid" = s."materialid" '
                                f'WHERE s."date" BETWEEN \'{p[2]}\' AND \'{p[3]}\' ORDER BY UPPER(m."code"), s."date", '
                                's."stockactivityid"',
    'stock valuation': lambda p: 'SELECT m."code", m."description", m."onhand", b."warehouse", b."onhand", b."cost" '
                                 'FROM material m LEFT JOIN stockbalance b ON b."materialid" = m."materialid" '
                                 'WHERE m."onhand" <> 0 AND m."companyno" IN (0, 1) ORDER BY UPPER(m."code"), '
                                 'm."materialid", b."stockbalanceid"',
    'sales report': lambda p: 'SELECT h."code", h."referenceno", h."name", h."rep", i."reference", i."date", '
                              'i."description", i."net", i."tax" FROM items i JOIN header h ON h."headerid" = '
                              f'i."headerid" WHERE i."date" BETWEEN \'{p[2]}\' AND \'{p[3]}\' AND i."type" = \'SI\' '
                              'AND i."export" = 1 ORDER BY UPPER(h."code"), h."referenceno", i."itemid"',
    'status report': lambda p: 'SELECT c."name", o."number", o."code", o."title", o."required", o."status" '
                               'FROM orders o LEFT JOIN client c ON c."clientid" = o."clientid" WHERE o."required" '
                               f'BETWEEN \'{p[2]}\' AND \'{p[3]}\' ORDER BY UPPER(c."name"), o."required", o."number"',
    'work in progress': lambda p: 'SELECT o."number", o."code", o."name", o."title", o."datein", o."status" '
                                  f'FROM orders o WHERE o."datein" <= \'{p[3]}\' ORDER BY o."number", o."orderid"',
    'profit summary': lambda p: 'SELECT o."number", o."code", o."name", o."title", o."invoicedate", o."total" '
                                f'FROM orders o WHERE o."invoicedate" BETWEEN \'{p[2]}\' AND \'{p[3]}\' '
                                'ORDER BY o."number", o."orderid"',
    'work-to list': lambda p: 'SELECT l."press", o."number", o."title", o."required", l."sectionid", l."quantity" '
                              'FROM layers l LEFT JOIN orders o ON o."orderid" = l."orderid" ORDER BY l."press", '
                              'o."required", l."sectionid"',
    'order wizard': lambda p: 'SELECT o."number", o."code", o."title", o."status", o."total", o."rep", o."quantity", '
                              'c."name", o."datein", o."required" FROM orders o LEFT JOIN client c ON c."clientid" = '
                              f'o."clientid" WHERE o."datein" BETWEEN \'{p[2]}\' AND \'{p[3]}\' ORDER BY o."orderid"',
    'costing wizard': lambda p: 'SELECT c."order", c."code", c."description", d."name", c."category", '
                                'c."estimatedqty", c."estimatedcost", c."actualqty", c."actualcost", c."costvariance" '
                                'FROM costing c LEFT JOIN dept d ON d."deptid" = c."deptid" WHERE c."entrydate" '
                                f'BETWEEN \'{p[2]}\' AND \'{p[3]}\' ORDER BY c."costingid"',
    # The documents: each one's header (or job) and its lines.
    'invoices': lambda ids: 'SELECT h.*, i.* FROM header h LEFT JOIN items i ON i."headerid" = h."headerid" '
                            f'WHERE h."headerid" IN ({",".join(ids)}) ORDER BY h."headerid", i."itemno", i."itemid"',
    'purchase orders': lambda ids: 'SELECT h.*, i.* FROM header h LEFT JOIN items i ON i."headerid" = h."headerid" '
                                   f'WHERE h."headerid" IN ({",".join(ids)}) ORDER BY h."headerid", i."itemno", '
                                   'i."itemid"',
    'job tickets': lambda ids: 'SELECT o.*, l.* FROM orders o LEFT JOIN layers l ON l."orderid" = o."orderid" '
                               f'WHERE o."orderid" IN ({",".join(ids)}) ORDER BY o."orderid", l."sequence", '
                               'l."sectionid"',
}


def limit_file(db, sql, runs):
    """Median seconds of fetching every row of sql from the database file, and the bytes of its values."""
    times, size = [], 0
    for _ in range(runs):
        con = sqlite3.connect(db)
        start = time.perf_counter()
        rows = con.execute(sql).fetchall()
        times.append(time.perf_counter() - start)
        con.close()
    for r in rows:
        size += 7 + 4 * len(r) + sum(len(str(v).encode()) if v is not None else 0 for v in r)
    return sorted(times)[len(times) // 2], size


def limit_server(server, name, sql, runs):
    """Median seconds of the statement on the server through psql (its start-up taken off), and the bytes of its
    values as the server sends them."""
    psql = [os.path.join(server.bin, 'psql'), '-X', '-q', '-At', '-h', server.root, '-U', 'tolvan', '-d', name]

    def timed(text):
        start = time.perf_counter()
        subprocess.run([*psql, '-c', text], check=True, stdout=subprocess.DEVNULL)
        return time.perf_counter() - start

    idle = sorted(timed('SELECT 1') for _ in range(runs))[runs // 2]
    wall = sorted(timed(sql) for _ in range(runs))[runs // 2]
    # Each row's values in their text form, and its number of values: the bytes as the case's are counted.
    sizes = subprocess.run([*psql, '-c', 'SELECT coalesce(sum(7 + 4 * x.n + x.v), 0) FROM (' + sql + ') AS t, '
                                         'LATERAL (SELECT count(*) AS n, coalesce(sum(octet_length(e.value)), 0) AS v '
                                         'FROM json_each_text(row_to_json(t)) AS e) AS x'],
                           check=True, capture_output=True, text=True).stdout
    return max(wall - idle, 1e-4), int(sizes.strip() or 0)


def server_stats(text):
    """Exchanges, rows and bytes a run received, from its TOLVAN_SERVER_STATS lines (None when there are none)."""
    lines = re.findall(r'server statistics: (\d+) exchanges, (\d+) rows, (\d+) bytes', text)
    if not lines:
        return None
    return sum(int(x[0]) for x in lines), max(int(x[1]) for x in lines), max(int(x[2]) for x in lines)


def sql_ids(db, sql):
    return [str(r[0]) for r in sqlite3.connect(db).execute(sql)]


def documents(db, period):
    """Documents of the period, at most INVOICES of each: tag set, procedure and arguments, ids, output."""
    span = f"BETWEEN '{period[2]}' AND '{period[3]}'"
    out = []
    inv = sql_ids(db, f"SELECT HeaderID FROM HEADER WHERE Type IN ('SI', 'SC') AND Date {span} ORDER BY Date, "
                      f"HeaderID LIMIT {INVOICES}")
    out.append(('invoices', '8', ['PrintInvoices', '@request'], inv, []))
    po = sql_ids(db, f"SELECT HeaderID FROM HEADER WHERE Type = 'PO' AND Date {span} ORDER BY Date, HeaderID "
                     f"LIMIT {INVOICES}")
    out.append(('purchase orders', '33', ['PrintPOrders', '@request'], po, []))
    jobs = sql_ids(db, f"SELECT OrderID FROM ORDERS WHERE DateIn {span} ORDER BY DateIn, OrderID LIMIT {INVOICES}")
    # Job tickets are printed: the run's pages to one PDF.
    out.append(('job tickets', '4', ['PrintJobSheets', '@request', '0', '0', '0', '0', '1', '0'], jobs,
                ['--to', 'pdf', '--out', 'jobs.pdf']))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('tolvan')
    ap.add_argument('--factors', default='1,10')
    ap.add_argument('--runs', type=int, default=3)
    ap.add_argument('--cpus', default='0,1')
    ap.add_argument('--only', help='case names, comma-separated (labour is always run)')
    ap.add_argument('--server', action='store_true', help='also against a PostgreSQL cluster of its own')
    ap.add_argument('--keep', help='a folder to keep the generated data in and take it from')
    ap.add_argument('--yardsticks', default=YARDSTICKS)
    a = ap.parse_args()
    tolvan = os.path.abspath(a.tolvan)
    only = set(a.only.split(',')) if a.only else None
    want = lambda name: only is None or name in only
    scratch = tempfile.mkdtemp(prefix='tolvan-year-')
    work = os.path.abspath(a.keep) if a.keep else scratch
    server = Server(os.path.join(work, 'pg'))
    out = os.path.join(scratch, 'out')
    os.makedirs(out)
    os.environ['TMPDIR'] = scratch
    try:
        # The reference: the labour list of the shared yardstick data; the documents' one: 1,000 quotations.
        ref = os.path.join(work, 'labour')
        if not os.path.exists(os.path.join(ref, 'tolvan.db')):
            demo(tolvan, ref)
            subprocess.run(['bash', os.path.join(a.yardsticks, 'labour_rows.sh'), ref, '100000'], check=True)
            subprocess.run(['bash', os.path.join(a.yardsticks, 'quote_copies.sh'), ref, str(INVOICES)], check=True,
                           stdout=subprocess.DEVNULL)
        labour_rows = sqlite3.connect(os.path.join(ref, 'tolvan.db')).execute(
            'SELECT count(*) FROM LABOUR WHERE CompanyNo IN (0, 1)').fetchone()[0]
        labour = [tolvan, '--data', ref, 'run', 'PrintLabour', '--to', 'pdf', '--out', os.path.join(out, 'l.pdf')]
        quote_ids = ','.join(str(100000 + k) for k in range(1, INVOICES + 1))
        quotes = [tolvan, '--data', ref, '--user', 'EST', '--company', '1', '--unattended', '--tag', '3=' + quote_ids,
                  'run', 'PrintDetailedQuotes', '@request', '0', '', '0', '0', '', '--request', 'OUTPUTTO=PDF']
        clear_quotes = lambda: shutil.rmtree(os.path.join(ref, 'documents'), ignore_errors=True)

        stats = {}  # what the last paired run received from the server, when it says

        def paired(cmd, count, clear=None):
            """Median wall and largest peak of `runs` runs of cmd alternating with the labour list, and the ratio
            of cmd's rate to the labour list's."""
            p = Paired(cmd, labour, a.runs, a.cpus, clear)
            stats['last'] = server_stats(p.err)
            return (p.wall, p.peak, (count / p.wall) / (labour_rows / p.ywall), p.cpu,
                    (count / max(p.cpu, 1e-3)) / (labour_rows / max(p.ycpu, 1e-3)))

        results = {}  # (case, period, driver) -> factor -> (count, wall, peak, ratio)
        factors = [float(f) for f in a.factors.split(',')]
        if a.server:
            if server.bin is None or not server.start(a.cpus):
                sys.exit(f'year_process: no server ({server.why})')
            os.environ['TOLVAN_SERVER_STATS'] = '1'  # each server run's exchanges, rows and bytes on stderr
        for factor in factors:
            data = file_year(tolvan, work, factor)
            db = os.path.join(data, 'tolvan.db')
            drivers = [('file', [])]
            if a.server:
                name, sdata = kept_server_year(tolvan, server, work, factor)
                drivers.append(('server', ['--database', server.url(name)], sdata))
            # What the loads wrote is on disk before the first case: the server's checkpoint and the system's
            # write-back of gigabytes would otherwise go on under the cases that follow.
            if a.server:
                server.sql(name, 'CHECKPOINT')
            os.sync()
            print(f'factor {factor:g}: pinned to cores {a.cpus}, median of {a.runs}; load average at the start: '
                  f'{" ".join(f"{x:.1f}" for x in os.getloadavg())}', flush=True)
            print(f'{"case":28} {"period":6} {"driver":6} {"rows":>8} {"per s":>9} {"ratio":>6} {"s":>7} {"MiB":>6} '
                  f'{"cpu s":>7} {"cpu ratio":>9} {"lim s":>7} {"x lim":>6} {"exch":>7} {"rows rx":>8} {"MB rx":>7} '
                  f'{"lim MB":>7} {"x lim MB":>8}', flush=True)

            def limit(driver, name, sql):
                """The limit statement's seconds and bytes on the driver (None when it fails)."""
                try:
                    if driver[0] == 'server':
                        return limit_server(server, server_name(factor), sql, a.runs)
                    return limit_file(db, sql, a.runs)
                except (subprocess.CalledProcessError, sqlite3.Error) as e:
                    print(f'  (the limit of {name} failed: {e})', flush=True)
                    return None

            def show(key, count, wall, peak, ratio, cpu, cpu_ratio, lim=None):
                results.setdefault(key, {})[factor] = (count, wall, peak, ratio, cpu)
                line = (f'{key[0]:28} {key[1]:6} {key[2]:6} {count:8} {count / wall:9.0f} {ratio:6.2f} {wall:7.3f} '
                        f'{peak:6.1f} {cpu:7.3f} {cpu_ratio:9.2f}')
                if lim:
                    line += f' {lim[0]:7.3f} {wall / lim[0]:6.1f}'
                got = stats.get('last') if key[2] == 'server' else None
                if got:
                    line += f' {got[0]:7} {got[1]:8} {got[2] / 1e6:7.2f}'
                    if lim:
                        line += f' {lim[1] / 1e6:7.2f} {got[2] / max(lim[1], 1):8.1f}'
                print(line, flush=True)

            lw, lpeak, _, lc, _ = paired(labour, labour_rows)
            show(('labour list (reference)', 'all', 'file'), labour_rows, lw, lpeak, 1.0, lc, 1.0)
            if want('quotes'):
                show(('detailed quotations', 'docs', 'file'), INVOICES, *paired(quotes, INVOICES, clear_quotes))
            for period_name, period in (('month', MONTH), ('whole', WHOLE)):
                for name, _, argv, script, count_sql, dated in CASES:
                    if not want(name) or (period_name == 'month' and not dated):
                        continue
                    count = sqlite3.connect(db).execute(count_sql(period)).fetchone()[0]
                    path = os.path.join(scratch, 'script.txt')
                    with open(path, 'w') as f:
                        f.write('window *\n' + script(period))
                    for driver in drivers:
                        folder = driver[2] if len(driver) > 2 else data
                        cmd = [tolvan, '--data', folder, *driver[1], '--script', path, 'run', *argv, '--to', 'pdf',
                               '--out', os.path.join(out, 'case.pdf')]
                        timing = paired(cmd, count)
                        show((name, period_name, driver[0]), count, *timing, limit(driver, name, LIMITS[name](period)))
                for name, tag, argv, ids, to in documents(db, period):
                    if not want(name) or not ids:
                        continue
                    for driver in drivers:
                        folder = driver[2] if len(driver) > 2 else data
                        cmd = [tolvan, '--data', folder, *driver[1], '--company', '0', '--unattended', '--tag',
                               f'{tag}=' + ','.join(ids), 'run', *argv, '--request',
                               'OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=0', *[os.path.join(out, t) if t.endswith('.pdf')
                                                                          else t for t in to]]
                        clear = lambda: shutil.rmtree(os.path.join(folder, 'documents'), ignore_errors=True)
                        timing = paired(cmd, len(ids), clear)
                        show((name, period_name, driver[0]), len(ids), *timing, limit(driver, name, LIMITS[name](ids)))
            print(f'load average at the end: {" ".join(f"{x:.1f}" for x in os.getloadavg())}', flush=True)
        if len(factors) > 1:
            first, last = factors[0], factors[-1]
            print(f'growth from factor {first:g} to {last:g} (wall time; peak memory; CPU time):')
            for key, by in results.items():
                if first in by and last in by:
                    print(f'{key[0]:28} {key[1]:6} {key[2]:6} {by[last][1] / by[first][1]:6.2f}x '
                          f'{by[last][2] / by[first][2]:6.2f}x {by[last][4] / max(by[first][4], 1e-3):6.2f}x')
    finally:
        server.stop('fast' if a.keep else 'immediate')
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == '__main__':
    main()
