#!/usr/bin/env python3
"""Whole-process figures: what a user or the main program waits for, start to exit, start-up counted.

    python3 bench/host/whole_process.py build/bin/tolvan [--runs 5] [--cpus 0,1] [--only NAME,...] [--no-server]
                                                         [--load N]

Each case runs as its own process beside a yardstick run the same way (pinned with taskset to the same cores,
alternating with it so that both meet the same load), and reports the median wall time of the runs, the
largest peak resident size, and the median CPU time (user and system, every thread) with its ratio as well.
The cases' data folders are made in a scratch folder and removed at the end, with every PDF written. With
--load N each case is measured a second time while N busy processes of other work share its cores, and both
sides' slowdowns (loaded against quiet) are printed beside each other:

  list        `tolvan list` against python3 importing sqlite3 and zlib
  labour      the labour list of the demo database to PDF against labour_reportlab_db.py on the same database
  labour100k  the same over the demo's labour items and 100,000 more
  quote       one detailed quotation (a copy of the demo's 1001A) as the main program prints it, to PDF,
              against invoices_reportlab.py writing one invoice
  quotes1000  1,000 tagged copies of 1001A in one call, alternating between a client with a design of its own and
              one on the standard design, a PDF each, against invoices_reportlab.py writing 1,000 invoices
  shared      the labour list over the yardsticks' own data (labour_rows.sh: 100,000 rows with ties in the sort
              keys, mixed-case codes, every rate filled) against labour_reportlab_db.py on the same database
  sharedquotes  1,000 copies of 1001A made by quote_copies.sh, as in quotes1000, against invoices_reportlab.py
  server      the labour list of 20,000 labour items to text on a PostgreSQL server of the benchmark's own (a
              local socket) against the same list from the database file (needs the server's programs under
              /usr/lib/postgresql; skipped, saying why, without them or with --no-server)
"""
import argparse, os, shutil, sqlite3, subprocess, sys, tempfile, time

# The yardsticks live beside the project's checkout (../shared/bench) or two folders up from a worktree.
_HERE = os.path.dirname(os.path.abspath(__file__))
YARDSTICKS = next((d for d in (os.path.join(_HERE, *(['..'] * n), 'shared', 'bench') for n in (3, 4))
                   if os.path.isdir(d)), os.path.join(_HERE, '..', '..', '..', 'shared', 'bench'))
PY = '/usr/bin/python3'
sys.dont_write_bytecode = True  # no cache folder beside the scripts
sys.path.insert(0, _HERE)
from cluster import Server  # noqa: E402
from timing import Paired  # noqa: E402

QUOTES = 1000
FIRST_ID = 1000  # the copies' estimate ids: 1001 ...
FIRST_NUMBER = 20000  # and numbers: 20001 ...


class Load:
    """`count` processes of other work, busy on the same cores as the runs measured, for as long as it is held."""

    def __init__(self, count, cpus):
        self.count, self.cpus, self.procs = count, cpus, []

    def __enter__(self):
        # Each one spins and touches memory, as a compiler or a second report would.
        work = 'b = bytearray(1 << 24)\nwhile True:\n    for i in range(0, len(b), 4096): b[i] = (b[i] + 1) & 255\n'
        self.procs = [subprocess.Popen(['taskset', '-c', self.cpus, PY, '-c', work]) for _ in range(self.count)]
        time.sleep(0.2)
        return self

    def __exit__(self, *_):
        for p in self.procs:
            p.kill()
            p.wait()


def measure(cmd, ycmd, clear, runs, cpus):
    """Medians of the wall times and the largest peaks of `runs` runs of ours alternating with the yardstick,
    and the medians of both sides' CPU times."""
    p = Paired(cmd, ycmd, runs, cpus, clear)
    return p.wall, p.peak, p.ywall, p.ypeak, p.cpu, p.ycpu


def demo(tolvan, folder, *extra):
    subprocess.run([tolvan, '--data', folder, *extra, 'demo-data'], check=True, capture_output=True)


