#!/usr/bin/python3
"""The program's own code keeps nothing on the heap: none of the objects that
go into Pelorin.exe from its sources (the dialog, the entry, the checksum and
digest libraries) calls operator new or delete, malloc or its kin, or the
system's heap functions; its buffers are on the stack. (The C and C++ runtimes
it links keep their own heaps; they are not the program's code.)

usage: no_heap.py NM BITS OBJECT-OR-ARCHIVE...
"""
import re
import subprocess
import sys
import unittest

# Each name as it stands once the import prefix, the 32-bit leading underscore
# and a stdcall function's argument size are taken off.
HEAP = re.compile(r'^(?:malloc|calloc|realloc|free|_?strdup|_?wcsdup|_aligned_(?:malloc|realloc|free)|_recalloc|_expand'
                  r'|_Zn[wa]\w*|_Zd[la]\w*'  # operator new, new[], delete and delete[]
                  r'|Heap(?:Alloc|ReAlloc|Free|Create)|Local(?:Alloc|ReAlloc)|Global(?:Alloc|ReAlloc)'
                  r'|VirtualAlloc(?:Ex)?|CoTaskMemAlloc|SysAllocString\w*)$')


def called(nm, bits, files):
    """The functions and data the files use from elsewhere, by their plain names."""
    listed = subprocess.run([nm, '--undefined-only', '--format=just-symbols', *files],
                            capture_output=True, text=True, check=True).stdout
    names = set()
    for symbol in listed.split():
        if symbol.endswith(':'):
            continue  # an archive member's name
        name = symbol[len('__imp_'):] if symbol.startswith('__imp_') else symbol
        if bits == 32 and name.startswith('_'):
            name = name[1:]
        names.add(re.sub(r'@\d+$', '', name))
    return names


class NoHeap(unittest.TestCase):
    def test_the_programs_own_code_calls_nothing_that_allocates(self):
        nm, bits, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
        names = called(nm, bits, files)
        self.assertIn('memcpy', names, 'the engine copies with memcpy: the objects were not read')
        self.assertEqual(sorted(name for name in names if HEAP.match(name)), [])


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
