#!/usr/bin/env python3
"""Checks the libnode copier on a small library: calls and pointers to the library's own
functions are bound in the copy and still reach the functions once loaded, everything else
keeps its lookup, the copy stays bound at once with its GOT read-only, a library bound lazily
is copied unchanged, and no program of the build defines a function of libnode's that its
copy bound.

    symbolic_functions_copy_test.py COPIER FIXTURE LAZY_FIXTURE BUILD_DIR
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

COPIER, FIXTURE, LAZY_FIXTURE, BUILD = sys.argv[1:5]
# Outside the build, whose every library the hardening check reads.
FOLDER = tempfile.mkdtemp(prefix="kite-copier-")
COPY, LAZY_COPY = os.path.join(FOLDER, "copy.so"), os.path.join(FOLDER, "copy_lazy.so")


def readelf(option, library):
    return subprocess.run(["readelf", "-W", option, library], check=True, capture_output=True, text=True).stdout


def symbolic_relocations(library):
    """(type, symbol) of each relocation that names a symbol, from readelf."""
    found = []
    for line in readelf("-r", library).splitlines():
        fields = line.split()
        if len(fields) >= 5 and fields[2].startswith("R_X86_64_"):
            found.append((fields[2], fields[4].split("@")[0]))
    return found


def binding_and_read_only_range(library):
    """The dynamic section's flags and the read-only-after-relocation segment, as readelf lists them."""
    flags = [line.split(None, 1)[1] for line in readelf("-d", library).splitlines() if "(FLAGS" in line]
    relro = [line.split() for line in readelf("-l", library).splitlines() if "GNU_RELRO" in line]
    return flags, relro


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def defined_functions(program, bindings):
    """Names of the functions a file's dynamic symbol table defines with one of these bindings."""
    names = set()
    for line in readelf("--dyn-syms", program).splitlines():
        fields = line.split()
        if len(fields) >= 8 and fields[3] == "FUNC" and fields[6] != "UND" and fields[4] in bindings:
            names.add(fields[7].split("@")[0])
    return names


class CopierTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for source, copy in ((FIXTURE, COPY), (LAZY_FIXTURE, LAZY_COPY)):
            subprocess.run([sys.executable, COPIER, source, copy], check=True, stdout=subprocess.DEVNULL)
        cls.copied = symbolic_relocations(COPY)

    def test_the_fixture_names_its_own_functions(self):
        original = symbolic_relocations(FIXTURE)
        for reference in [("R_X86_64_64", "kite_fixture_answer"), ("R_X86_64_64", "kite_fixture_default"),
                          ("R_X86_64_GLOB_DAT", "kite_fixture_answer"), ("R_X86_64_JUMP_SLOT", "kite_fixture_default")]:
            self.assertIn(reference, original)

    def test_calls_and_pointers_to_own_functions_are_bound(self):
        for kind, symbol in self.copied:
            self.assertNotIn(symbol, ("kite_fixture_answer", "kite_fixture_default"), kind)

    def test_data_and_other_libraries_functions_keep_their_lookups(self):
        self.assertIn(("R_X86_64_64", "kite_fixture_counter"), self.copied)
        self.assertIn(("R_X86_64_JUMP_SLOT", "strtol"), self.copied)

    def test_the_copy_stays_bound_at_once_with_its_got_read_only(self):
        flags, relro = binding_and_read_only_range(COPY)
        self.assertEqual((flags, relro), binding_and_read_only_range(FIXTURE))
        self.assertIn("BIND_NOW", " ".join(flags))
        self.assertEqual(len(relro), 1)

    def test_a_library_bound_lazily_is_copied_unchanged(self):
        # Its PLT slots are prepared for their first call, which takes no relative relocation.
        with open(LAZY_FIXTURE, "rb") as source, open(LAZY_COPY, "rb") as copy:
            self.assertEqual(source.read(), copy.read())

    def test_the_loaded_copy_points_where_the_symbols_are(self):
        library = ctypes.CDLL(COPY)
        address = lambda name: ctypes.cast(getattr(library, name), ctypes.c_void_p).value
        table = (ctypes.c_void_p * 2).in_dll(library, "kite_fixture_functions")
        self.assertEqual(table[0], address("kite_fixture_answer"))
        self.assertEqual(table[1], address("kite_fixture_default"))
        self.assertEqual(ctypes.c_void_p.in_dll(library, "kite_fixture_inside").value,
                         address("kite_fixture_answer") + 1)
        library.kite_fixture_address.restype = ctypes.c_void_p
        self.assertEqual(library.kite_fixture_address(), address("kite_fixture_answer"))
        self.assertEqual(ctypes.c_void_p.in_dll(library, "kite_fixture_data").value,
                         ctypes.addressof(ctypes.c_int.in_dll(library, "kite_fixture_counter")))
        self.assertEqual(ctypes.CFUNCTYPE(ctypes.c_int)(table[0])(), 42)
        self.assertEqual(library.kite_fixture_twice(), 14)
        library.kite_fixture_parse.restype = ctypes.c_long
        self.assertEqual(library.kite_fixture_parse(b"12"), 12)

    def test_no_program_overrides_a_bound_function(self):
        # A program's strong definition of one of libnode's functions would be meant to replace
        # it; the copy would keep libnode's own, for its calls as for its pointers. Programs
        # share only template and inline instantiations with it, which are the same code either way.
        libnode = os.path.join(BUILD, "lib", "libnode.so.108")
        folders = [os.path.join(BUILD, name) for name in ("bin", "tests", "bench")]
        programs = [path for folder in folders if os.path.isdir(folder)
                    for path in (os.path.join(folder, name) for name in sorted(os.listdir(folder)))
                    if os.path.isfile(path) and os.access(path, os.X_OK) and is_elf(path)]
        if not os.path.exists(libnode) or not programs:
            self.skipTest("no libnode copy or programs in the build")
        bound = defined_functions(libnode, ("GLOBAL", "WEAK"))
        for program in programs:
            self.assertFalse(defined_functions(program, ("GLOBAL",)) & bound, program)


if __name__ == "__main__":
    try:
        unittest.main(argv=sys.argv[:1], verbosity=2)
    finally:
        shutil.rmtree(FOLDER)