def more_labour(db, rows, replace):
    """`rows` labour items more in the database file (or instead of the demo's), two in three of company 1."""
    con = sqlite3.connect(db)
    if replace:
        con.execute('DELETE FROM LABOUR')
    first = con.execute('SELECT COALESCE(MAX(LabourID), 0) FROM LABOUR').fetchone()[0]
    con.execute(f"""WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {rows})
                    INSERT INTO LABOUR (LabourID, CompanyNo, DeptID, Sequence, Code, Description, Method)
                    SELECT {first} + i, CASE WHEN i % 3 = 0 THEN 0 ELSE 1 END, 1 + i % 6, {first} + i,
                           printf('L%07d', {first} + i), 'Labour operation for the benchmark listing', 'Hourly'
                    FROM n""")
    con.commit()
    con.close()


def copy_quotes(db, count):
    """`count` copies of estimate 1 (1001A) and its rows, alternating Acme's own design and Dune's standard one.
    Each copy renumbers the rows of estimate 1 past every id of the demo's: its sections and notes by a hundred
    times its id, its workings likewise, its tab texts a million on."""
    sql = ['BEGIN;']
    for k in range(1, count + 1):
        qid = FIRST_ID + k
        client = 1 if k % 2 == 1 else 4
        section = f'SectionID+100*{qid}'
        working = f'+100*{qid}'

        def copy(table, where, assign):
            sql.append(f'DROP TABLE IF EXISTS temp.c; CREATE TEMP TABLE c AS SELECT * FROM {table} WHERE {where}; '
                       f'UPDATE c SET {assign}; INSERT INTO {table} SELECT * FROM c;')

        copy('QUOTES', 'QuoteID=1', f"QuoteID={qid},Number={FIRST_NUMBER + k},Revision='',ClientID={client},"
                                    f'ContactID={client}')
        copy('SECTIONS', 'QuoteID=1', f'QuoteID={qid},SectionID={section}')
        copy('NOTES', "ParentType='QTS' AND ParentID IN (SELECT SectionID FROM SECTIONS WHERE QuoteID=1)",
             f'NoteID=NoteID+100*{qid},ParentID=ParentID+100*{qid},SectionID={section}')
        copy('WORKINGS', 'QuoteID=1', f'QuoteID={qid},WorkingID=WorkingID{working},SectionID=CASE WHEN '
                                      f'SectionID=0 THEN 0 ELSE {section} END,ParentID=CASE WHEN ParentID=0 '
                                      f'THEN 0 ELSE ParentID{working} END')
        copy('TABTEXT', 'QuoteID=1', f'QuoteID={qid},TabTextID=TabTextID+1000000+100*{qid}')
        copy('SPECTEXT', 'QuoteID=1', f'QuoteID={qid},SpecTextID={qid}')
    sql.append('COMMIT;')
    con = sqlite3.connect(db)
    con.executescript('\n'.join(sql))
    con.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('tolvan')
    ap.add_argument('--runs', type=int, default=5)
    ap.add_argument('--cpus', default='0,1')
    ap.add_argument('--only', help='the cases to run, by name (list, labour, labour100k, quote, quotes1000, shared, '
                                   'sharedquotes, server)')
    ap.add_argument('--no-server', action='store_true')
    ap.add_argument('--yardsticks', default=YARDSTICKS)
    ap.add_argument('--load', type=int, default=0, help='also measure each case beside N busy processes')
    a = ap.parse_args()
    tolvan = os.path.abspath(a.tolvan)
    only = set(a.only.split(',')) if a.only else None
    want = lambda name: only is None or name in only
    scratch = tempfile.mkdtemp(prefix='tolvan-whole-')
    server = Server(os.path.join(scratch, 'pg'))
    try:
        out = os.path.join(scratch, 'out')
        os.makedirs(out)
        data = os.path.join(scratch, 'demo')
        demo(tolvan, data)
        db = os.path.join(data, 'tolvan.db')
        # A case: name, our command, the yardstick's name and command, and what to clear after each run.
        cases = []
        if want('list'):
            cases.append(('list', 'tolvan list', [tolvan, '--data', data, 'list'],
                          'python3 importing sqlite3 and zlib', [PY, '-c', 'import sqlite3, zlib'], None))
        if want('labour'):
            cases.append(('labour', 'run PrintLabour --to pdf',
                          [tolvan, '--data', data, 'run', 'PrintLabour', '--to', 'pdf', '--out',
                           os.path.join(out, 'l.pdf')],
                          'labour_reportlab_db.py',
                          [PY, os.path.join(a.yardsticks, 'labour_reportlab_db.py'), db, os.path.join(out, 'y.pdf')],
                          None))
        if want('labour100k'):
            big = os.path.join(scratch, 'labour100k')
            demo(tolvan, big)
            more_labour(os.path.join(big, 'tolvan.db'), 100000, replace=False)
            rows = sqlite3.connect(os.path.join(big, 'tolvan.db')).execute('SELECT count(*) FROM LABOUR').fetchone()[0]
            cases.append(('labour100k', f'labour list, {rows:,} rows to pdf',
                          [tolvan, '--data', big, 'run', 'PrintLabour', '--to', 'pdf', '--out',
                           os.path.join(out, 'l.pdf')],
                          'labour_reportlab_db.py, same rows',
                          [PY, os.path.join(a.yardsticks, 'labour_reportlab_db.py'), os.path.join(big, 'tolvan.db'),
                           os.path.join(out, 'y.pdf')], None))
        if want('quote') or want('quotes1000'):
            qdata = os.path.join(scratch, 'quotes')
            demo(tolvan, qdata)
            copy_quotes(os.path.join(qdata, 'tolvan.db'), QUOTES)
            docs = os.path.join(qdata, 'documents', 'quotes')
            quotes = lambda ids: [tolvan, '--data', qdata, '--user', 'EST', '--company', '1', '--unattended',
                                  '--tag', '3=' + ','.join(str(i) for i in ids), 'run', 'PrintDetailedQuotes',
                                  '@request', '0', '', '0', '0', '', '--request', 'OUTPUTTO=PDF']
            clear = lambda: [shutil.rmtree(p, ignore_errors=True) for p in (docs, os.path.join(out, 'inv'))]
            invoices = lambda n: [PY, os.path.join(a.yardsticks, 'invoices_reportlab.py'), str(n),
                                  os.path.join(out, 'inv')]
            if want('quote'):
                cases.append(('quote', 'one detailed quotation to pdf', quotes([FIRST_ID + 1]),
                              'invoices_reportlab.py, one invoice', invoices(1), clear))
            if want('quotes1000'):
                cases.append(('quotes1000', f'{QUOTES:,} detailed quotations to pdf',
                              quotes(range(FIRST_ID + 1, FIRST_ID + QUOTES + 1)),
                              f'invoices_reportlab.py, {QUOTES:,} invoices', invoices(QUOTES), clear))
        if want('shared') or want('sharedquotes'):
            # The yardsticks' own data: the demo, their labour rows and their copies of 1001A.
            shared = os.path.join(scratch, 'shared')
            demo(tolvan, shared)
            sdb = os.path.join(shared, 'tolvan.db')
            if want('shared'):
                subprocess.run(['bash', os.path.join(a.yardsticks, 'labour_rows.sh'), shared, '100000'], check=True)
                rows = sqlite3.connect(sdb).execute('SELECT count(*) FROM LABOUR WHERE CompanyNo IN (0, 1)').fetchone()[0]
                cases.append(('shared', f'labour list, shared data, {rows:,} rows',
                              [tolvan, '--data', shared, 'run', 'PrintLabour', '--to', 'pdf', '--out',
                               os.path.join(out, 'l.pdf')],
                              'labour_reportlab_db.py, same rows',
                              [PY, os.path.join(a.yardsticks, 'labour_reportlab_db.py'), sdb, os.path.join(out, 'y.pdf')],
                              None))
            if want('sharedquotes'):
                ids = subprocess.run(['bash', os.path.join(a.yardsticks, 'quote_copies.sh'), shared, str(QUOTES)],
                                     check=True, capture_output=True, text=True).stdout.strip()
                sdocs = os.path.join(shared, 'documents', 'quotes')
                sclear = lambda: [shutil.rmtree(p, ignore_errors=True) for p in (sdocs, os.path.join(out, 'inv'))]
                cases.append(('sharedquotes', f'{QUOTES:,} quotations, shared data',
                              [tolvan, '--data', shared, '--user', 'EST', '--company', '1', '--unattended', '--tag',
                               '3=' + ids, 'run', 'PrintDetailedQuotes', '@request', '0', '', '0', '0', '', '--request',
                               'OUTPUTTO=PDF'],
                              f'invoices_reportlab.py, {QUOTES:,} invoices',
                              [PY, os.path.join(a.yardsticks, 'invoices_reportlab.py'), str(QUOTES),
                               os.path.join(out, 'inv')], sclear))
        server_note = None
        if want('server'):
            if a.no_server:
                server_note = 'server: skipped (--no-server)'
            elif server.bin is None or not server.start(a.cpus):
                server_note = f'server: skipped ({server.why})'
            else:
                rows = 20000
                server.sql('postgres', 'CREATE DATABASE labour')
                pdata = os.path.join(scratch, 'server')
                demo(tolvan, pdata, '--database', server.url('labour'))
                server.sql('labour', "DELETE FROM labour; INSERT INTO labour (labourid, companyno, deptid, sequence, "
                           "code, description, method) SELECT i, CASE WHEN i % 3 = 0 THEN 0 ELSE 1 END, 1 + i % 6, "
                           "i, 'L' || lpad(i::text, 7, '0'), 'Labour operation for the benchmark listing', 'Hourly' "
                           f"FROM generate_series(1, {rows}) i; ANALYZE labour")
                fdata = os.path.join(scratch, 'file')
                demo(tolvan, fdata)
                more_labour(os.path.join(fdata, 'tolvan.db'), rows, replace=True)
                listing = lambda folder, *db: [tolvan, '--data', folder, *db, '--company', '1', '--unattended', 'run',
                                               'PrintLabour', '--to', 'text', '--out', os.path.join(out, 'l.txt')]
                cases.append(('server', f'labour list, {rows:,} rows, server',
                              listing(pdata, '--database', server.url('labour')),
                              'the same from the database file', listing(fdata), None))
        print(f'pinned to cores {a.cpus}, median of {a.runs}; load average at the start: '
              f'{" ".join(f"{x:.1f}" for x in os.getloadavg())}')
        print(f'{"work":36} {"s":>7} {"MiB":>6}   {"yardstick":36} {"s":>7} {"MiB":>6}  ratio'
              f'  {"cpu s":>7} {"y cpu s":>7}  ratio')
        loaded = []
        for _, name, cmd, yname, ycmd, clear in cases:
            o, om, t, tm, oc, tc = measure(cmd, ycmd, clear, a.runs, a.cpus)
            cpu = f'{oc / tc:5.2f}' if tc > 0 else '    -'
            print(f'{name:36} {o:7.3f} {om:6.1f}   {yname:36} {t:7.3f} {tm:6.1f}  {o / t:5.2f}'
                  f'  {oc:7.3f} {tc:7.3f}  {cpu}', flush=True)
            if a.load:
                with Load(a.load, a.cpus):
                    lo, _, lt, _, _, _ = measure(cmd, ycmd, clear, a.runs, a.cpus)
                loaded.append((name, lo, lt, lo / o, lt / t))
        if loaded:
            print(f'beside {a.load} busy processes on the same cores:')
            print(f'{"work":36} {"s":>7} {"slower":>7}   {"yardstick s":>11} {"slower":>7}')
            for name, lo, lt, ls, ys in loaded:
                print(f'{name:36} {lo:7.3f} {ls:6.2f}x   {lt:11.3f} {ys:6.2f}x', flush=True)
        if server_note:
            print(server_note)
        print(f'load average at the end: {" ".join(f"{x:.1f}" for x in os.getloadavg())}')
    finally:
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == '__main__':
    main()
