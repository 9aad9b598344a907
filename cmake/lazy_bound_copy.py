#!/usr/bin/env python3
"""Writes a copy of a shared library whose function calls are bound on first use and whose
pointers to its own functions are bound already.

Debian links libnode with -z now: the loader looks up every one of its ~30,000 PLT slots
before main(), most of them for functions a game never calls, and that was the largest
single share of the player's start-up. The copy clears the immediate-binding flags and ends
the read-only-after-relocation range where the GOT begins, so the loader can fill the PLT
slots on their first call; everything before the GOT (vtables, .data.rel.ro) stays
read-only. A library this cannot do that for safely is copied unchanged, with a note.

libnode also exports everything, so each vtable slot or function pointer in it that names one
of its own functions was a symbol the loader looked up through every library of the program
(some 24,000 of them). The copy binds those as a -Bsymbolic link would have: the relocation
becomes a relative one to the function's place in the library. Only functions qualify: a
program may hold a copy-relocated object of the library's (PIE code reads such data
directly), which the library must then reach through the loader; IFUNC, TLS, absolute,
undefined and unique symbols keep their lookups too, as do functions with a visibility other
than default (the linker bound those already).

    lazy_bound_copy.py SOURCE DESTINATION
"""
import os
import shutil
import struct
import sys

PT_LOAD, PT_DYNAMIC, PT_GNU_RELRO = 1, 2, 0x6474E552
PF_X = 1
DT_NULL, DT_PLTGOT, DT_JMPREL, DT_PLTREL, DT_PLTRELSZ = 0, 3, 23, 20, 2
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
        fields = struct.unpack_from("<IIQQQQQQ", image, offset)
        yield offset, fields


def file_offset(loads, address):
    for _, (_, _, offset, vaddr, _, filesz, _, _) in loads:
        if vaddr <= address < vaddr + filesz:
            return offset + address - vaddr
    raise Refusal("address %#x is not in the file" % address)


def dynamic_entries(image, dynamic):
    _, (_, _, offset, _, _, filesz, _, _) = dynamic
    for position in range(offset, offset + filesz, 16):
        tag, value = struct.unpack_from("<qQ", image, position)
        if tag == DT_NULL:
            return
        yield position, tag, value


def check_header(image):
    if image[:4] != b"\x7fELF" or image[4] != 2 or image[5] != 1:
        raise Refusal("not a 64-bit little-endian ELF file")
    kind, machine = struct.unpack_from("<HH", image, 0x10)
    if kind != ET_DYN or machine != EM_X86_64:
        raise Refusal("not an x86-64 shared object")


def check_lazy_plt(image, loads, tags):
    """Every PLT slot must start out pointing into code (its lazy stub), as the loader
    needs for binding on first call."""
    if tags.get(DT_PLTREL) != DT_RELA or DT_JMPREL not in tags:
        raise Refusal("no RELA PLT relocations")
    code = [(vaddr, vaddr + memsz) for _, (_, flags, _, vaddr, _, _, memsz, _) in loads if flags & PF_X]
    start = file_offset(loads, tags[DT_JMPREL])
    got = tags[DT_PLTGOT]
    for position in range(start, start + tags[DT_PLTRELSZ], 24):
        slot, info, _ = struct.unpack_from("<QQq", image, position)
        if info & 0xFFFFFFFF != R_X86_64_JUMP_SLOT:
            raise Refusal("a PLT relocation of another type")
        if slot < got:
            raise Refusal("a PLT slot below the GOT")
        stub, = struct.unpack_from("<Q", image, file_offset(loads, slot))
        if not any(low <= stub < high for low, high in code):
            raise Refusal("a PLT slot without a lazy stub")


def binds_to_itself(image, symtab, index):
    """Whether a reference to this dynamic symbol can only mean the library's own function."""
    _, info, other, section, _, _ = struct.unpack_from("<IBBHQQ", image, symtab + index * SYMBOL_SIZE)
    return (info & 0xF == STT_FUNC and info >> 4 in (STB_GLOBAL, STB_WEAK) and other & 3 == STV_DEFAULT
            and SHN_UNDEF < section < SHN_LORESERVE)


def bind_own_functions(image, loads, tags):
    """Rewrites pointers to the library's own functions as relative relocations; returns how many.
    The loader applies a relative relocation wherever it stands in the table, after the counted
    ones at its head as well."""
    if DT_RELA not in tags:
        return 0
    if tags.get(DT_RELAENT, RELA_SIZE) != RELA_SIZE or DT_SYMTAB not in tags:
        raise Refusal("an unusual relocation table")
    symtab = file_offset(loads, tags[DT_SYMTAB])
    start = file_offset(loads, tags[DT_RELA])
    bound = 0
    for position in range(start, start + tags.get(DT_RELASZ, 0), RELA_SIZE):
        place, info, addend = struct.unpack_from("<QQq", image, position)
        kind, index = info & 0xFFFFFFFF, info >> 32
        if kind not in (R_X86_64_64, R_X86_64_GLOB_DAT) or not binds_to_itself(image, symtab, index):
            continue
        value, = struct.unpack_from("<Q", image, symtab + index * SYMBOL_SIZE + 8)
        # A GOT entry holds the symbol's address alone; a 64-bit pointer adds the addend.
        target = value if kind == R_X86_64_GLOB_DAT else value + addend
        struct.pack_into("<QQq", image, position, place, R_X86_64_RELATIVE, target)
        bound += 1
    return bound


def make_lazy(image):
    check_header(image)
    program = list(segments(image))
    loads = [entry for entry in program if entry[1][0] == PT_LOAD]
    dynamic = next((entry for entry in program if entry[1][0] == PT_DYNAMIC), None)
    relro = next((entry for entry in program if entry[1][0] == PT_GNU_RELRO), None)
    if dynamic is None:
        raise Refusal("no dynamic section")
    entries = list(dynamic_entries(image, dynamic))
    tags = {tag: value for _, tag, value in entries}
    if not tags.get(DT_FLAGS, 0) & DF_BIND_NOW and not tags.get(DT_FLAGS_1, 0) & DF_1_NOW:
        raise Refusal("already bound lazily")
    if DT_PLTGOT not in tags:
        raise Refusal("no PLT")
    check_lazy_plt(image, loads, tags)
    bind_own_functions(image, loads, tags)
    for position, tag, value in entries:
        if tag == DT_FLAGS:
            struct.pack_into("<qQ", image, position, tag, value & ~DF_BIND_NOW)
        elif tag == DT_FLAGS_1:
            struct.pack_into("<qQ", image, position, tag, value & ~DF_1_NOW)
    if relro is not None:
        offset, (_, _, _, vaddr, _, _, memsz, _) = relro
        got = tags[DT_PLTGOT]
        if vaddr <= got < vaddr + memsz:
            # The loader protects whole pages below the range's end, so the GOT's slots stay writable.
            struct.pack_into("<QQ", image, offset + 32, got - vaddr, got - vaddr)


def main(source, destination):
    image = bytearray(open(source, "rb").read())
    temporary = destination + ".part"
    try:
        make_lazy(image)
        with open(temporary, "wb") as out:
            out.write(image)
        shutil.copymode(source, temporary)
    except (Refusal, struct.error, IndexError) as refusal:
        print("lazy_bound_copy: %s copied unchanged: %s" % (source, refusal))
        shutil.copyfile(source, temporary)
        shutil.copymode(source, temporary)
    os.replace(temporary, destination)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
