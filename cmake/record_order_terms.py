#!/usr/bin/env python3
"""Writes the tables of the server's indexes beyond the keys: the fields the reports sort by (of which a date no
key begins with has an index of its stored days, for the periods), and the keys whose index also holds the fields
a walk by batch reads (a key's "server_covers" in the dictionary's schema), for its covering indexes.

An order is written in the library's code as a text of terms, each a field's
label or UPPER() of one, signed: "+UPPER(HDR:Code),+HDR:ReferenceNo"; the
query wizard's sort tables (wizards/data/*_SORTS.tsv) give theirs unsigned in
their KEYSORT column. The first term of each order is what the table holds:
the label and whether it is upper-cased, once each, in label order.

  record_order_terms.py OUT.cpp SOURCE...
"""
import csv
import json
import re
import sys

TERM = r'(?:UPPER\(\s*[A-Za-z][A-Za-z0-9]*:[A-Za-z0-9_]+\s*\)|[A-Za-z][A-Za-z0-9]*:[A-Za-z0-9_]+)'
# A whole string literal that is an order: signed terms joined by commas.
ORDER = re.compile(r'"([+-]\s*' + TERM + r'(?:\s*,\s*[+-]?\s*' + TERM + r')*)"')
FIRST = re.compile(r'^[+-]?\s*(UPPER\(\s*)?([A-Za-z][A-Za-z0-9]*:[A-Za-z0-9_]+)')


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def first_term(order):
    m = FIRST.match(order.strip())
    return (m.group(2), bool(m.group(1))) if m else None


def main():
    out, sources = sys.argv[1], sys.argv[2:]
    terms = set()
    files = {}  # a prefix's file (an alias's base)
    covers = set()  # (file, key, its fields joined by commas)
    for path in sources:
        if path.endswith('.json'):
            with open(path, encoding='utf-8') as f:
                schema = json.load(f)
            if isinstance(schema, dict) and schema.get('prefix') and schema.get('file'):
                files[schema['prefix'].upper()] = schema.get('alias_of') or schema['file']
                if not schema.get('alias_of'):
                    for key in schema.get('keys') or []:
                        if key.get('server_covers'):
                            names = {(f.get('name') or '').upper() for f in schema.get('fields') or []}
                            for name in key['server_covers']:
                                if name.upper() not in names:
                                    sys.exit(f'{path}: key {key["name"]}: server_covers names no field {name}')
                            covers.add((schema['file'], key['name'], ','.join(key['server_covers'])))
    for path in sources:
        if path.endswith('.json'):
            continue
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        if path.endswith('.tsv'):
            rows = list(csv.reader(text.splitlines(), delimiter='\t'))
            if not rows or 'KEYSORT' not in rows[0]:
                continue
            col = rows[0].index('KEYSORT')
            for row in rows[1:]:
                if col < len(row) and (t := first_term(row[col])):
                    terms.add(t)
            continue
        for m in ORDER.finditer(strip_comments(text)):
            if t := first_term(m.group(1)):
                terms.add(t)
    lines = ['// Written by cmake/record_order_terms.py from the library\'s orders: do not edit.',
             '#include "platform/data/pg/ddl.h"', '', 'namespace tv::data::pg {', '',
             'namespace {', 'constexpr OrderTerm kTerms[] = {']
    rows = set()
    for label, upper in terms:
        prefix, name = label.split(':', 1)
        if prefix.upper() in files:
            rows.add((files[prefix.upper()], name, upper))
    for file, name, upper in sorted(rows, key=lambda t: (t[0], t[1].upper(), t[2])):
        lines.append(f'    {{"{file}", "{name}", {"true" if upper else "false"}}},')
    lines.append('};')
    if covers:
        lines.append('constexpr CoveredKey kCovers[] = {')
        lines += [f'    {{"{file}", "{key}", "{fields}"}},' for file, key, fields in sorted(covers)]
        lines.append('};')
    lines += ['}  // namespace', '', 'std::span<const OrderTerm> ReportOrderTerms() { return kTerms; }',
              'std::span<const CoveredKey> ReportCoveredKeys() { return %s; }' % ('kCovers' if covers else '{}'),
              '',
              '}  // namespace tv::data::pg', '']
    text = '\n'.join(lines)
    try:
        with open(out, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(out, 'w', encoding='utf-8') as f:
        f.write(text)


if __name__ == '__main__':
    main()
