#!/usr/bin/env python3
"""A mid-size commercial printer's year on top of the demo database, scaled by a factor.

    python3 bench/host/year_data.py --data DIR [--factor 1]            the database file DIR/tolvan.db
    python3 bench/host/year_data.py --database URL [--factor 1]        a server's database (psql on the path
                                                                       or under /usr/lib/postgresql)

Both start from `tolvan demo-data` (with --database URL for the server) and are changed in one transaction.

Factor 1 is a year: the demo's business records (clients, contacts, offices, suppliers, estimates with their
sections, workings and texts, jobs with their items, layers, delivery points and tabs, invoices, purchase orders and
deliveries with their lines, stock items with their balances, transactions and batches, time entries, costing
lines) copied in 333 blocks, each block a consistent copy of its own under ids a block's stride apart, so that
every link between them holds; time entries eight times, stock transactions four times and costing lines five
times over, the copies spread over every job of their block. That is about 3,000 clients, 6,700 contacts, 11,000
estimates, 19,000 jobs, 22,000 invoices, orders and deliveries with 46,000 lines, 11,000 stock items with 40,000
transactions, 150,000 time entries and costing lines on every job. Factor 10 is ten times as many blocks, their dates
spread over ten years. The master records the blocks share (labour, departments, machines, outwork, companies,
currencies, job types, designs, users) stay as the demo has them.

Values vary as a printer's do: every company (the demo's records keep theirs), job and estimate numbers of their
own per block, invoice and document numbers with the block's suffix, dates spread from January of the demo's year over the
years, names and titles in lower case in one block of five, long in another, blank in one of seven, ties left in
every other field, and the demo's share of dead, held, un-costed and paid records in every block.
"""
import argparse, glob, json, os, shutil, sqlite3, subprocess, sys, time

_HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(_HERE, '..', '..', 'modules', 'dictionary', 'schema')

BLOCKS = 333          # blocks a factor of 1 makes
STRIDE = 100000       # every demo id is below it: block k's ids are the demo's plus k strides
# Job, estimate and invoice numbers stay within the eight digits their designs show at any factor up to 10: every
# demo number is its own modulo NUMBER_STRIDE, and block k's numbers are the demo's modulo it, k strides above the
# demo's largest.
NUMBER_STRIDE = 20000
SHIFT_FROM = -73      # the demo's first date (mid March) moves to the start of its year
# The records copied in blocks, and those copied again within their block (time entries, stock transactions,
# costing lines) with how many times in all.
CLONED = ['CLIENT', 'CONTACT', 'OFFICE', 'ACTIVITY', 'SUPPLIER', 'KEYWORDLINKS', 'OWNERS',
          'QUOTES', 'SECTIONS', 'WORKINGS', 'NOTES', 'TABTEXT', 'SPECTEXT', 'ATTACHMENTS',
          'ORDERS', 'ORDERITEMS', 'LAYERS', 'ORDERPOINTS',
          'HEADER', 'ITEMS', 'ENTRIES', 'COSTING',
          'MATERIAL', 'STOCKACTIVITY', 'STOCKBALANCE', 'STOCKHEADER']
LEAVES = {'ENTRIES': 8, 'STOCKACTIVITY': 4, 'COSTING': 5}
# Ids of the records the blocks share: never moved.
SHARED_IDS = {'labourid', 'deptid', 'machineid', 'outworkid', 'centreid', 'centrelinkid', 'currencyid',
              'jobtypeid', 'tabid', 'tablinkid', 'layoutsetid', 'warehouseid', 'nominalid', 'taxid', 'commissionid',
              'markupid', 'resultid', 'packagingid', 'listid', 'listoptionid', 'countryid', 'campaignid', 'domainid',
              'webid', 'carrierid', 'recordid', 'resourceid', 'volumeid', 'milestoneid', 'tenderid', 'partid',
              'tablelinkid', 'stockitemid'}
NAMES = {'name', 'title', 'description', 'dname', 'jobtitle'}
LONG_TAIL = ' and Partners Print, Packaging and Display Services International'


def schema_fields():
    """Per table (lower case): field name (lower case) -> (type, size)."""
    out = {}
    for path in glob.glob(os.path.join(SCHEMA, '*.json')):
        d = json.load(open(path))
        if d.get('alias_of'):
            continue
        out[d['file'].lower()] = {f['name'].lower(): (f['type'], f['size']) for f in d['fields'] if f.get('name')}
        primary = next(k for k in d['keys'] if k.get('primary'))
        PRIMARY[d['file'].lower()] = primary['components'][0]['field']
    return out


