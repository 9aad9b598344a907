#!/usr/bin/env python3
"""Reads the ELF headers of every program and shared library the build makes or copies and
checks they keep the hardening the build asks for: bound at once with the GOT inside the
read-only-after-relocation range, no executable stack, programs position-independent, and
for what is built from our sources the stack protector's and the fortified C library's calls.
The programs and modules in bin/ (and the fuzzers in fuzz/) are read further: fortified calls
wherever the C library has them, each global function beginning with the mark an indirect
branch must land on (IBT), and no code moving the stack pointer by more than a page at once,
past the guard page the stack-clash protection probes. (Debian 12's C runtime start files carry no CET note, so no
linked file says IBT itself.) Where the build keeps debug information, the options GCC recorded
for each compile unit of ours (DW_AT_producer) must include the stack protector, the stack-clash
probes and the control-flow marks: this holds for every file, not only for those whose code
happens to show the difference (a frame larger than a page, say).

    elf_hardening_test.py BUILD_DIR [--unfortified] [--sanitized] [--copied FILE]... [--foreign FILE]...
        [--unhardened FILE]...

--unfortified: the build leaves the fortified calls out (an unoptimised build).
--sanitized: a build with ASan and UBSan linked into each program (the fuzz build): no
  fortified calls, and the control-flow marks and stack-clash probes are not read: the
  sanitizer and fuzzer runtimes linked into each program carry neither, and clang's UBSan
  function-type check puts its prologue ahead of each function's endbr64.
--copied: a library copied into the build from elsewhere, which must be there: its GOT and stack only.
--foreign: a library built to stand for one from elsewhere: likewise, when it is built.
--unhardened: a file linked lazily on purpose, left out.
"""
import argparse
import os
import re
import subprocess
import sys
import unittest

PAGE = 0x1000
ENDBR64 = b"\xf3\x0f\x1e\xfa"
# The program entry comes from the C library's start file, built without the marks.
UNMARKED_FUNCTIONS = {"_start"}
# The compiler's own block copies and fills, which no fortification checks.
UNCHECKED_BUILTINS = {"memcpy", "memmove", "memset"}
# Fortified, these are always called through their checked twins (which refuse a %n from
# writable memory); the others only where the size of what they write into is known.
ALWAYS_CHECKED = {"printf", "fprintf", "vprintf", "vfprintf", "dprintf", "vdprintf", "asprintf", "vasprintf",
                  "syslog", "vsyslog", "wprintf", "fwprintf", "vwprintf", "vfwprintf", "obstack_printf",
                  "obstack_vprintf"}
# The options that end each family in a compile unit's recorded options (GCC keeps them in
# order, so a later -fno-stack-protector would undo an earlier one).
HARDENING_OPTIONS = [(re.compile(r"^-f(no-)?stack-protector(-\w+)?$"), {"-fstack-protector-strong", "-fstack-protector-all"}),
                     (re.compile(r"^-f(no-)?stack-clash-protection$"), {"-fstack-clash-protection"}),
                     (re.compile(r"^-f(no-)?cf-protection(=\w+)?$"), {"-fcf-protection", "-fcf-protection=full"})]
GCC_PRODUCER = re.compile(r"^\s*\[\s*[0-9a-f]+\]\s+(GNU (?:C|C\+\+)\S* \d.*)$", re.M)
STACK_ALLOCATION = re.compile(r"\bsub\s+\$0x([0-9a-f]+),%rsp$", re.M)
SKIPPED_FOLDERS = {"CMakeFiles", "node_modules", "pixi-peer", "Testing"}
PROGRAM_FOLDERS = {"bin", "fuzz"}
ET_EXEC, ET_DYN = 2, 3

arguments = argparse.ArgumentParser()
arguments.add_argument("build")
arguments.add_argument("--unfortified", action="store_true")
arguments.add_argument("--sanitized", action="store_true")
arguments.add_argument("--copied", action="append", default=[])
arguments.add_argument("--foreign", action="append", default=[])
arguments.add_argument("--unhardened", action="append", default=[])
OPTIONS = arguments.parse_args(sys.argv[1:])


