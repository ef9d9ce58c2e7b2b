#!/usr/bin/env python3
"""Generates record buffers, field tables and file objects from schema files.

For every schema (one JSON file per data file) it writes a header with the
packed record struct, a static_assert for the record size and every field
offset, and the declarations of the calling thread's buffer and managers; one
source file defines them all, and another holds the schemas as constant
tables, from which the run time builds its field tables and SQL tables
without reading any schema text. Standard library only: it runs at
build time on any machine that has python3.
"""
import argparse
import json
import os
import re
import sys

KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await co_return
co_yield decltype default delete do double dynamic_cast else enum explicit export extern false float for
friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private
protected public register reinterpret_cast requires return short signed sizeof static static_assert
static_cast struct switch template this thread_local throw true try typedef typeid typename union unsigned
using virtual void volatile wchar_t while xor xor_eq NULL TRUE FALSE EOF errno assert offsetof""".split())

FIXED = {"BYTE": 1, "SHORT": 2, "USHORT": 2, "LONG": 4, "ULONG": 4, "SREAL": 4, "REAL": 8, "DATE": 4, "TIME": 4}
CTYPE = {"BYTE": "std::uint8_t", "SHORT": "std::int16_t", "USHORT": "std::uint16_t", "LONG": "std::int32_t",
         "ULONG": "std::uint32_t", "SREAL": "float", "REAL": "double"}


class SchemaError(Exception):
    pass


def ident(name):
    s = re.sub(r"[^A-Za-z0-9_]", "_", name)
    if not s or s[0].isdigit():
        s = "_" + s
    if s in KEYWORDS or s.startswith("__"):
        s = s + "_"
    return s


def file_ident(name):
    return ident(name.replace("::", "__"))


def load(path):
    with open(path, encoding="utf-8") as f:
        j = json.load(f)
    for k in ("file", "prefix"):
        if not j.get(k):
            raise SchemaError(f"{path}: no {k}")
    j["_path"] = path
    return j


def field_type(f, where):
    t = (f.get("type") or "").upper()
    dim = int(f.get("dim") or 0)
    n = dim if dim > 1 else 1
    size = int(f.get("size") or 0)
    if t in FIXED:
        el = FIXED[t]
        if size and size != el * n:
            raise SchemaError(f"{where}: {t} takes {el * n} bytes, the field has {size}")
        size = el * n
        if t in ("DATE", "TIME"):
            ctype = "tv::data::PDate" if t == "DATE" else "tv::data::PTime"
            return (f"std::array<{ctype}, {n}>" if n > 1 else ctype), size
        ctype = CTYPE[t]
        return (f"std::array<tv::data::Unaligned<{ctype}>, {n}>" if n > 1 else ctype), size
    if t == "DECIMAL":
        digits = int(f.get("digits") or 0)
        places = int(f.get("places") or 0)
        if not digits and size:
            digits = size // n * 2 - 1
        if not 1 <= digits <= 31 or places > digits:
            raise SchemaError(f"{where}: DECIMAL({digits},{places})")
        el = digits // 2 + 1
        if size and size != el * n:
            raise SchemaError(f"{where}: DECIMAL({digits}) takes {el * n} bytes, the field has {size}")
        ctype = f"tv::data::PDecimal<{digits}, {places}>"
        return (f"std::array<{ctype}, {n}>" if n > 1 else ctype), el * n
    if t in ("STRING", "CSTRING", "RAW"):
        if size <= 0 or size % n:
            raise SchemaError(f"{where}: size {size}")
        el = size // n
        ctype = {"STRING": f"tv::FString<{el}>", "CSTRING": f"tv::CString<{el}>",
                 "RAW": f"std::array<std::byte, {el}>"}[t]
        return (f"std::array<{ctype}, {n}>" if n > 1 else ctype), size
    raise SchemaError(f"{where}: unknown type {t!r}")


def layout(schema, fields):
    """Members in offset order: the fields that own their bytes, and padding
    for bytes no field owns. Overlays (a field over bytes an earlier one
    owns) stay out of the struct; the field tables still reach them."""
    size = int(schema.get("size") or 0)
    if size <= 0:
        raise SchemaError(f"{schema['file']}: record size {size}")
    items = []
    for i, f in enumerate(fields):
        where = f"{schema['file']}: field {f.get('name') or '(none)'} at {f.get('offset')}"
        ctype, fsize = field_type(f, where)
        off = int(f.get("offset") or 0)
        if off < 0 or off + fsize > size:
            raise SchemaError(f"{where}: bytes {off}..{off + fsize} lie beyond the record size {size}")
        items.append((off, -fsize, i, f, ctype, fsize))
    items.sort(key=lambda x: (x[0], x[1], x[2]))
    covered = bytearray(size)
    owned = []
    for off, _, i, f, ctype, fsize in items:
        if any(covered[off:off + fsize]):
            continue
        covered[off:off + fsize] = b"\x01" * fsize
        owned.append((off, f, ctype, fsize))
    members = []
    used = set()
    pos = 0

    def unique(name):
        n, k = name, 2
        while n.upper() in used:
            n, k = f"{name}_{k}", k + 1
        used.add(n.upper())
        return n

    for off, f, ctype, fsize in owned:
        if off > pos:
            members.append((pos, f"std::array<std::byte, {off - pos}>", unique(f"_gap_{pos}"), None))
        name = f.get("name")
        members.append((off, ctype, unique(ident(name) if name else f"_raw_{off}"), f))
        pos = off + fsize
    if pos < size:
        members.append((pos, f"std::array<std::byte, {size - pos}>", unique(f"_gap_{pos}"), None))
    return members


def check_names(schema, fields, groups):
    """Field and group names are unique regardless of case; groups lie inside
    the record and add no bytes; fields past the fixed layout ("bound") start
    at or after it."""
    seen = set()
    for f in list(fields) + list(groups):
        name = f.get("name")
        if not name:
            continue
        if name.upper() in seen:
            raise SchemaError(f"{schema['file']}: two fields are named {name}")
        seen.add(name.upper())
    size = int(schema.get("size") or 0)
    for g in groups:
        off, gsize = int(g.get("offset") or 0), int(g.get("size") or 0)
        if not g.get("name") or off < 0 or gsize < 0 or off + gsize > size:
            raise SchemaError(f"{schema['file']}: group {g.get('name')} at {off}, {gsize} bytes, "
                              f"lies outside the record of {size} bytes")
    bound = schema.get("bound")
    if bound is not None:
        bound = int(bound)
        if not 0 < bound <= size:
            raise SchemaError(f"{schema['file']}: bound {bound} outside 1..{size}")
        for f in fields:
            off = int(f.get("offset") or 0)
            _, fsize = field_type(f, f"{schema['file']}: field {f.get('name')}")
            if off < bound < off + fsize:
                raise SchemaError(f"{schema['file']}: field {f.get('name')} straddles the fixed layout's end {bound}")
            if f.get("given") and off + fsize > bound:
                raise SchemaError(f"{schema['file']}: given field {f.get('name')} lies past the fixed layout's end {bound}")


def check_keys(schema, fields):
    names = {(f.get("name") or "").upper() for f in fields if f.get("name")}
    keys = schema.get("keys") or []
    if not any(k.get("unique") for k in keys):
        raise SchemaError(f"{schema['file']}: no unique key")
    for k in keys:
        for c in k.get("components") or []:
            label = (c.get("field") or "").split(":")[-1].upper()
            if label not in names:
                raise SchemaError(f"{schema['file']}: key {k.get('name')}: no field {c.get('field')}")


TYPE_ENUM = {"BYTE": "Byte", "SHORT": "Short", "USHORT": "UShort", "LONG": "Long", "ULONG": "ULong", "SREAL": "SReal",
             "REAL": "Real", "DECIMAL": "Decimal", "DATE": "Date", "TIME": "Time", "STRING": "String",
             "CSTRING": "CString", "RAW": "Raw"}


class Pool:
    """Zero-terminated texts, each kept once; offset 0 is the empty text."""

    def __init__(self):
        self.at = {"": 0}
        self.texts = [b""]
        self.end = 1

    def add(self, text, where):
        if text is None:
            text = ""
        if not isinstance(text, str):
            raise SchemaError(f"{where}: {text!r} is not a text")
        if text not in self.at:
            # The records hold their texts in the Windows-1252 code page.
            try:
                data = text.encode("cp1252")
            except UnicodeEncodeError as e:
                raise SchemaError(f"{where}: {text!r} has a character outside Windows-1252") from e
            if b"\0" in data:
                raise SchemaError(f"{where}: a text holds a zero byte")
            self.at[text] = self.end
            self.texts.append(data)
            self.end += len(data) + 1
        return self.at[text]

    def literal_lines(self):
        # One literal a text: an escape never runs into the next text's bytes.
        for data in self.texts:
            out = []
            for b in data:
                c = chr(b)
                if c in '"\\':
                    out.append("\\" + c)
                elif 32 <= b < 127 and c != "?":
                    out.append(c)
                else:
                    out.append(f"\\{b:03o}")
            yield '"' + "".join(out) + '\\0"'


def number(o, k, low, high, where):
    v = o.get(k)
    if v is None:
        return 0
    if isinstance(v, bool) or not isinstance(v, int) or not low <= v <= high:
        raise SchemaError(f"{where}: {k} {v!r} out of range")
    return v


def flag(o, k, where, default=False):
    v = o.get(k)
    if v is None:
        return default
    if not isinstance(v, bool):
        raise SchemaError(f"{where}: {k} {v!r} is not true or false")
    return v


def schema_tables(idx, s, pool):
    """The C++ tables of one schema: fields with the groups among them, as the
    run time's schema loader orders them, keys with their components resolved
    to field indexes."""
    where = s["file"]
    merged = [dict(f, _group=False) for f in (s.get("fields") or [])]
    for g in s.get("groups") or []:
        at = next((i for i, f in enumerate(merged)
                   if not f["_group"] and int(f.get("offset") or 0) >= int(g.get("offset") or 0)), len(merged))
        merged.insert(at, dict(g, _group=True))
    names = {}
    rows = []
    for i, f in enumerate(merged):
        w = f"{where}: {'group' if f['_group'] else 'field'} {f.get('name')}"
        name = f.get("name") or ""
        if name:
            names.setdefault(name.upper(), i)
        if f["_group"]:
            t, digits, places, dim, choices, sql_name = "Raw", 0, 0, 0, 0, 0
        else:
            t = TYPE_ENUM.get((f.get("type") or "").upper())
            if t is None:
                raise SchemaError(f"{w}: unknown type {f.get('type')!r}")
            digits = number(f, "digits", 0, 31, w)
            places = number(f, "places", 0, 31, w)
            dim = number(f, "dim", 0, 65535, w)
            choices = pool.add(f.get("choices"), w)
            sql_name = pool.add(f.get("sql_name"), w)
        flags = []
        if not f["_group"] and flag(f, "secret", w):
            flags.append("tv::data::FieldSpec::kSecret")
        if f["_group"]:
            flags.append("tv::data::FieldSpec::kGroup")
        if flag(f, "offered", w, default=not f["_group"]):
            flags.append("tv::data::FieldSpec::kOffered")
        rows.append(f"{{{pool.add(name, w)}, {pool.add(f.get('picture'), w)}, {pool.add(f.get('prompt'), w)}, "
                    f"{choices}, {sql_name}, {number(f, 'offset', 0, 0xFFFFFFF, w)}, "
                    f"{number(f, 'size', 0, 0xFFFFFFF, w)}, {dim}, tv::data::FieldType::{t}, {digits}, {places}, "
                    f"{' | '.join(flags) or '0'}}}")
    keys, comps = [], []
    for k in s.get("keys") or []:
        w = f"{where}: key {k.get('name')}"
        first = len(comps)
        for c in k.get("components") or []:
            label = (c.get("field") or "").split(":")[-1].upper()
            if label not in names:
                raise SchemaError(f"{w}: no field {c.get('field')}")
            cf = [n for n, on in (("kDescending", flag(c, "descending", w)), ("kNocase", flag(c, "nocase", w))) if on]
            comps.append(f"{{{names[label]}, {' | '.join('tv::data::KeyComponentSpec::' + n for n in cf) or '0'}}}")
        kf = [n for n, m in (("kUnique", "unique"), ("kPrimary", "primary"), ("kAutonumber", "autonumber"),
                             ("kInferred", "inferred")) if flag(k, m, w)]
        keys.append(f"{{{pool.add(k.get('name'), w)}, {first}, {len(comps) - first}, "
                    f"{' | '.join('tv::data::KeySpec::' + n for n in kf) or '0'}}}")
    out = []
    spans = []
    for kind, name, items in (("FieldSpec", "kFields", rows), ("KeySpec", "kKeys", keys),
                              ("KeyComponentSpec", "kComponents", comps)):
        if items:
            out.append(f"constexpr tv::data::{kind} {name}{idx}[] = {{")
            out += [f"    {r}," for r in items]
            out.append("};")
            spans.append(f"{name}{idx}")
        else:
            spans.append("{}")
    entry = (f"    {{kPool, {pool.add(s['file'], where)}, {pool.add(s['prefix'], where)}, "
             f"{pool.add(s.get('alias_of'), where)}, {number(s, 'size', 0, 0x1000000, where)}, "
             f"{number(s, 'bound', 0, 0x1000000, where)}, {'true' if s.get('layout') == 'given' else 'false'}, "
             f"{', '.join(spans)}}},")
    return out, entry


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--include", required=True, help="include path of the output folder")
    ap.add_argument("--namespace", default="tv::dictionary")
    ap.add_argument("--shared", default="", help="files whose buffer is one for the whole process, comma-separated")
    ap.add_argument("schemas", nargs="+")
    a = ap.parse_args()

    schemas = [load(p) for p in sorted(a.schemas)]
    shared = {x.strip().upper() for x in a.shared.split(",") if x.strip()}
    by_file = {s["file"].upper(): s for s in schemas}
    # Aliases take the fields and keys of the file they alias.
    for s in schemas:
        if s.get("alias_of"):
            base = by_file.get(s["alias_of"].upper())
            if base is None:
                raise SchemaError(f"{s['file']}: alias of unknown file {s['alias_of']}")
            if base.get("alias_of"):
                raise SchemaError(f"{s['file']}: alias of an alias")
            s["_fields"] = base.get("fields") or []
            s["_keys"] = base.get("keys") or []
            s["_groups"] = base.get("groups") or []
            s["size"] = base["size"]
            if base.get("bound") is not None:
                s["bound"] = base["bound"]
        else:
            s["_fields"] = s.get("fields") or []
            s["_keys"] = s.get("keys") or []
            s["_groups"] = s.get("groups") or []
    prefixes = {}
    for s in schemas:
        p = s["prefix"].upper()
        if p in prefixes:
            raise SchemaError(f"{s['file']} and {prefixes[p]} share the prefix {s['prefix']}")
        prefixes[p] = s["file"]

    os.makedirs(a.out, exist_ok=True)
    ns = a.namespace
    headers = []
    entries = []
    for idx, s in enumerate(schemas):
        fields = s["_fields"]
        check_keys({"file": s["file"], "keys": s["_keys"]}, fields)
        check_names(s if not s.get("alias_of") else by_file[s["alias_of"].upper()], fields, s["_groups"])
        members = layout(s, fields)
        fid = file_ident(s["file"])
        rec = f"{fid}_Record"
        buf = ident(s["prefix"])
        parts = [ident(p) for p in s["file"].split("::")]
        h = [f"// Generated from {os.path.basename(s['_path'])}. Do not edit.", "#pragma once",
             "#include <array>", "#include <cstddef>", "#include <cstdint>", "",
             '#include "platform/data/record_types.h"', '#include "platform/classlib/file_manager.h"',
             '#include "platform/classlib/relation_manager.h"', "", f"namespace {ns} {{", "",
             f"// {s['file']} ({s['prefix']}:), {s['size']} bytes, layout {s.get('layout') or 'ours'}"
             + (f"; alias of {s['alias_of']}" if s.get("alias_of") else ""),
             ]
        if s.get("alias_of"):
            # Same layout as the aliased file: one type, so that buffers assign.
            base_rec = f"{file_ident(s['alias_of'])}_Record"
            h.insert(h.index('#include "platform/data/record_types.h"'),
                     f'#include "{a.include}/{file_ident(s["alias_of"])}.h"')
            h.append(f"using {rec} = {base_rec};")
        else:
            h += ["#pragma pack(push, 1)", f"struct {rec} {{"]
            for off, ctype, name, f in members:
                note = f"  // +{off}"
                if f is not None and f.get("name"):
                    note += f" {s['prefix']}:{f['name']}"
                    if f.get("secret"):
                        note += " (secret)"
                    elif f.get("offered") is False:
                        note += " (not offered)"
                    if int(s.get("bound") or s["size"]) <= off:
                        note += " (extension)"
                h.append(f"  {ctype} {name};{note}")
            h += ["};", "#pragma pack(pop)", f"static_assert(sizeof({rec}) == {s['size']});"]
            for off, ctype, name, f in members:
                h.append(f"static_assert(offsetof({rec}, {name}) == {off});")
        # The fixed layout ends where the first extension member begins; a
        # block of the file format is the buffer's first Bound bytes.
        bound = int(s.get("bound") or s["size"])
        if not s.get("alias_of"):
            if bound < s["size"]:
                first = next((name for off, ctype, name, f in members if off == bound), None)
                if first is None:
                    raise SchemaError(f"{s['file']}: no member begins at the fixed layout's end {bound}")
                h.append(f'static_assert(offsetof({rec}, {first}) == {bound}, "the fixed layout ends here");')
        h.append(f"inline constexpr std::size_t {fid}_Bound = {bound};")
        tls = "" if s["file"].upper() in shared else "thread_local "
        s["_tls"] = tls
        h += [""]
        for k_index, k in enumerate(s["_keys"]):
            h.append(f'inline constexpr tv::classlib::KeyRef {ident(s["prefix"] + "_" + k["name"])}'
                     f'{{"{s["file"]}", {k_index}}};')
        if tls:
            h += ["", "// The calling thread's record buffer and managers.", f"extern thread_local {rec} {buf};"]
        else:
            h += ["", "// One record buffer for the whole process; managers per thread.", f"extern {rec} {buf};"]
        open_ns = " ".join(f"namespace {p} {{" for p in parts[:-1])
        close_ns = " ".join("}" for _ in parts[:-1])
        for mgr, cls in (("Access", "tv::classlib::FileManager"), ("Relate", "tv::classlib::RelationManager")):
            h.append(f"namespace {mgr} {{ {open_ns} extern thread_local {cls} {parts[-1]}; {close_ns} }}")
        h += ["", f"}}  // namespace {ns}", ""]
        hname = f"{fid}.h"
        write_if_changed(os.path.join(a.out, hname), "\n".join(h))
        headers.append(hname)
        entries.append((idx, s, rec, buf, parts))

    write_if_changed(os.path.join(a.out, "records.h"), "\n".join(
        ["// Generated. Do not edit.", "#pragma once"] + [f'#include "{a.include}/{h}"' for h in headers]) + "\n")

    # The schemas' tables: a translation unit of their own, plain constant data.
    pool = Pool()
    tables, specs = [], []
    for idx, s, rec, buf, parts in entries:
        out, entry = schema_tables(idx, {k: v for k, v in s.items() if not k.startswith("_")}, pool)
        tables += out
        specs.append(entry)
    t = ["// Generated. Do not edit.", '#include "platform/data/schema.h"', "", f"namespace {ns}::detail {{",
         "namespace {", "", "constexpr char kPool[] ="]
    t += [f"    {line}" for line in pool.literal_lines()]
    t[-1] += ";"
    t += [""] + tables + ["", "}  // namespace", "",
                          f"extern const tv::data::SchemaSpec kSchemaSpecs[{len(entries)}];",
                          f"constexpr tv::data::SchemaSpec kSchemaSpecs[{len(entries)}] = {{"]
    t += specs + ["};", "", f"}}  // namespace {ns}::detail", ""]
    write_if_changed(os.path.join(a.out, "schemas.cpp"), "\n".join(t))

    c = ["// Generated. Do not edit.", f'#include "{a.include}/records.h"', '#include "modules/dictionary/registry.h"',
         "", f"namespace {ns} {{", "", "namespace detail {",
         f"extern const tv::data::SchemaSpec kSchemaSpecs[{len(entries)}];", "}  // namespace detail", ""]
    for idx, s, rec, buf, parts in entries:
        open_ns = " ".join(f"namespace {p} {{" for p in parts[:-1])
        close_ns = " ".join("}" for _ in parts[:-1])
        full = "::".join(parts)
        c.append(f"{s['_tls']}{rec} {buf};")
        c.append(f"namespace Access {{ {open_ns} thread_local tv::classlib::FileManager {parts[-1]}"
                 f"{{detail::MakeFile({idx}, tv::data::BytesOf({buf}))}}; {close_ns} }}")
        c.append(f"namespace Relate {{ {open_ns} thread_local tv::classlib::RelationManager {parts[-1]}"
                 f"{{Access::{full}}}; {close_ns} }}")
    c += ["", "namespace {", ""]
    for idx, s, rec, buf, parts in entries:
        full = "::".join(parts)
        c.append(f"std::span<std::byte> Buffer{idx}() {{ return tv::data::BytesOf({buf}); }}")
        c.append(f"tv::classlib::FileManager& Access{idx}() {{ return Access::{full}; }}")
        c.append(f"tv::classlib::RelationManager& Relate{idx}() {{ return Relate::{full}; }}")
    c += ["", "constexpr FileInfo kFiles[] = {"]
    for idx, s, rec, buf, parts in entries:
        alias = s.get("alias_of") or ""
        c.append(f'    {{"{s["file"]}", "{s["prefix"]}", "{alias}", &detail::kSchemaSpecs[{idx}], {s["size"]}, '
                 f"&Buffer{idx}, &Access{idx}, &Relate{idx}}},")
    c += ["};", "", "}  // namespace", "",
          "std::span<const FileInfo> Files() { return kFiles; }", "", f"}}  // namespace {ns}", ""]
    write_if_changed(os.path.join(a.out, "files.cpp"), "\n".join(c))
    return 0


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (SchemaError, json.JSONDecodeError, OSError) as e:
        print(f"gen_records: {e}", file=sys.stderr)
        sys.exit(1)