PRIMARY = {}  # per table (lower case): its primary key's field


class Dialect:
    def __init__(self, server):
        self.server = server

    def q(self, name):
        return '"' + (name.lower() if self.server else name) + '"'

    def shift_date(self, col, days):
        if self.server:
            return f"CASE WHEN {col} = '' THEN {col} ELSE to_char({col}::date + ({days}), 'YYYY-MM-DD') END"
        return f"CASE WHEN {col} = '' THEN {col} ELSE date({col}, ({days}) || ' days') END"

    def numbers(self, table, n):
        if self.server:
            return f'CREATE TABLE {table} AS SELECT i AS k FROM generate_series(1, {n}) i'
        return (f'CREATE TABLE {table} AS WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c '
                f'WHERE k < {n}) SELECT k FROM c')


def column_exprs(d, table, columns, fields, block, extra):
    """The copied row's values: `block` the block number's expression, `extra` the copy within the block (or None)."""
    exprs = []
    for col, kind in columns:
        c = f's.{d.q(col)}'
        lc = col.lower()
        ftype, size = fields.get(lc, (None, 0))
        if kind == 'int' and lc.endswith('id') and lc not in SHARED_IDS:
            e = f'CASE WHEN {c} = 0 THEN 0 ELSE {c} + {block} * {STRIDE} END'
        elif kind == 'int' and lc in ('number', 'reference') and table in ('orders', 'quotes', 'header'):
            top = f'(SELECT MAX(t.{d.q(col)}) FROM {d.q(table.upper())} t WHERE t.{d.q(PRIMARY[table])} < {STRIDE})'
            e = f'{c} % {NUMBER_STRIDE} + ({top} / {NUMBER_STRIDE} + {block}) * {NUMBER_STRIDE}'
        elif ftype == 'DATE':
            days = f'{extra} * 3' if extra else f'{SHIFT_FROM} + ({block} * 7919) % tv_factor.f'
            e = d.shift_date(c, days)
        elif lc in ('invoiceno', 'reference') and kind == 'text' and size > 8:
            # A document's number, which names its file: the block's own.
            e = f"CASE WHEN {c} = '' THEN {c} ELSE substr({c}, 1, {size - 8}) || '-' || CAST({block} AS TEXT) END"
        elif lc in NAMES and kind == 'text' and size > 1:
            e = (f"CASE {block} % 35 WHEN 1 THEN lower({c}) WHEN 6 THEN lower({c}) WHEN 2 THEN "
                 f"substr({c} || '{LONG_TAIL}', 1, {size - 1}) WHEN 3 THEN '' ELSE {c} END")
        else:
            e = c
        exprs.append(e)
    return exprs


def script(d, columns_of, factor):
    fields = schema_fields()
    blocks = max(2, round(BLOCKS * factor))
    sql = ['DROP TABLE IF EXISTS tv_k', 'DROP TABLE IF EXISTS tv_j', 'DROP TABLE IF EXISTS tv_factor',
           d.numbers('tv_k', blocks - 1), d.numbers('tv_j', max(LEAVES.values()) - 1),
           f'CREATE TABLE tv_factor AS SELECT {max(1, round(365 * factor))} AS f']
    if d.server:
        # New rows are numbered past the copied ones: the demo's rows came with their own row ids.
        sql += [f"SELECT setval(pg_get_serial_sequence('{d.q(t)}', 'rowid'), (SELECT COALESCE(MAX(rowid), 0) + 1 "
                f"FROM {d.q(t)}), false)" for t in CLONED]
    for table in CLONED:
        t = table.lower()
        cols = columns_of[t]
        pk = PRIMARY[t]
        names = ', '.join(d.q(c) for c, _ in cols)
        exprs = column_exprs(d, t, cols, fields[t], 'b.k', None)
        sql.append(f'INSERT INTO {d.q(table)} ({names}) SELECT {", ".join(exprs)} FROM {d.q(table)} s '
                   f'CROSS JOIN tv_k b CROSS JOIN tv_factor WHERE s.{d.q(pk)} < {STRIDE} ORDER BY b.k, s.rowid')
    for table, times in LEAVES.items():
        t = table.lower()
        cols = columns_of[t]
        pk = PRIMARY[t]
        names = ', '.join(d.q(c) for c, _ in cols)
        exprs = []
        for (col, kind), e in zip(cols, column_exprs(d, t, cols, fields[t], '0', 'j.k')):
            if col.lower() == pk.lower():
                e = f'(SELECT MAX({d.q(pk)}) FROM {d.q(table)}) + ROW_NUMBER() OVER (ORDER BY j.k, s.rowid)'
            elif col.lower() == 'orderid' and t == 'costing':
                # The copies go to the other jobs of the block: costing lines on every job.
                o = f'o.{d.q("OrderID")}'
                e = (f'CASE WHEN s.{d.q(col)} = 0 THEN 0 ELSE COALESCE((SELECT MIN({o}) FROM {d.q("ORDERS")} o '
                     f'WHERE {o} >= s.{d.q(col)} + j.k * 997 AND {o} < (s.{d.q(col)} / {STRIDE} + 1) * {STRIDE}), '
                     f's.{d.q(col)}) END')
            exprs.append(e)
        sql.append(f'INSERT INTO {d.q(table)} ({names}) SELECT {", ".join(exprs)} FROM {d.q(table)} s '
                   f'CROSS JOIN tv_j j CROSS JOIN tv_factor WHERE j.k < {times}')
    sql += ['DROP TABLE tv_k', 'DROP TABLE tv_j', 'DROP TABLE tv_factor']
    return sql


