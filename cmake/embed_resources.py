#!/usr/bin/env python3
"""Writes a C++ source that carries files as bytes, so a program finds them
without the source tree at hand.

  embed_resources.py OUTPUT.cpp FILE...
      registers every file as a named resource; the name is the file name
      without its extension ("P1$REPORT.json" is "P1$REPORT").
  embed_resources.py --designs OUTPUT.cpp FILE...
      answers the files from tv::dictionary::StandardDesignFiles(), a plain
      function, so a program that links the dictionary statically still finds
      them; each is named by its file name.
"""
import os
import sys


def c_string(text: str) -> str:
    return text.replace('\\', '\\\\').replace('"', '\\"')


def byte_arrays(files, prefix):
    """One array per file, as unsigned bytes; answers the lines and sizes."""
    lines, sizes = [], []
    for i, path in enumerate(files):
        with open(path, 'rb') as f:
            data = f.read()
        sizes.append(len(data))
        body = ','.join(str(b) for b in data) or '0'
        lines.append(f'const unsigned char {prefix}{i}[] = {{{body}}};')
    return lines, sizes


def resources(files):
    files = sorted(files)
    arrays, sizes = byte_arrays(files, 'kRes')
    lines = ['// Generated at build time from library/resources; do not edit.',
             '#include "platform/core/resource.h"', '', 'namespace {', ''] + arrays
    lines += ['', 'struct Registrar {', '  Registrar() {']
    for i, path in enumerate(files):
        name = c_string(os.path.splitext(os.path.basename(path))[0])
        lines.append(f'    tv::RegisterResource("{name}", {{kRes{i}, {sizes[i]}}});')
    lines += ['  }', '};', 'const Registrar registrar;', '', '}  // namespace', '']
    return lines


def designs(files):
    files = sorted(files, key=os.path.basename)
    arrays, sizes = byte_arrays(files, 'kDesign')
    lines = ['// Generated at build time from the standard design files; do not edit.',
             '#include "modules/dictionary/standard_designs.h"', '', 'namespace tv::dictionary {', '',
             'namespace {', '']
    lines += arrays
    lines += ['', 'std::string_view Text(const unsigned char* bytes, std::size_t size) {',
              '  return {reinterpret_cast<const char*>(bytes), size};', '}', '',
              '}  // namespace', '', 'std::vector<designer::DesignFile> StandardDesignFiles() {', '  return {']
    for i, path in enumerate(files):
        name = c_string(os.path.basename(path))
        lines.append(f'      {{"{name}", Text(kDesign{i}, {sizes[i]})}},')
    lines += ['  };', '}', '', '}  // namespace tv::dictionary', '']
    return lines


def main() -> int:
    args = sys.argv[1:]
    write = resources
    if args and args[0] == '--designs':
        write, args = designs, args[1:]
    out, files = args[0], args[1:]
    tmp = out + '.tmp'
    with open(tmp, 'w') as f:
        f.write('\n'.join(write(files)))
    os.replace(tmp, out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
