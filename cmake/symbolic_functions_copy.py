#!/usr/bin/env python3
"""Writes a copy of a shared library whose references to its own functions are bound already,
as a -Bsymbolic-functions link would have bound them.

libnode exports everything, so each of its calls, vtable slots and function pointers that names
one of its own functions is a symbol the loader looks up through every library of the program
before main(): some 28,000 PLT slots and 24,000 pointers, the largest single share of the
player's start-up. The copy turns each into a relative relocation to the function's place in
the library. Nothing else changes: the library stays bound at once (BIND_NOW) and its GOT stays
inside the read-only-after-relocation range, so once the loader is done no function pointer of
the script engine is writable. Only functions qualify: a program may hold a copy-relocated
object of the library's (PIE code reads such data directly), which the library must then reach
through the loader; IFUNC, TLS, absolute, undefined and unique symbols keep their lookups too,
as do functions with a visibility other than default (the linker bound those already). A
library this cannot be done for safely is copied unchanged, with a note.

A loader set to profile (LD_PROFILE, or an audit module with PLT hooks) prepares PLT slots for
a first call even in a library bound at once, and refuses the copy's relative ones: such a
session loads Debian's file instead (LD_LIBRARY_PATH naming its folder).

    symbolic_functions_copy.py SOURCE DESTINATION
"""
import os
import shutil
import struct
import sys

PT_LOAD, PT_DYNAMIC = 1, 2
DT_NULL, DT_JMPREL, DT_PLTREL, DT_PLTRELSZ = 0, 23, 20, 2
DT_RELA, DT_FLAGS, DT_FLAGS_1 = 7, 30, 0x6FFFFFFB
DT_SYMTAB, DT_RELASZ, DT_RELAENT = 6, 8, 9
DF_BIND_NOW, DF_1_NOW = 0x8, 0x1
R_X86_64_64, R_X86_64_GLOB_DAT, R_X86_64_JUMP_SLOT, R_X86_64_RELATIVE = 1, 6, 7, 8
STT_FUNC, STB_GLOBAL, STB_WEAK, STV_DEFAULT = 2, 1, 2, 0
SHN_UNDEF, SHN_LORESERVE = 0, 0xFF00
SYMBOL_SIZE, RELA_SIZE = 24, 24
EM_X86_64 = 62
ET_DYN = 3


class Refusal(Exception):
    pass


def segments(image):
    phoff, = struct.unpack_from("<Q", image, 0x20)
    entsize, count = struct.unpack_from("<HH", image, 0x36)
    for index in range(count):
        offset = phoff + index * entsize
        yield struct.unpack_from("<IIQQQQQQ", image, offset)


def file_offset(loads, address):
    for _, _, offset, vaddr, _, filesz, _, _ in loads:
        if vaddr <= address < vaddr + filesz:
            return offset + address - vaddr
    raise Refusal("address %#x is not in the file" % address)


def dynamic_tags(image, dynamic):
    _, _, offset, _, _, filesz, _, _ = dynamic
    tags = {}
    for position in range(offset, offset + filesz, 16):
        tag, value = struct.unpack_from("<qQ", image, position)
        if tag == DT_NULL:
            break
        tags[tag] = value
    return tags


def check_header(image):
    if image[:4] != b"\x7fELF" or image[4] != 2 or image[5] != 1:
        raise Refusal("not a 64-bit little-endian ELF file")
    kind, machine = struct.unpack_from("<HH", image, 0x10)
    if kind != ET_DYN or machine != EM_X86_64:
        raise Refusal("not an x86-64 shared object")


def binds_to_itself(image, symtab, index):
    """Whether a reference to this dynamic symbol can only mean the library's own function."""
    _, info, other, section, _, _ = struct.unpack_from("<IBBHQQ", image, symtab + index * SYMBOL_SIZE)
    return (info & 0xF == STT_FUNC and info >> 4 in (STB_GLOBAL, STB_WEAK) and other & 3 == STV_DEFAULT
            and SHN_UNDEF < section < SHN_LORESERVE)


def bind_own_functions(image, symtab, start, size, kinds):
    """Rewrites the table's relocations of these kinds that name the library's own functions as
    relative ones; returns how many. The loader applies a relative relocation wherever it stands
    in the table, after the counted ones at its head as well."""
    bound = 0
    for position in range(start, start + size, RELA_SIZE):
        place, info, addend = struct.unpack_from("<QQq", image, position)
        kind, index = info & 0xFFFFFFFF, info >> 32
        if kind not in kinds or not binds_to_itself(image, symtab, index):
            continue
        value, = struct.unpack_from("<Q", image, symtab + index * SYMBOL_SIZE + 8)
        # A GOT or PLT slot holds the symbol's address alone; a 64-bit pointer adds the addend.
        target = value + addend if kind == R_X86_64_64 else value
        struct.pack_into("<QQq", image, position, place, R_X86_64_RELATIVE, target)
        bound += 1
    return bound


def make_symbolic(image):
    check_header(image)
    program = list(segments(image))
    loads = [entry for entry in program if entry[0] == PT_LOAD]
    dynamic = next((entry for entry in program if entry[0] == PT_DYNAMIC), None)
    if dynamic is None:
        raise Refusal("no dynamic section")
    tags = dynamic_tags(image, dynamic)
    # Bound lazily, the loader would prepare each PLT slot for its first call and take no
    # other kind of relocation among them; bound at once, it applies them as any others.
    if not tags.get(DT_FLAGS, 0) & DF_BIND_NOW and not tags.get(DT_FLAGS_1, 0) & DF_1_NOW:
        raise Refusal("not bound at once")
    if tags.get(DT_RELAENT, RELA_SIZE) != RELA_SIZE or DT_SYMTAB not in tags:
        raise Refusal("an unusual relocation table")
    if DT_JMPREL in tags and tags.get(DT_PLTREL) != DT_RELA:
        raise Refusal("no RELA PLT relocations")
    symtab = file_offset(loads, tags[DT_SYMTAB])
    bound = 0
    if DT_RELA in tags:
        bound += bind_own_functions(image, symtab, file_offset(loads, tags[DT_RELA]), tags.get(DT_RELASZ, 0),
                                    (R_X86_64_64, R_X86_64_GLOB_DAT))
    if DT_JMPREL in tags:
        bound += bind_own_functions(image, symtab, file_offset(loads, tags[DT_JMPREL]), tags.get(DT_PLTRELSZ, 0),
                                    (R_X86_64_JUMP_SLOT,))
    return bound


def main(source, destination):
    image = bytearray(open(source, "rb").read())
    temporary = destination + ".part"
    try:
        make_symbolic(image)
        with open(temporary, "wb") as out:
            out.write(image)
        shutil.copymode(source, temporary)
    except (Refusal, struct.error, IndexError) as refusal:
        print("symbolic_functions_copy: %s copied unchanged: %s" % (source, refusal))
        shutil.copyfile(source, temporary)
        shutil.copymode(source, temporary)
    os.replace(temporary, destination)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