def output(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def linked_files(build):
    """Programs and shared libraries under the build folder (object files are left out)."""
    for folder, subfolders, files in os.walk(build):
        subfolders[:] = [name for name in subfolders if name not in SKIPPED_FOLDERS]
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                head = f.read(18)
            if len(head) == 18 and head[:4] == b"\x7fELF" and head[16] in (ET_EXEC, ET_DYN):
                yield os.path.realpath(path)


def largest_stack_allocation(path):
    """The largest constant a file's code subtracts from the stack pointer in one instruction."""
    code = output("objdump", "-d", "--no-show-raw-insn", path)
    sizes = [int(value, 16) for value in STACK_ALLOCATION.findall(code)]
    return max([size for size in sizes if size < 1 << 31], default=0)


def unhardened_compile_units(path):
    """The options GCC recorded for compile units of a file that lack one of the hardening ones."""
    strings = output("readelf", "-W", "-p", ".debug_str", path)
    lacking = []
    for producer in GCC_PRODUCER.findall(strings):
        options = producer.split()
        for family, wanted in HARDENING_OPTIONS:
            last = [option for option in options if family.match(option)][-1:]
            if not last or last[0] not in wanted:
                lacking.append(producer)
                break
    return lacking


def unmarked_functions(headers):
    """Global functions in the file's code that do not begin with endbr64."""
    text = output("readelf", "-W", "--syms", headers.path)
    code = [section for name, section in headers.sections.items() if name.startswith(".text")]
    with open(headers.path, "rb") as f:
        image = f.read()
    unmarked = []
    for fields in (line.split() for line in text.splitlines()):
        if len(fields) < 8 or fields[3] != "FUNC" or fields[4] not in ("GLOBAL", "WEAK") or fields[2] == "0":
            continue
        value = int(fields[1], 16)
        for address, size, offset in code:
            if address <= value < address + size and fields[7] not in UNMARKED_FUNCTIONS:
                place = offset + value - address
                if image[place:place + 4] != ENDBR64:
                    unmarked.append(fields[7])
    return unmarked


class Headers:
    """What readelf says of one file's ELF header, segments, sections and dynamic part."""

    def __init__(self, path):
        self.path = path
        text = output("readelf", "-W", "-h", "-l", "-S", "-d", "--dyn-syms", path)
        self.type = re.search(r"^\s*Type:\s+(\S+)", text, re.M).group(1)
        self.segments = {}
        for kind, vaddr, memsz, flags in re.findall(
                r"^\s+(GNU_STACK|GNU_RELRO)\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)"
                r"\s+([RWE ]+?)\s+0x", text, re.M):
            self.segments[kind] = (int(vaddr, 16), int(memsz, 16), flags)
        self.sections = {name: (int(address, 16), int(size, 16), int(offset, 16)) for name, address, offset, size in
                         re.findall(r"^\s+\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+([0-9a-f]+)\s+([0-9a-f]+)", text,
                                    re.M)}
        self.flags = " ".join(re.findall(r"\((?:FLAGS|FLAGS_1)\)\s+(.*)$", text, re.M))
        self.undefined = {fields[7].split("@")[0] for fields in (line.split() for line in text.splitlines())
                          if len(fields) >= 8 and fields[6] == "UND"}


def fortifiable_functions():
    """The C library's functions that have a checked twin (memcpy: __memcpy_chk)."""
    libc = output("gcc", "-print-file-name=libc.so.6").strip()
    text = output("readelf", "-W", "--dyn-syms", libc)
    return set(re.findall(r"\s__(\w+)_chk(?:@\S*)?$", text, re.M)) - UNCHECKED_BUILTINS


class HardeningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        unhardened = {os.path.realpath(path) for path in OPTIONS.unhardened}
        cls.foreign = {os.path.realpath(path) for path in OPTIONS.copied + OPTIONS.foreign}
        cls.files = [Headers(path) for path in sorted(set(linked_files(OPTIONS.build))) if path not in unhardened]
        cls.ours = [headers for headers in cls.files if headers.path not in cls.foreign]
        cls.programs = [headers for headers in cls.ours
                        if os.path.relpath(headers.path, OPTIONS.build).split(os.sep)[0] in PROGRAM_FOLDERS]

    def assertEvery(self, files, passes, lacking):
        failing = [os.path.relpath(headers.path, OPTIONS.build) for headers in files if not passes(headers)]
        if failing:
            self.fail("%s: %s" % (lacking, " ".join(failing)))

    def test_the_build_makes_programs_libraries_and_copies(self):
        self.assertTrue(self.programs, "no programs in bin/ or fuzz/ under " + OPTIONS.build)
        for path in OPTIONS.copied:
            self.assertIn(os.path.realpath(path), [headers.path for headers in self.files])

    def test_everything_is_bound_at_once(self):
        self.assertEvery(self.files, lambda h: "BIND_NOW" in h.flags or re.search(r"\bNOW\b", h.flags),
                         "bound lazily")

    def test_the_got_is_read_only_after_relocation(self):
        def got_inside_relro(headers):
            if "GNU_RELRO" not in headers.segments:
                return False
            start, size, _ = headers.segments["GNU_RELRO"]
            return all(start <= address and address + length <= start + size
                       for name, (address, length, _) in headers.sections.items() if name in (".got", ".got.plt"))
        self.assertEvery(self.files, got_inside_relro, "GOT writable after relocation")

    def test_no_stack_is_executable(self):
        self.assertEvery(self.files, lambda h: "GNU_STACK" in h.segments and "E" not in h.segments["GNU_STACK"][2],
                         "executable stack")

    def test_programs_are_position_independent(self):
        self.assertEvery(self.files, lambda h: h.type == "DYN", "not position-independent")

    def test_our_code_has_the_stack_protector(self):
        self.assertEvery(self.ours, lambda h: "__stack_chk_fail" in h.undefined, "no stack protector")

    def test_our_code_calls_the_fortified_functions(self):
        if OPTIONS.unfortified or OPTIONS.sanitized:
            self.skipTest("this build is not fortified")
        self.assertEvery(self.ours, lambda h: not h.undefined & ALWAYS_CHECKED, "unchecked printf calls")
        fortifiable = fortifiable_functions()
        # A program that calls none of the functions with a checked twin has nothing to fortify.
        self.assertEvery(self.programs, lambda h: not h.undefined & fortifiable or any(
            name.startswith("__") and name.endswith("_chk") for name in h.undefined), "no fortified calls")

    def test_our_code_is_compiled_with_the_hardening_options(self):
        # Only GCC records its options (clang, of the fuzz build, does not); a build without
        # debug information records none.
        self.assertEvery(self.ours, lambda h: not unhardened_compile_units(h.path),
                         "compile units without the stack protector, stack-clash probes or control-flow marks")

    def test_our_programs_mark_where_indirect_branches_land(self):
        if OPTIONS.sanitized:
            self.skipTest("UBSan's function prologues come before the marks; its runtime has none")
        self.assertEvery(self.programs, lambda h: not unmarked_functions(h), "functions without endbr64")

    def test_our_programs_probe_each_page_of_a_large_frame(self):
        if OPTIONS.sanitized:
            self.skipTest("the sanitizer runtimes in each program allocate large frames unprobed")
        self.assertEvery(self.programs, lambda h: largest_stack_allocation(h.path) <= PAGE,
                         "a frame allocated past the guard page")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
