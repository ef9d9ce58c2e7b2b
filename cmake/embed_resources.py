#!/usr/bin/env python3
"""Writes a C++ source that registers every file of a folder as a named resource.

The resource name is the file name without its extension ("P1$REPORT.json" is
"P1$REPORT"). Usage: embed_resources.py OUTPUT.cpp FILE...
"""
import os
import sys


def main() -> int:
    out, files = sys.argv[1], sorted(sys.argv[2:])
    lines = ['// Generated at build time from library/resources; do not edit.',
             '#include "platform/core/resource.h"', '', 'namespace {', '']
    names = []
    for i, path in enumerate(files):
        with open(path, 'rb') as f:
            data = f.read()
        name = os.path.splitext(os.path.basename(path))[0]
        names.append((i, name, len(data)))
        body = ','.join(str(b) for b in data) or '0'
        lines.append(f'const unsigned char kRes{i}[] = {{{body}}};')
    lines += ['', 'struct Registrar {', '  Registrar() {']
    for i, name, size in names:
        escaped = name.replace('\\', '\\\\').replace('"', '\\"')
        lines.append(f'    tv::RegisterResource("{escaped}", {{kRes{i}, {size}}});')
    lines += ['  }', '};', 'const Registrar registrar;', '', '}  // namespace', '']
    tmp = out + '.tmp'
    with open(tmp, 'w') as f:
        f.write('\n'.join(lines))
    os.replace(tmp, out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
