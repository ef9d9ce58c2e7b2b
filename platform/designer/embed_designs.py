#!/usr/bin/env python3
"""Writes a C++ source holding the shipped standard designs as text.

Usage: embed_designs.py OUTPUT.cpp FILE...
The designs are answered by tv::designer::StandardDesignFiles(), a plain
function, so a program that links the designer statically still finds them.
"""
import os
import sys


def main() -> int:
    out, files = sys.argv[1], sorted(sys.argv[2:], key=os.path.basename)
    lines = ['// Generated at build time from the standard design files; do not edit.',
             '#include "platform/designer/store.h"', '', 'namespace tv::designer {', '', 'namespace {', '']
    for i, path in enumerate(files):
        with open(path, 'rb') as f:
            data = f.read()
        body = ','.join(str(b) for b in data) or '0'
        lines.append(f'const char kDesign{i}[] = {{{body}}};')
    lines += ['', '}  // namespace', '', 'std::vector<DesignFile> StandardDesignFiles() {', '  return {']
    for i, path in enumerate(files):
        size = os.path.getsize(path)
        name = os.path.basename(path).replace('\\', '\\\\').replace('"', '\\"')
        lines.append(f'      {{"{name}", {{kDesign{i}, {size}}}}},')
    lines += ['  };', '}', '', '}  // namespace tv::designer', '']
    tmp = out + '.tmp'
    with open(tmp, 'w') as f:
        f.write('\n'.join(lines))
    os.replace(tmp, out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
