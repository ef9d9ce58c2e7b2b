#!/usr/bin/env python3
"""Consistency check of modules/dictionary/schema/*.json (standard library only).

    python3 tools/schema/check.py [SCHEMA_DIR]

Checks: plain JSON with the required members; fields sorted by offset and
contiguous (no overlap, no hole) from 0 to the record size; sizes agree with
types; names unique; aliases point at an existing file with the same size;
exactly one primary unique key per file, whose components exist; minimum field
counts where catalogues state them (MIN_FIELDS). Exit status 1 on any error.
"""
import glob
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.dirname(HERE)), 'modules', 'dictionary', 'schema')

TYPES = {'BYTE': 1, 'SHORT': 2, 'USHORT': 2, 'LONG': 4, 'ULONG': 4, 'SREAL': 4, 'REAL': 8, 'DATE': 4, 'TIME': 4,
         'DECIMAL': None, 'STRING': None, 'CSTRING': None, 'RAW': None}
# fields the catalogues of designed reports and report wizards count (a floor, not the size)
MIN_FIELDS = {'LABOUR': 116, 'SYCONF': 182, 'SSEC::USER': 116, 'DEPT': 31, 'CURRENCY': 19, 'ORDERS': 310,
              'CLIENT': 259, 'CONTACT': 105, 'QUOTES': 460, 'WORKINGS': 162, 'SECTIONS': 427, 'SPECTEXT': 12,
              'NOTES': 37, 'COMPANY': 39, 'HEADER': 299, 'ITEMS': 155, 'MATERIAL': 368, 'OUTWORK': 116,
              'SUPPLIER': 180, 'OFFICE': 86, 'ORDERITEMS': 119, 'ORDERPOINTS': 108, 'LAYERS': 152,
              'PROJECTS': 80, 'PACKAGING': 38, 'TAXRATES': 34, 'STOCKBALANCE': 45, 'STOCKACTIVITY': 103,
              'WAREHOUSE': 25, 'TABTEXT': 1}

errors = []


def err(f, msg):
    errors.append('%s: %s' % (f, msg))


docs = {}
for path in sorted(glob.glob(os.path.join(DIR, '*.json'))):
    with open(path, encoding='utf-8') as fh:
        try:
            d = json.load(fh)
        except ValueError as e:
            err(os.path.basename(path), 'not JSON: %s' % e)
            continue
    if os.path.basename(path) != d.get('file', '').replace('::', '__') + '.json':
        err(path, 'file name does not match "file"')
    docs[d['file']] = d

for f, d in docs.items():
    for m in ('file', 'prefix', 'alias_of', 'layout', 'size'):
        if m not in d:
            err(f, 'missing member %s' % m)
    if d.get('alias_of'):
        b = docs.get(d['alias_of'])
        if not b:
            err(f, 'alias of unknown file %s' % d['alias_of'])
        elif b['size'] != d['size']:
            err(f, 'alias size %d differs from %s' % (d['size'], b['size']))
        if 'fields' in d or 'keys' in d:
            err(f, 'alias must not repeat fields or keys')
        continue
    pos, names = 0, set()
    nfields = 0
    for x in d['fields']:
        t = x['type']
        if t not in TYPES:
            err(f, 'unknown type %s' % t)
            continue
        if x['offset'] != pos:
            err(f, '%s at %d, expected %d (%s)' % (x['name'], x['offset'], pos, 'overlap' if x['offset'] < pos else 'hole'))
        el = x['size']
        if TYPES[t] is not None and el != TYPES[t]:
            err(f, '%s: %s of %d bytes' % (x['name'], t, el))
        if t == 'DECIMAL':
            if x.get('digits', 0) // 2 + 1 != el or x.get('places', 0) > x.get('digits', 0):
                err(f, '%s: DECIMAL(%s,%s) in %d bytes' % (x['name'], x.get('digits'), x.get('places'), el))
        pos = x['offset'] + el * (x.get('dim') or 1)
        if x['name'] is None:
            if t != 'RAW':
                err(f, 'unnamed range at %d is not RAW' % x['offset'])
            continue
        nfields += 1
        if x['name'].lower() in names:
            err(f, 'duplicate field %s' % x['name'])
        names.add(x['name'].lower())
    if pos != d['size']:
        err(f, 'fields end at %d, size is %d' % (pos, d['size']))
    for g in d.get('groups', []):
        if g['offset'] + (g['size'] or 0) > d['size']:
            err(f, 'group %s beyond the record' % g['name'])
    prim = [k for k in d['keys'] if k.get('primary')]
    if len(prim) != 1:
        err(f, '%d primary keys' % len(prim))
    elif not prim[0].get('unique'):
        err(f, 'primary key %s not unique' % prim[0]['name'])
    knames = set()
    for k in d['keys']:
        if k['name'].lower() in knames:
            err(f, 'duplicate key %s' % k['name'])
        knames.add(k['name'].lower())
        if not k['components']:
            err(f, 'key %s without components' % k['name'])
        for c in k['components']:
            if c['field'].lower() not in names:
                err(f, 'key %s: no field %s' % (k['name'], c['field']))
    if f in MIN_FIELDS and nfields < MIN_FIELDS[f]:
        err(f, '%d named fields, catalogues count at least %d' % (nfields, MIN_FIELDS[f]))

for e in errors:
    print(e)
print('%d files, %d errors' % (len(docs), len(errors)))
sys.exit(1 if errors else 0)
