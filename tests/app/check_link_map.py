#!/usr/bin/env python3
"""Fails when the linker's map of the program shows any part of the C++
exception run-time: the throwing helpers of the standard library, the
exception allocation and throw entry points, the personality routines, the
unwinder, or the library members that carry them. The program is built
without exceptions; one of these linked in means some code path can throw
after all (and brings well over 100 KB along).

usage: check_link_map.py PROGRAM.map
"""
import re
import sys

FORBIDDEN = re.compile(
    r"__cxa_(?:allocate_exception|throw|rethrow|begin_catch|end_catch|call_unexpected)"
    r"|__gxx_personality|_Unwind_|__throw_"
    r"|libgcc_eh\.a\(|\(eh_\w+\.o\)|\(functexcept\.o\)|\(functional\.o\)"
)
DISCARDED = "Discarded input sections"
MEMORY = "Memory Configuration"
LINKED = "Linker script and memory map"


def linked_part(text):
    """The map without the sections the linker threw away."""
    start = text.find(DISCARDED)
    end = text.find(MEMORY)
    if start != -1 and end > start:
        text = text[:start] + text[end:]
    return text


def main():
    path = sys.argv[1]
    with open(path, encoding="utf-8", errors="replace") as map_file:
        text = map_file.read()
    if LINKED not in text:
        print(f"FAIL: {path} is not a complete linker map")
        return 1
    found = []
    for line in linked_part(text).splitlines():
        # The library search list names every archive, linked from or not.
        if line.startswith("LOAD "):
            continue
        if FORBIDDEN.search(line):
            found.append(line.strip())
    if found:
        print(f"FAIL: {path}: the exception run-time is linked in:")
        for line in dict.fromkeys(found).keys():
            print(f"  {line}")
        return 1
    print(f"{path}: no exception run-time linked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
