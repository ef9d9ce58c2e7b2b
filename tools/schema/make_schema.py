#!/usr/bin/env python3
"""One-off generator of modules/dictionary/schema/*.json from the data-dictionary
index tables. Kept out of the build: once written, the JSON files are the source
and are fixed by hand. Standard library only.

    python3 tools/schema/make_schema.py [INDEX_DIR] [OUT_DIR] [LOG_DIR]

The log directory receives provenance and decision logs (not committed).
"""
import collections
import csv
import json
import glob
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
IDX = sys.argv[1] if len(sys.argv) > 1 else '/work/shared/spec-index'
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, 'modules', 'dictionary', 'schema')
LOG = sys.argv[3] if len(sys.argv) > 3 else os.path.join(ROOT, 'build-schema', 'log')
SPEC = os.path.join(os.path.dirname(IDX), 'spec')

sys.dont_write_bytecode = True
sys.path.insert(0, IDX)
import extract as X  # noqa: E402  (reader and prose-offset patterns of the index)

csv.field_size_limit(10 ** 8)


def read_tsv(name):
    with open(os.path.join(IDX, name), encoding='utf-8') as fh:
        return list(csv.DictReader(fh, delimiter='\t', quoting=csv.QUOTE_NONE))


logs = collections.defaultdict(list)


def log(kind, *cols):
    logs[kind].append('\t'.join(str(c) for c in cols))


# ---------------------------------------------------------------- files
FILES = collections.OrderedDict()   # file -> dict(prefix, alias_of)
OUR_PREFIX = {'COUNTRY': 'CTRY', 'VOLUME': 'VOL', 'WEBTASK': 'WTSK'}
for r in read_tsv('files.tsv'):
    p = r['prefix'].rstrip(':') or OUR_PREFIX.get(r['file'])
    FILES[r['file']] = {'prefix': p, 'alias_of': r['aliases_of'] or None}

PFX2FILE = {}      # upper prefix -> base file
PFX2OWN = {}       # upper prefix -> file it belongs to (alias or base)
for f, d in FILES.items():
    PFX2OWN[d['prefix'].upper()] = f
    PFX2FILE[d['prefix'].upper()] = d['alias_of'] or f
BASES = [f for f, d in FILES.items() if not d['alias_of']]

# ---------------------------------------------------------------- label spellings
PREF = {}          # (base file, lower name) -> preferred name
for r in read_tsv('labels.tsv'):
    if r['kind'] != 'file':
        continue
    f = PFX2FILE.get(r['prefix'].upper())
    if not f:
        continue
    name = r['preferred_spelling'].split(':', 1)[1] if r['preferred_spelling'] else r['name']
    key = (f, name.lower())
    if key not in PREF or (PREF[key].isupper() and not name.isupper()):
        PREF[key] = name


def split_label(lab):
    lab = lab.strip().strip('`')
    if ':' not in lab:
        return None, None
    p, n = lab.split(':', 1)
    return PFX2FILE.get(p.upper()), n


def pref(f, n):
    return PREF.get((f, n.lower()), n)


KEYISH = re.compile(r'key$', re.I)
FIELDISH_KEY = re.compile(r'(api_?key|licen[cs]ekey|secretkey|accesskey|productkey|sortkey)$', re.I)


def is_key_name(n):
    return bool(KEYISH.search(n)) and not FIELDISH_KEY.search(n)


# ---------------------------------------------------------------- types
FIXED = {'BYTE': 1, 'SHORT': 2, 'USHORT': 2, 'LONG': 4, 'ULONG': 4, 'SREAL': 4, 'REAL': 8,
         'DATE': 4, 'TIME': 4}
NUMW = {'one': 1, 'two': 2, 'three': 3, 'four': 4, 'five': 5, 'six': 6, 'seven': 7, 'eight': 8,
        'nine': 9, 'ten': 10, 'eleven': 11, 'twelve': 12}


def T(t, size, digits=0, places=0, dim=0):
    return {'type': t, 'size': size, 'digits': digits, 'places': places, 'dim': dim}


def dec_bytes(nbytes, places, digits=None):
    return T('DECIMAL', nbytes, digits if digits else 2 * nbytes - 1, places)