def sqlite_columns(db):
    con = sqlite3.connect(db)
    out = {}
    for table in CLONED:
        cols = []
        for row in con.execute(f'PRAGMA table_xinfo("{table}")'):
            _, name, decl, _, _, _, hidden = row
            if hidden:
                continue
            kind = 'int' if decl.upper().startswith('INT') else 'text' if decl.upper().startswith('TEXT') else 'other'
            cols.append((name, kind))
        out[table.lower()] = cols
    con.close()
    return out


def psql_program():
    found = shutil.which('psql') or next(iter(sorted(glob.glob('/usr/lib/postgresql/*/bin/psql'))[-1:]), None)
    if not found:
        sys.exit('year_data: no psql program')
    return found


def server_columns(url):
    tables = ','.join(f"'{t.lower()}'" for t in CLONED)
    r = subprocess.run([psql_program(), '-At', '-F', '\t', '-d', url, '-c',
                        'SELECT table_name, column_name, data_type FROM information_schema.columns WHERE '
                        f"table_schema = current_schema() AND is_generated = 'NEVER' AND column_name <> 'rowid' "
                        f'AND table_name IN ({tables}) '
                        'ORDER BY table_name, ordinal_position'], check=True, capture_output=True, text=True)
    out = {}
    for line in r.stdout.splitlines():
        table, name, kind = line.split('\t')
        out.setdefault(table, []).append(
            (name, 'int' if kind in ('bigint', 'integer') else 'text' if kind == 'text' else 'other'))
    return out


def main():
    ap = argparse.ArgumentParser()
    where = ap.add_mutually_exclusive_group(required=True)
    where.add_argument('--data', help='a data folder with the demo database file')
    where.add_argument('--database', help='a server URL (postgresql://...) holding the demo')
    ap.add_argument('--factor', type=float, default=1)
    a = ap.parse_args()
    start = time.perf_counter()
    if a.data:
        db = os.path.join(a.data, 'tolvan.db')
        sql = script(Dialect(False), sqlite_columns(db), a.factor)
        con = sqlite3.connect(db, isolation_level=None)
        # Written once and at once: no log of the changes on the way (the demo's own mode is set again after).
        mode = con.execute('PRAGMA journal_mode').fetchone()[0]
        con.execute('PRAGMA journal_mode = OFF')
        con.execute('PRAGMA synchronous = OFF')
        con.execute('PRAGMA cache_size = -262144')
        con.execute('BEGIN')
        for s in sql:
            con.execute(s)
        con.execute('COMMIT')
        con.execute('ANALYZE')
        con.execute(f'PRAGMA journal_mode = {mode}')
        con.close()
    else:
        sql = script(Dialect(True), server_columns(a.database), a.factor)
        # Vacuumed as well as analysed: a shop's tables have long been (the server's own cleaning would otherwise
        # go through the loaded rows while the benchmark runs, and the first reads of each row mark it as settled).
        text = 'SET client_min_messages = warning;\nBEGIN;\n' + ';\n'.join(sql) + ';\nCOMMIT;\nVACUUM ANALYZE;\n'
        subprocess.run([psql_program(), '-q', '-v', 'ON_ERROR_STOP=1', '-d', a.database], input=text, text=True,
                       check=True, capture_output=True)
    print(f'year_data: factor {a.factor:g} in {time.perf_counter() - start:.1f} s', file=sys.stderr)


if __name__ == '__main__':
    main()
