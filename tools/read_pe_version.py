#!/usr/bin/env python3
"""Prints the version resource of a Windows PE file (DLL or EXE), one field a line:

    Machine: x64 | x86
    FixedFileVersion: 1.0.0.0
    FixedProductVersion: 1.0.0.0
    FileDescription: ...            (every string of every StringFileInfo table)

Exit status 1 when the file is not a PE file or carries no version resource.
Usage: read_pe_version.py FILE
"""
import struct
import sys

RT_VERSION = 16
MACHINES = {0x8664: "x64", 0x14C: "x86"}


class NotPe(Exception):
    pass


def u16(data, offset):
    return struct.unpack_from("<H", data, offset)[0]


def u32(data, offset):
    return struct.unpack_from("<I", data, offset)[0]


def sections_and_resources(data):
    if data[:2] != b"MZ":
        raise NotPe("no MZ header")
    pe = u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise NotPe("no PE signature")
    machine = u16(data, pe + 4)
    count = u16(data, pe + 6)
    optional_size = u16(data, pe + 20)
    optional = pe + 24
    magic = u16(data, optional)
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
    if directories < optional:
        raise NotPe("unknown optional header 0x%X" % magic)
    resource_rva = u32(data, directories + 2 * 8)
    sections = []
    table = optional + optional_size
    for i in range(count):
        entry = table + 40 * i
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, entry + 8)
        sections.append((virtual_address, max(virtual_size, raw_size), raw_pointer))
    return MACHINES.get(machine, hex(machine)), sections, resource_rva


def file_offset(sections, rva):
    for address, size, pointer in sections:
        if address <= rva < address + size:
            return pointer + rva - address
    raise NotPe("address 0x%X lies in no section" % rva)


def first_entry(data, base, directory, want_id=None):
    """The first entry of a resource directory (or the one with want_id): (is_directory, offset)."""
    named, numbered = u16(data, directory + 12), u16(data, directory + 14)
    for i in range(named + numbered):
        name, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
        if want_id is not None and (name & 0x80000000 or name != want_id):
            continue
        return bool(target & 0x80000000), base + (target & 0x7FFFFFFF)
    return None


def version_block(data, sections, resource_rva):
    base = file_offset(sections, resource_rva)
    entry = first_entry(data, base, base, RT_VERSION)
    # Type, then name, then language: the first of each.
    for _ in range(2):
        if entry is None or not entry[0]:
            return None
        entry = first_entry(data, base, entry[1])
    if entry is None or entry[0]:
        return None
    rva, size = struct.unpack_from("<II", data, entry[1])
    start = file_offset(sections, rva)
    return data[start:start + size]


def align4(offset):
    return (offset + 3) & ~3


def read_node(block, offset):
    """One VS_VERSIONINFO-style node: (key, value bytes, is_text, children, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", block, offset)
    end = offset + length
    key_end = offset + 6
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[offset + 6:key_end].decode("utf-16-le")
    value_start = align4(key_end + 2)
    value_bytes = value_length * 2 if value_type == 1 else value_length
    value = block[value_start:value_start + value_bytes]
    children = []
    child = align4(value_start + value_bytes)
    while child < end:
        node = read_node(block, child)
        children.append(node)
        child = align4(node[4])
    return key, value, value_type == 1, children, end


def version_lines(path):
    data = open(path, "rb").read()
    machine, sections, resource_rva = sections_and_resources(data)
    lines = ["Machine: " + machine]
    block = version_block(data, sections, resource_rva) if resource_rva else None
    if not block:
        raise NotPe("no version resource")
    key, fixed, _, children, _ = read_node(block, 0)
    if key != "VS_VERSION_INFO" or len(fixed) < 52 or u32(fixed, 0) != 0xFEEF04BD:
        raise NotPe("malformed version resource")
    for name, at in (("FixedFileVersion", 8), ("FixedProductVersion", 16)):
        ms, ls = u32(fixed, at), u32(fixed, at + 4)
        lines.append("%s: %d.%d.%d.%d" % (name, ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
    for child_key, _, _, tables, _ in children:
        if child_key != "StringFileInfo":
            continue
        for _, _, _, strings, _ in tables:
            for name, value, _, _, _ in strings:
                lines.append("%s: %s" % (name, value.decode("utf-16-le").rstrip("\0")))
    return lines


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        print("\n".join(version_lines(sys.argv[1])))
    except (NotPe, struct.error, OSError) as error:
        print("read_pe_version: %s: %s" % (sys.argv[1], error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