def parse_type(s, stated_bytes=None):
    """A type as written in a layout table or a type note -> type dict, or None."""
    s = (s or '').strip().strip('`').strip()
    if not s or s in ('-', '–', '—', '(none)'):
        return T('RAW', stated_bytes) if stated_bytes else None
    dim = 0
    m = re.search(r'\bDIM\((\d+)\)', s, re.I) or re.search(r',\s*(\w+) elements', s, re.I)
    if m:
        w = m.group(1).lower()
        dim = NUMW.get(w) or (int(w) if w.isdigit() else 0)
    m = re.match(r'^(one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)\s+(BYTE|SHORT|USHORT|LONG|ULONG|DATE|TIME|REAL|SREAL)s?\b', s, re.I)
    if m:
        return T(m.group(2).upper(), FIXED[m.group(2).upper()], dim=NUMW[m.group(1).lower()])
    u = s.upper()
    m = re.match(r'^P?DECIMAL\s*\(\s*(\d+)\s*(?:,\s*(\d+))?\s*\)', u)
    if m:
        d, p = int(m.group(1)), int(m.group(2) or 0)
        t = T('DECIMAL', d // 2 + 1, d, p, dim)
        return t
    m = re.match(r'^P?DECIMAL\s+(\d+)\s*/\s*(\d+)(?:\s*\((\d+) digits\))?', u)
    if m:
        t = dec_bytes(int(m.group(1)), int(m.group(2)), int(m.group(3)) if m.group(3) else None)
        t['dim'] = dim
        return t
    m = re.match(r'^DEC(\d+)\.(\d+)$', u)
    if m:
        return dec_bytes(int(m.group(1)), int(m.group(2)))
    m = re.search(r'DECIMAL,?\s+(\d+)\s*BYTES?,\s*(\d+)\s*(?:DECIMAL )?PLACES', u) or \
        re.search(r'DECIMAL,\s*(\d+)\s*PLACES,\s*(\d+)\s*BYTES', u)
    if m:
        a, b = int(m.group(1)), int(m.group(2))
        if 'PLACES,' in u.replace(' ', '').replace('PLACES,', 'PLACES,', 1) and re.search(r'PLACES,\s*\d+\s*BYTES', u):
            a, b = b, a
        return dec_bytes(a, b)
    m = re.search(r'DECIMAL(?:,| OF)\s*(\d+)\s*DIGITS(?:,| WITH)?\s*(?:(\d+)\s*(?:DECIMAL PLACES|DECIMALS|PLACES))?', u)
    if m:
        d, p = int(m.group(1)), int(m.group(2) or 0)
        return T('DECIMAL', d // 2 + 1, d, p)
    m = re.match(r'^DECIMAL,\s*(\d+)\s*PLACES', u)
    if m and stated_bytes:
        return dec_bytes(stated_bytes, int(m.group(1)))
    m = re.match(r'^(C?STRING)\s*(?:\(\s*(\d+)\s*\)|OF\s+(\d+)|\s+(\d+))', u)
    if m:
        n = int(m.group(2) or m.group(3) or m.group(4))
        return T(m.group(1), n, dim=dim)
    m = re.match(r'^CSTR(\d+)$', u)
    if m:
        return T('CSTRING', int(m.group(1)))
    m = re.match(r'^TEXT,?\s+(?:OF\s+)?(\d+)', u)
    if m:
        return T('CSTRING', int(m.group(1)), dim=dim)
    if re.match(r'^(CSTRING|TEXT)\b', u) and stated_bytes:
        return T('CSTRING', stated_bytes // (dim or 1), dim=dim)
    m = re.match(r'^(BYTE|SHORT|USHORT|LONG|ULONG|DATE|TIME|SREAL|REAL)\b', u)
    if m:
        return T(m.group(1), FIXED[m.group(1)], dim=dim)
    m = re.match(r'^(\d+)\s*BYTES?$', u)
    if m:
        return T('RAW', int(m.group(1)))
    if stated_bytes:
        return T('RAW', stated_bytes)
    return None


def type_from_picture(pic):
    p = (pic or '').strip().strip('"')
    if not p.startswith('@'):
        return None
    q = p[1:]
    c = q[:1].lower()
    if c == 'd':
        return T('DATE', 4)
    if c == 't':
        return T('TIME', 4)
    if c == 's':
        m = re.match(r's(\d+)', q, re.I)
        return T('CSTRING', int(m.group(1)) + 1) if m else None
    if c == 'e':
        return T('REAL', 8)
    if c == 'p' or c == 'k':
        body = q[1:]
        body = re.sub(r'[pk]b?$', '', body, flags=re.I)
        return T('CSTRING', max(len(body), 1) + 1)
    if c == 'n':
        body = re.sub(r'~[^~]*~', '', q[1:])
        m = re.search(r'(\d+)(?:\.(\d+))?', body)
        if not m:
            return None
        w, pl = int(m.group(1)), int(m.group(2) or 0)
        if pl:
            d = max(w - 1, pl + 1)
            return T('DECIMAL', d // 2 + 1, d, pl)
        if w <= 3:
            return T('BYTE', 1)
        if w <= 10:
            return T('LONG', 4)
        return T('DECIMAL', w // 2 + 1, w, 0)
    return None


def type_from_name(n):
    ln = n.lower()
    if ln == 'companyno':
        return T('BYTE', 1)
    if re.search(r'(ID|Id|No)$', n) and not re.search(r'(orderno|invoiceno|refno|accountno|acctno|telno|phoneno|vatno|regno|serialno|mobileno|faxno)$', ln):
        return T('LONG', 4)
    if re.search(r'(id|no)$', n) and not re.search(r'(orderno|invoiceno|refno|accountno|telno|phoneno|vatno|regno|serialno)$', ln) or re.search(r'(ID|Number|Count|Qty|Nr|Sequence|Seq)$', n):
        return T('LONG', 4)
    if re.search(r'(date|on|due|expires|expiry|required)$', ln) and not re.search(r'(description|option|section|position|caption|location|revision|version|condition|region|person|action|button|icon)$', ln):
        return T('DATE', 4)
    if re.search(r'(time|at)$', ln) and not re.search(r'(format|stat|vat|cat|flat)$', ln):
        return T('TIME', 4)
    if re.match(r'(is|use|show|has|can|allow|no[A-Z]|print[A-Z]|hide|include|exclude|enable|auto|send|web[a-z]*enable)', n) or \
       re.search(r'(Flag|Enabled|Enable|Active|Paid|Printed|Posted|Locked|Closed|Default)$', n):
        return T('BYTE', 1)
    if re.search(r'(Back|After|Days|Period|PeriodNo)$', n):
        return T('LONG', 4)
    if re.search(r'(rate|price|cost|amount|total|net|tax|vat|sell|markup|percent|weight|value|discount|balance|charge)\d*$', ln):
        return T('DECIMAL', 7, 13, 2)
    if re.search(r'(notes|note\d*|spec|specification|text|memo|instructions|body|comments?)$', ln):
        return T('CSTRING', 1001)
    if re.search(r'(description|address|url|email|file|folder|path|name\d*|title|signature|template|subject|logo|image)$', ln):
        return T('CSTRING', 256)
    if re.search(r'(code|ref|type|status|category|currency|unit|postcode|tel\d*|fax|mobile|user|rep|operator|office)$', ln):
        return T('CSTRING', 31)
    return T('CSTRING', 101)


# ---------------------------------------------------------------- field facts
meta = collections.defaultdict(lambda: collections.defaultdict(list))   # (file, lname) -> fact -> [(v, src)]
for r in read_tsv('field_meta.tsv'):
    f, n = split_label(r['label'])
    if not f or not n:
        continue
    meta[(f, n.lower())][r['fact']].append((r['value'], r['source']))


def best_meta(f, n, fact):
    v = meta.get((f, n.lower()), {}).get(fact)
    if not v:
        return None, None
    if fact == 'type':
        for val, s in v:
            t = parse_type(val)
            if t and t['type'] != 'RAW':
                return t, s
        return None, None
    cnt = collections.Counter(x[0] for x in v)
    val = cnt.most_common(1)[0][0]
    return val, next(s for x, s in v if x == val)


# ---------------------------------------------------------------- given layouts
layout_rows = collections.defaultdict(list)
layout_size = {}
for r in read_tsv('layouts.tsv'):
    rec = r['record']
    if rec not in FILES:
        continue
    layout_rows[rec].append(r)
    if r['record_size']:
        layout_size[rec] = r['record_size']

FULL_GIVEN = ['ORDERS', 'SPECTEXT', 'CLIENT', 'HEADER', 'ITEMS', 'CONTACT', 'SSEC::USER',
              'MATERIAL', 'SUPPLIER', 'OFFICE', 'DEPT', 'TAXRATES']
# sizes stated as "at least": fields found elsewhere may be appended after the given end
AT_LEAST = {rec for rec, s in layout_size.items() if s.startswith('>=')}
# names of our own for unnamed given ranges that the text describes
UNNAMED = {('TAXRATES', 0): 'TaxID'}


def given_fields(f):
    out, groups = [], []
    for r in layout_rows[f]:
        off = int(r['offset'])
        nb = int(r['bytes']) if r['bytes'] else None
        lab = r['label']
        t = r['type']
        if re.match(r'^(GROUP|group of|sub-group)', t, re.I) and lab.startswith(('`', '')) and ':' in lab:
            m = re.search(r'spanning (\d+) bytes', r['note']) or re.search(r'(\d+) bytes', t)
            groups.append({'name': pref(f, lab.split(':', 1)[1]), 'offset': off,
                           'size': int(m.group(1)) if m else None})
            continue
        ty = parse_type(t, nb)
        if ty is None:
            ty = T('RAW', nb)
        if nb is not None and ty['type'] != 'RAW':
            per = ty['size'] * (ty['dim'] or 1)
            if per != nb:
                if ty['type'] in ('CSTRING', 'STRING') and not ty['dim']:
                    ty['size'] = nb
                elif ty['type'] == 'DECIMAL' and not ty['dim']:
                    ty = dec_bytes(nb, ty['places'], ty['digits'] if ty['digits'] // 2 + 1 == nb else None)
                elif per and nb % ty['size'] == 0:
                    ty['dim'] = nb // ty['size']
                else:
                    log('doubt', f, off, lab, t, nb, 'size mismatch, kept as RAW')
                    ty = T('RAW', nb)
        if ':' in lab:
            name = pref(f, lab.split(':', 1)[1].strip('`'))
        else:
            name = UNNAMED.get((f, off))
            if name is None:
                ty = T('RAW', ty['size'] * (ty['dim'] or 1))
        fld = dict(name=name, offset=off, **ty)
        fld['_src'] = r['source']
        fld['_meaning'] = r['meaning']
        out.append(fld)
    return out, groups


# LAYOUTSET: offsets given for the id and the design slots; names are ours where the text names none
LYT_NAMED = {0: 'LayoutSetID', 905: 'QuoteLayout', 909: 'SummaryQuoteLayout2', 913: 'DetailedQuoteLayout2',
             917: 'ProposalLayout', 921: 'QuoteLayout3', 925: 'AckLayout', 929: 'ProductAckLayout',
             945: 'ProofLayout', 953: 'DeliveryLayout', 965: 'InvoiceLayout', 977: 'InvoiceLayout2',
             981: 'POrderLayout', 985: 'ClientPOrderLayout'}


def layoutset_fields():
    stated = {0, 905, 909, 913, 917, 921, 925, 929, 945, 953, 965, 977, 981, 985}
    out = [dict(name='LayoutSetID', offset=0, _given=True, **T('LONG', 4)),
           dict(name='Name', offset=4, **T('CSTRING', 101)),
           dict(name=None, offset=105, **T('RAW', 800))]
    for off in range(905, 989, 4):
        out.append(dict(name=LYT_NAMED.get(off, 'DesignSlot%03d' % off), offset=off, _given=off in stated, **T('LONG', 4)))
    off = 989
    for n in ('QuoteTemplate', 'AckTemplate', 'ProofTemplate', 'DeliveryTemplate', 'InvoiceTemplate',
              'POrderTemplate', 'ClientPOrderTemplate', 'NoticeTemplate', 'SMSTemplate'):
        out.append(dict(name=n, offset=off, **T('CSTRING', 257)))
        off += 257
    return out


def tolvan_fields():
    # settings record: three offsets are stated, the rest is ours
    return [dict(name='RecordID', offset=0, **T('LONG', 4)),
            dict(name='DataFolder', offset=4, **T('CSTRING', 260)),
            dict(name='DocumentsFolder', offset=264, **T('CSTRING', 260)),
            dict(name='RememberDesign', offset=524, **T('BYTE', 1)),
            dict(name=None, offset=525, **T('RAW', 4911 - 525)),
            dict(name='HandCursor', offset=4911, _given=True, **T('SHORT', 2)),
            dict(name=None, offset=4913, **T('RAW', 6)),
            dict(name='WindowColour', offset=4919, _given=True, **T('LONG', 4)),
            dict(name=None, offset=4923, **T('RAW', 14)),
            dict(name='UseWindowColour', offset=4937, _given=True, **T('LONG', 4))]


# ---------------------------------------------------------------- offsets stated outside layout tables
stated_off = collections.defaultdict(dict)     # file -> name -> (offset, type dict or None, src)


def read_printable_fields():
    # The printable-fields table lives in one of the source documents; find it by its header.
    start = None
    for path in sorted(glob.glob(os.path.join(SPEC, '*.md'))):
        with open(path, encoding='utf-8') as fh:
            lines = fh.read().split('\n')
        for i, t in enumerate(lines):
            if t.startswith('| Control | Field | Caption | Picture | Stored as | Offset'):
                start = i
        if start is not None:
            break
    doc = os.path.basename(path)
    for i in range(start + 2, len(lines)):
        t = lines[i]
        if not t.startswith('|'):
            break
        cells = [c.strip() for c in t.strip().strip('|').split('|')]
        if len(cells) < 7:
            continue
        f, n = split_label(cells[1])
        if not f:
            continue
        stored = cells[4]
        m = re.match(r'DECIMAL, (\d+) bytes, (\d+) places', stored)
        ty = dec_bytes(int(m.group(1)), int(m.group(2))) if m else parse_type(stored)
        src = '%s:%d' % (doc, i + 1)
        stated_off[f][pref(f, n).lower()] = (int(cells[5]), ty, src)
        cap = cells[2].strip('"')
        pic = cells[3].strip('"')
        if cap and cap != '(none)':
            meta[(f, n.lower())]['caption'].insert(0, (cap, src))
        if pic and pic != '(none)':
            meta[(f, n.lower())]['picture'].insert(0, (pic, src))


read_printable_fields()

lines_by_file, _tables = X.read_spec(SPEC)
for lab, off, s in X.prose_offsets(lines_by_file):
    f, n = split_label(lab)
    if f and f in FILES and off is not None:
        stated_off[f].setdefault(pref(f, n).lower(), (off, None, s))

# ---------------------------------------------------------------- catalogue lists (names without prefix)
LIST_HEAD = re.compile(r'^\s*- (.{0,80}?)\)\s*:\s*(.+)$')
cat_names = collections.defaultdict(dict)      # file -> lname -> name
cat_counts = collections.defaultdict(list)     # file -> [(count, src)]
for fname, lines in lines_by_file.items():
    for ln in lines:
        t = ln.text
        m = LIST_HEAD.match(t)
        if not m:
            continue
        head, body = m.group(1), m.group(2)
        pm = re.search(r'`([A-Za-z_]+):`', head)
        if not pm:
            continue
        f = PFX2FILE.get(pm.group(1).upper())
        if not f:
            continue
        cm = re.search(r'(\d+)(?: entries| rows| fields)?\s*(?:,|$)', head + ',')
        names = [x.strip().strip('`').rstrip('*').strip() for x in re.split(r',\s*|\s+and\s+', body.rstrip('. '))]
        good = [x for x in names if re.match(r'^[A-Za-z_][A-Za-z0-9_]*$', x)]
        if len(good) < 2:
            continue
        for x in good:
            if ':' in x:
                continue
            cat_names[f].setdefault(x.lower(), x)
        if cm and 'only' not in head and 'Controls' not in head:
            cat_counts[f].append((int(cm.group(1)), len(good), '%s:%d' % (ln.file, ln.no)))

# counts stated in prose: "116 fields of `LABOUR`"
for fname, lines in lines_by_file.items():
    for ln in lines:
        for m in re.finditer(r'(\d+) (?:fields )?of (?:the [a-z ]+)?`([A-Z_:]+)`', ln.text):
            if m.group(2) in FILES:
                cat_counts[m.group(2)].append((int(m.group(1)), 0, '%s:%d' % (ln.file, ln.no)))

# ---------------------------------------------------------------- labels per file
label_names = collections.defaultdict(dict)
for (f, ln), n in PREF.items():
    label_names[f][ln] = n


def expand_ranges(names):
    """X1 and X5 named -> X1..X5."""
    stems = collections.defaultdict(set)
    width = {}
    for ln, n in list(names.items()):
        m = re.match(r'^(.*?[A-Za-z_])(\d{1,2})$', n)
        if m:
            stems[m.group(1)].add(int(m.group(2)))
            width[m.group(1)] = len(m.group(2)) if m.group(2).startswith('0') else 1
    for st, nums in stems.items():
        lo, hi = min(nums), max(nums)
        if hi - lo > 1 and hi <= 60 and lo <= 1:
            for k in range(lo, hi + 1):
                nm = '%s%0*d' % (st, width[st], k)
                names.setdefault(nm.lower(), nm)


# ---------------------------------------------------------------- keys
def parse_components(cell):
    cell = cell.strip()
    partial = cell.startswith('includes')
    unordered = cell.startswith('{')
    cell = re.sub(r'^includes\s+', '', cell)
    cell = re.sub(r'\(order not stated\)', '', cell).strip().strip('{}')
    out = []
    for c in re.split(r',\s*', cell):
        c = c.strip()
        if not c:
            continue
        desc = c.startswith('-')
        c = c.lstrip('-')
        nocase = False
        m = re.match(r'UPPER\((.*)\)$', c)
        if m:
            nocase, c = True, m.group(1)
        f, n = split_label(c)
        out.append((f, n, desc, nocase))
    return out, partial, unordered


keys_by_file = collections.defaultdict(list)
for r in read_tsv('keys.tsv'):
    f = PFX2FILE.get(r['prefix'].upper())
    if not f:
        continue
    if r['name'] == '(unlabelled)':
        words = re.findall(r'[A-Za-z0-9]+', r['description'].strip('"'))
        nm = ''.join(w[:1].upper() + w[1:] for w in words)
        if not nm.lower().endswith('key'):
            nm += 'Key'
        nm = nm[:-3] + 'Key'
        label = None
    else:
        if FIELDISH_KEY.search(r['name']):
            continue
        nm = r['name']
        sp = [s.split(':', 1)[1] for s in r['spellings'].split(' | ') if ':' in s]
        lower = [s for s in sp if not s.isupper()]
        nm = (lower or sp or [nm])[0]
        label = nm
    comps, partial, unordered = parse_components(r['components']) if r['components'] else ([], False, False)
    keys_by_file[f].append({'name': nm, 'label': label, 'comps': comps, 'partial': partial,
                            'unordered': unordered, 'desc': r['description'].strip('"'),
                            'src': r['component_sources'] or r['sources'].split('; ')[0],
                            'own': PFX2OWN.get(r['prefix'].upper())})


def camel_split(s):
    return re.findall(r'[A-Z]+(?![a-z])|[A-Z]?[a-z0-9]+', s)


def infer_components(stem, fieldnames, create=None):
    """Key name stem -> [(field, descending)], greedy longest match of field names
    on the lower-cased stem. With create (a list), unmatched pieces become new
    field names appended to it."""
    lf = {n.lower(): n for n in fieldnames}
    for n in create or []:
        lf.setdefault(n.lower(), n)
    low = stem.lower()
    syn = {'sequence': 'sequence', 'seq': 'sequence', 'rev': None, 'reverse': None}
    out, i, desc = [], 0, False
    while i < len(low):
        best = None
        for ln in lf:
            if low.startswith(ln, i) and (best is None or len(ln) > len(best)):
                best = ln
        if best is not None and create is not None and low.startswith('id', i + len(best)) and not best.endswith('id'):
            nm = stem[i:i + len(best) + 2]
            nm = lf[best] + nm[-2:].upper()
            if nm.lower() not in lf:
                create.append(nm)
                lf[nm.lower()] = nm
            best = nm.lower()
        if best is not None:
            out.append((lf[best], desc))
            desc = False
            i += len(best)
            continue
        for w, t in sorted(syn.items(), key=lambda kv: -len(kv[0])):
            if t is not None and create is not None and low.startswith(w, i) and t not in lf:
                create.append(t.title())
                lf[t] = t.title()
            if low.startswith(w, i) and (t is None or t in lf):
                if t is None:
                    desc = True
                else:
                    out.append((lf[t], desc))
                    desc = False
                i += len(w)
                break
        else:
            if create is None:
                return None
            j = low.find('id', i)
            j = len(low) if j < 0 else j + 2
            nm = stem[i:j]
            if not re.match(r'^[A-Za-z_]\w*$', nm) or len(nm) < 2:
                return None
            if nm.isupper():
                nm = nm[:1] + nm[1:-2].lower() + nm[-2:] if nm.endswith('ID') else nm[:1] + nm[1:].lower()
            create.append(nm)
            lf[nm.lower()] = nm
            out.append((nm, desc))
            desc = False
            i = j
    return out or None


# ---------------------------------------------------------------- build
SECRET_RE = re.compile(r'(password|passwd|secret|token|api_?key|resettoken)', re.I)
NOT_SECRET_RE = re.compile(r'(date|time|expir|changed|days|length|required|reset$|type$|url$|on$|at$|flag$|enabled?$|policy)', re.I)

SKIP_NAMES = {'record'}
ID_SPELLING = {'SPECTEXTID': 'SpecTextID', 'CURRENCYID': 'CurrencyID', 'LABOURID': 'LabourID', 'HEADERID': 'HeaderID',
               'ORDERID': 'OrderID', 'DEPTID': 'DeptID', 'LAYOUTSETID': 'LayoutSetID'}    # FILE:Record refers to the whole buffer


def build(f):
    d = FILES[f]
    fields, groups, given = [], [], False
    size = None
    if f in FULL_GIVEN:
        fields, groups = given_fields(f)
        given = True
    elif f == 'LAYOUTSET':
        fields = layoutset_fields()
        given = True
    elif f == 'TOLVAN':
        fields = tolvan_fields()
    names_present = {x['name'].lower() for x in fields if x['name']}
    names_present |= {g['name'].lower() for g in groups}

    # wanted names: labels, catalogue lists, alias labels, stated offsets
    wanted = collections.OrderedDict()
    for ln, n in label_names.get(f, {}).items():
        wanted[ln] = n
    for ln, n in cat_names.get(f, {}).items():
        wanted.setdefault(ln, pref(f, n))
    for ln in stated_off.get(f, {}):
        wanted.setdefault(ln, pref(f, ln))
    expand_ranges(wanted)
    for ln in list(wanted):
        n = wanted[ln]
        if ln in SKIP_NAMES or (is_key_name(n) and ln not in stated_off.get(f, {})) or not re.match(r'^[A-Za-z_][A-Za-z0-9_]*$', n):
            del wanted[ln]
    # key components that name fields
    for k in keys_by_file.get(f, []):
        for (kf, kn, _, _) in k['comps']:
            if kf == f and kn:
                wanted.setdefault(kn.lower(), pref(f, kn))

    missing = [n for ln, n in wanted.items() if ln not in names_present]
    if given:
        if f in layout_size and not layout_size[f].startswith('>=') or f in ('DEPT', 'TAXRATES', 'LAYOUTSET'):
            for n in missing:
                log('not_in_given_layout', f, n)
            missing = []
        else:
            for n in missing:
                log('appended_after_given_end', f, n)

    given_end = max([x['offset'] + x['size'] * (x['dim'] or 1) for x in fields] or [0])
    # place: stated offsets first (for our layouts), then append
    end = max([x['offset'] + x['size'] * (x['dim'] or 1) for x in fields] or [0])
    if not given:
        placed = []
        for ln, (off, ty, s) in sorted(stated_off.get(f, {}).items(), key=lambda kv: kv[1][0]):
            n = wanted.get(ln, pref(f, ln))
            if ty is None:
                ty = best_type(f, n)[0]
            placed.append(dict(name=n, offset=off, _src=s, **ty))
        placed.sort(key=lambda x: x['offset'])
        pos = given_end
        for x in placed:
            if x['offset'] < pos:
                log('doubt', f, x['name'], 'stated offset %d overlaps previous field, moved to end' % x['offset'])
                x['_move'] = True
                continue
            if x['offset'] > pos:
                fields.append(dict(name=None, offset=pos, **T('RAW', x['offset'] - pos)))
            fields.append(x)
            pos = x['offset'] + x['size'] * (x['dim'] or 1)
        end = pos
        done = {x['name'].lower() for x in fields if x['name']}
        missing = [n for ln, n in wanted.items() if ln not in done] + [x['name'] for x in placed if x.get('_move')]
    for n in missing:
        ty, how = best_type(f, n)
        nb = ty['size'] * (ty['dim'] or 1)
        gap = None if given else next((x for x in sorted(fields, key=lambda x: x['offset'])
                                       if x['name'] is None and x['type'] == 'RAW' and x['size'] >= nb), None)
        if gap is not None:
            fields.remove(gap)
            fields.append(dict(name=n, offset=gap['offset'], _how=how + ' (in a gap)', **ty))
            if gap['size'] > nb:
                fields.append(dict(name=None, offset=gap['offset'] + nb, **T('RAW', gap['size'] - nb)))
            continue
        fields.append(dict(name=n, offset=end, _how=how, **ty))
        end += nb

    if given:
        carve_stated(f, fields)
    else:
        have = [x['name'] for x in fields if x['name']]
        for k in keys_by_file.get(f, []):
            if k['own'] != f or k['comps']:
                continue
            new = []
            if infer_components(re.sub(r'key$', '', k['name'], flags=re.I), have, new) and new:
                for n in new:
                    ty, how = best_type(f, n)
                    fields.append(dict(name=n, offset=end, _how='key component ' + how, **ty))
                    end += ty['size'] * (ty['dim'] or 1)
                    have.append(n)
                    log('key_field_added', f, k['name'], n)
    for n, ty in EXTRA_FIELDS.get(f, []):
        if not any(x['name'] and x['name'].lower() == n.lower() for x in fields):
            fields.append(dict(name=n, offset=end, _how='field of ours', **ty))
            end += ty['size']
    # id field of ours when no key can serve as primary
    keys = build_keys(f, fields)
    prim = choose_primary(f, fields, keys)
    if prim is None and f in PRIMARY:
        kname, fld, auto, extra = PRIMARY[f]
        if not any(x['name'] and x['name'].lower() == fld.lower() for x in fields):
            fields.append(dict(name=fld, offset=end, _how='id of ours', **T('LONG', 4)))
            end += 4
        prim = next((k for k in keys if k['name'].lower() == kname.lower()), None)
        comps = [collections.OrderedDict([('field', c), ('descending', False), ('nocase', False)]) for c in extra + [fld]]
        if prim is None:
            prim = collections.OrderedDict([('name', kname), ('components', comps), ('unique', True), ('primary', True),
                                            ('autonumber', auto)])
            keys.insert(0, prim)
        else:
            if prim.get('inferred'):
                prim['components'] = comps
            prim['unique'], prim['primary'], prim['autonumber'] = True, True, auto
    if prim is None:
        for st in sorted(stem_words(f), key=len, reverse=True):
            cand = [x for x in fields if x['name'] and x['name'].lower() == st + 'id' and x['type'] in ('LONG', 'ULONG')]
            if cand:
                nm = cand[0]['name']
                prim = collections.OrderedDict([('name', nm + 'Key'), ('components', [collections.OrderedDict([('field', nm), ('descending', False), ('nocase', False)])]),
                                                ('unique', True), ('primary', True), ('autonumber', True), ('inferred', True)])
                keys.insert(0, prim)
                break
    if prim is None:
        idname, kname = None, None
        for k in keys_by_file.get(f, []):
            m = re.match(r'^(.+ID)Key$', k['name'], re.I)
            if m and m.group(1)[:-2].lower() in stem_words(f) and k['own'] == f and not any(x['name'] == k['name'] for x in keys):
                idname = ID_SPELLING.get(m.group(1).upper(), m.group(1))
                kname = k['name']
                break
        if idname is None:
            idname, kname = 'RecordID', 'RecordIDKey'
        raw = [x for x in fields if x['name'] is None and x['type'] == 'RAW' and x['size'] >= 4]
        exact = f in layout_size and not layout_size[f].startswith('>=')
        if given and raw and (exact or raw[0]['offset'] == 0):
            r0 = raw[0]
            fields.remove(r0)
            fields.append(dict(name=idname, offset=r0['offset'], _how='id of ours in an unnamed range', **T('LONG', 4)))
            if r0['size'] > 4:
                fields.append(dict(name=None, offset=r0['offset'] + 4, **T('RAW', r0['size'] - 4)))
            log('primary', f, kname, 'id field %s of ours at unnamed offset %d' % (idname, r0['offset']))
        else:
            fields.append(dict(name=idname, offset=end, _how='id of ours', **T('LONG', 4)))
            end += 4
            log('primary', f, kname, 'id field %s of ours appended' % idname)
        keys.insert(0, collections.OrderedDict([
            ('name', kname), ('components', [collections.OrderedDict([('field', idname), ('descending', False), ('nocase', False)])]),
            ('unique', True), ('primary', True), ('autonumber', True)] + ([('inferred', True)] if kname != 'RecordIDKey' else [])))
    else:
        log('primary', f, prim['name'], '+'.join(c['field'] for c in prim['components']))

    size = end
    if f in layout_size and not layout_size[f].startswith('>='):
        assert size == int(layout_size[f]), (f, size, layout_size[f])

    # meta
    outf = []
    for x in sorted(fields, key=lambda x: x['offset']):
        o = collections.OrderedDict()
        o['name'] = x['name']
        o['type'] = x['type']
        o['offset'] = x['offset']
        o['size'] = x['size']
        if x['type'] == 'DECIMAL':
            o['digits'] = x['digits']
            o['places'] = x['places']
        if x['dim']:
            o['dim'] = x['dim']
        if x['name']:
            pic, _ = best_meta(f, x['name'], 'picture')
            cap, _ = best_meta(f, x['name'], 'caption')
            ch, _ = best_meta(f, x['name'], 'choices')
            if not ch and x.get('_meaning'):
                m = re.search(r'one of ((?:"[^"]*"(?:, | or |, or )?)+)', x['_meaning'])
                if m:
                    ch = '|'.join(re.findall(r'"([^"]*)"', m.group(1)))
            if pic:
                o['picture'] = pic if pic.startswith('@') else '@' + pic
            if cap and '|' not in cap and not re.match(r'^@?[ndst][-_~$]?[~0-9]', cap):
                o['prompt'] = cap
            if ch:
                o['choices'] = ch
            if SECRET_RE.search(x['name']) and not NOT_SECRET_RE.search(x['name']):
                o['secret'] = True
                log('secret', f, x['name'])
            if '_given' in x:
                if x['_given']:
                    o['given'] = True
            elif given and f in FULL_GIVEN and x['offset'] < given_end:
                o['given'] = True
            elif x['name'].lower() in stated_off.get(f, {}) and x['offset'] == stated_off[f][x['name'].lower()][0]:
                o['given'] = True
        else:
            if given and f in FULL_GIVEN and x['offset'] < given_end:
                o['given'] = True
        log('provenance', f, x['name'], x['offset'], x.get('_src', ''), x.get('_how', ''))
        outf.append(o)
    doc = collections.OrderedDict()
    doc['file'] = f
    doc['prefix'] = d['prefix']
    doc['alias_of'] = None
    doc['layout'] = 'given' if given else 'ours'
    doc['size'] = size
    doc['fields'] = outf
    if groups:
        doc['groups'] = groups
    doc['keys'] = keys
    return doc


def best_type(f, n):
    so = stated_off.get(f, {}).get(n.lower())
    if so and so[1]:
        return dict(so[1]), 'stated type ' + so[2]
    t, s = best_meta(f, n, 'type')
    if t:
        return t, 'type note ' + s
    pic, s = best_meta(f, n, 'picture')
    t = type_from_picture(pic)
    if t:
        return t, 'picture %s %s' % (pic, s)
    return type_from_name(n), 'name'


def build_keys(f, fields):
    fieldnames = [x['name'] for x in fields if x['name']]
    lf = {n.lower(): n for n in fieldnames}
    out, seen = [], set()
    for k in keys_by_file.get(f, []):
        if k['own'] != f:
            continue   # alias keys share the base file's keys
        nm = k['name']
        if nm.lower() in seen:
            continue
        comps, inferred = [], False
        if k['comps'] and not k['partial'] and not k['unordered']:
            for (kf, kn, desc, nocase) in k['comps']:
                comps.append((kn, desc, nocase))
        else:
            stem = re.sub(r'key$', '', nm, flags=re.I)
            inf = infer_components(stem, fieldnames)
            if inf:
                comps = [(n, desc, False) for n, desc in inf]
            elif k['comps']:
                comps = [(kn, desc, nocase) for (kf, kn, desc, nocase) in k['comps']]
            inferred = True
        bad = [c for c in comps if c[0] is None or c[0].lower() not in lf]
        if not comps or bad:
            log('key_dropped', f, nm, 'components not fields: %s' % (', '.join(str(c[0]) for c in bad) or 'none found'))
            continue
        seen.add(nm.lower())
        o = collections.OrderedDict()
        o['name'] = nm
        o['components'] = [collections.OrderedDict([('field', lf[c[0].lower()]), ('descending', c[1]), ('nocase', c[2])]) for c in comps]
        o['unique'] = False
        o['primary'] = False
        o['autonumber'] = False
        if inferred:
            o['inferred'] = True
        if k['desc']:
            o['description'] = k['desc']
        out.append(o)
        log('key', f, nm, ','.join(('-' if c[1] else '') + c[0] for c in comps), 'inferred' if inferred else 'stated', k['src'])
    return out


PRIMARY = {   # file -> (key, field, autonumber, leading components)
    'SSEC::USER': ('UserKey', 'User', False, []),
    'R_TYPES': ('TypeNumberKey', 'TypeNumber', True, []),
    'R_DESIGN': ('DesignNumberKey', 'DesignNumber', True, []),
    'R_STDDES': ('TypeNumberKey', 'TypeNr', False, []),
    'TAXRATES': ('TaxIDKey', 'TaxID', True, []),
    'TAGFILE_': ('PtrKey', 'Ptr', False, ['Usr', 'Tbl']),
    'TOLVAN': ('RecordIDKey', 'RecordID', True, []),
    'COMPANY': ('CompanyNoKey', 'CompanyNo', True, []),
    'ORDERITEMS': ('ItemIDKey', 'ItemID', True, []),
    'NOTES': ('NoteIDKey', 'NoteID', True, []),
    'LAYERS': ('LayerIDKey', 'LayerID', True, []),
    'ATTACHMENTS': ('AttachmentIDKey', 'AttachmentID', True, []),
    'TICKETS': ('TicketIDKey', 'TicketID', True, []),
    'CENTRELINKS': ('CentreLinkIDKey', 'CentreLinkID', True, []),
    'TABLINKS': ('TabLinkIDKey', 'TabLinkID', True, []),
    'TABTEXT': ('TabTextIDKey', 'TabTextID', True, []),
    'KEYWORDLINKS': ('KeywordLinkIDKey', 'KeywordLinkID', True, []),
    'OWNERS': ('OwnerIDKey', 'OwnerID', True, []),
    'ENTRIES': ('EntryIDKey', 'EntryID', True, []),
    'COMMISSIONS': ('CommissionIDKey', 'CommissionID', True, []),
    'MACHINE': ('MachineIDKey', 'MachineID', True, []),
    'NOMINAL': ('NominalIDKey', 'NominalID', True, []),
    'PACKAGING': ('PackagingIDKey', 'PackagingID', True, []),
    'MARKUP': ('MarkupIDKey', 'MarkupID', True, []),
    'RESULTS': ('ResultIDKey', 'ResultID', True, []),
    'COUNTRY': ('CountryIDKey', 'CountryID', True, []),
    'WEBTASK': ('TaskIDKey', 'TaskID', True, []),
    'VOLUME': ('VolumeIDKey', 'VolumeID', True, []),
    'LISTOPTIONS': ('ListIDKey', 'ListID', True, []),
    'CRMLINKS': ('LinkIDKey', 'LinkID', True, []),
}
EXTRA_FIELDS = {'TAGFILE_': [('Text', T('CSTRING', 101))], 'DEFAULTS': [('Units', T('CSTRING', 11))]}


def carve_stated(f, fields):
    """Stated offsets of fields a given layout lists only as unnamed ranges."""
    have = {x['name'].lower() for x in fields if x['name']}
    for ln, (off, ty, src) in sorted(stated_off.get(f, {}).items(), key=lambda kv: kv[1][0]):
        if ln in have:
            continue
        if ty is None:
            log('doubt', f, ln, 'stated offset %d without type, not placed' % off)
            continue
        n = ty['size'] * (ty['dim'] or 1)
        host = [x for x in fields if x['name'] is None and x['offset'] <= off and off + n <= x['offset'] + x['size']]
        if not host:
            log('doubt', f, ln, 'stated offset %d not in an unnamed range' % off)
            continue
        h = host[0]
        fields.remove(h)
        if off > h['offset']:
            fields.append(dict(name=None, offset=h['offset'], **T('RAW', off - h['offset'])))
        fields.append(dict(name=pref(f, ln), offset=off, _src=src, **ty))
        if off + n < h['offset'] + h['size']:
            fields.append(dict(name=None, offset=off + n, **T('RAW', h['offset'] + h['size'] - off - n)))
        log('carved', f, pref(f, ln), off, n, src)


def stem_words(f):
    s = f.replace('SSEC::', '').rstrip('_').lower()
    cands = {s, s.rstrip('s'), s[:-2] if s.endswith('es') else s}
    extra = {'orders': 'order', 'items': 'item', 'quotes': 'quote', 'sections': 'section', 'workings': 'working',
             'taxrates': 'tax', 'dept': 'dept', 'labour': 'labour', 'r_types': 'type', 'r_design': 'design',
             'r_stddes': 'stddes', 'layoutset': 'layoutset', 'tagfile': 'ptr', 'orderitems': 'orderitem',
             'orderpoints': 'orderpoint', 'entries': 'entry', 'activity': 'activity', 'costing': 'costing'}
    if s in extra:
        cands.add(extra[s])
    return cands


def choose_primary(f, fields, keys):
    types = {x['name'].lower(): x['type'] for x in fields if x['name']}
    stems = stem_words(f)
    best = None
    for k in keys:
        if len(k['components']) != 1:
            continue
        c = k['components'][0]['field']
        if types.get(c.lower()) not in ('LONG', 'ULONG'):
            continue
        cl = c.lower()
        if cl.endswith('id') and cl[:-2] in stems or cl in ('ptr',) and 'ptr' in stems:
            best = k
            break
    if best is not None:
        best['unique'] = True
        best['primary'] = True
        best['autonumber'] = True
    return best


def alias_doc(f, base_doc):
    d = FILES[f]
    doc = collections.OrderedDict()
    doc['file'] = f
    doc['prefix'] = d['prefix']
    doc['alias_of'] = d['alias_of']
    doc['layout'] = base_doc['layout']
    doc['size'] = base_doc['size']
    return doc


def main():
    os.makedirs(OUT, exist_ok=True)
    os.makedirs(LOG, exist_ok=True)
    docs = {}
    only = set(a for a in os.environ.get('SCHEMA_ONLY', '').split(',') if a)
    for f in BASES:
        if only and f not in only:
            continue
        docs[f] = build(f)
    for f, d in FILES.items():
        if d['alias_of'] and d['alias_of'] in docs:
            docs[f] = alias_doc(f, docs[d['alias_of']])
    for f, doc in docs.items():
        path = os.path.join(OUT, f.replace('::', '__') + '.json')
        with open(path, 'w', encoding='utf-8') as fh:
            json.dump(doc, fh, indent=1, ensure_ascii=False)
            fh.write('\n')
    for f, lst in cat_counts.items():
        for c in lst:
            log('catalogue_count', f, *c)
    for kind, rows in logs.items():
        with open(os.path.join(LOG, kind + '.tsv'), 'w', encoding='utf-8') as fh:
            fh.write('\n'.join(rows) + '\n')
    print('wrote %d schema files to %s; logs in %s' % (len(docs), OUT, LOG))
    for kind, rows in sorted(logs.items()):
        print('  %-26s %d' % (kind, len(rows)))


if __name__ == '__main__':
    main()
