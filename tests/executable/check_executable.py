#!/usr/bin/python3
"""Checks the built Pelorin.exe on Linux: PE header, imports and resources.

usage: check_executable.py PATH-TO-Pelorin.exe OBJDUMP BITS VERSION
  (the cross toolchain's objdump; 32 or 64; the version project() gives, as 1.0.0.1)
"""
import os
import re
import struct
import subprocess
import sys
import unittest
from xml.etree import ElementTree

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'lib'))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import program_sources  # noqa: E402
from make_images import FRAME_BLUE as FRAME, ICON_BLUE, WHITE  # noqa: E402 (the colours the pictures are drawn in)

EXE = OBJDUMP = None
BITS = 32
VERSION = (0, 0, 0, 0)

LANG_NEUTRAL = 0
LANG_ZH_CN = 0x0804
LANG_EN_US = 0x0409
CLASS_ORDINALS = {'button': 0x80, 'edit': 0x81, 'static': 0x82}

WS_CHILD, WS_VISIBLE, WS_BORDER, WS_TABSTOP = 0x40000000, 0x10000000, 0x00800000, 0x00010000
BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_GROUPBOX = 0x0, 0x1, 0x7
ES_LOWERCASE, ES_AUTOHSCROLL, ES_READONLY = 0x10, 0x80, 0x800
SS_BITMAP = 0xE

# The controls' styles by the names the template gives them.
STYLES = {'WS_BORDER': WS_BORDER, 'WS_TABSTOP': WS_TABSTOP, 'BS_PUSHBUTTON': BS_PUSHBUTTON,
          'BS_DEFPUSHBUTTON': BS_DEFPUSHBUTTON, 'BS_GROUPBOX': BS_GROUPBOX, 'ES_LOWERCASE': ES_LOWERCASE,
          'ES_AUTOHSCROLL': ES_AUTOHSCROLL, 'ES_READONLY': ES_READONLY, 'SS_BITMAP': SS_BITMAP}


class Reader:
    """Walks a resource's bytes."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        values = struct.unpack_from('<' + fmt, self.data, self.at)
        self.at += struct.calcsize('<' + fmt)
        return values if len(values) > 1 else values[0]

    def sz_or_ord(self):
        first = self.take('H')
        if first == 0xFFFF:
            return self.take('H')
        chars = []
        while first != 0:
            chars.append(first)
            first = self.take('H')
        return struct.pack('<%dH' % len(chars), *chars).decode('utf-16-le')

    def align(self, n):
        self.at = (self.at + n - 1) // n * n


def resources(pe):
    """{(type, id): {lang: bytes}}"""
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in kind.directory.entries:
            for lang in name.directory.entries:
                rva, size = lang.data.struct.OffsetToData, lang.data.struct.Size
                found.setdefault((kind.id, name.id), {})[lang.id] = pe.get_data(rva, size)
    return found


def dib_pixels(data):
    """Colour rows (top first) of a 4-bit DIB, and its AND mask rows if it has one."""
    size, width, height, planes, bits = struct.unpack_from('<IiiHH', data)
    assert bits == 4, bits
    colours = [struct.unpack_from('<BBBB', data, size + 4 * i)[2::-1] for i in range(16)]
    rows = height if height < 2 * width else height // 2
    stride = ((width * 4 + 31) // 32) * 4
    at = size + 64
    image = []
    for y in range(rows):
        line = data[at + y * stride: at + (y + 1) * stride]
        image.append([colours[(line[x // 2] >> (4 if x % 2 == 0 else 0)) & 15] for x in range(width)])
    image.reverse()
    mask = None
    if height == 2 * width:
        mask_at = at + rows * stride
        mask_stride = ((width + 31) // 32) * 4
        mask = []
        for y in range(rows):
            line = data[mask_at + y * mask_stride: mask_at + (y + 1) * mask_stride]
            mask.append([bool(line[x // 8] & (0x80 >> (x % 8))) for x in range(width)])
        mask.reverse()
    return width, rows, image, mask


class Executable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXE)
        cls.res = resources(cls.pe)

    def test_gui_of_its_machine_with_dep_and_aslr(self):
        header = self.pe.OPTIONAL_HEADER
        # i386 and PE32, or AMD64 and PE32+
        self.assertEqual((self.pe.FILE_HEADER.Machine, header.Magic), (0x14C, 0x10B) if BITS == 32 else (0x8664, 0x20B))
        self.assertEqual(header.Subsystem, 2)
        # Windows refuses to start a program whose headers ask for a later
        # version than its own: the 32-bit Pelorin runs on Windows XP (5.1), as
        # the README promises, and the 64-bit one on the oldest Windows for x64,
        # XP's 64-bit edition (5.2).
        oldest = (5, 1) if BITS == 32 else (5, 2)
        self.assertLessEqual((header.MajorSubsystemVersion, header.MinorSubsystemVersion), oldest)
        self.assertLessEqual((header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion), oldest)
        self.assertTrue(header.DllCharacteristics & 0x0100, 'NX_COMPAT')
        self.assertTrue(header.DllCharacteristics & 0x0040, 'DYNAMIC_BASE')
        if BITS == 64:
            self.assertTrue(header.DllCharacteristics & 0x0020, 'HIGH_ENTROPY_VA')
            self.assertGreater(header.ImageBase, 0xFFFFFFFF, 'based above 4 GiB, so no code relies on low addresses')
        self.assertTrue(hasattr(self.pe, 'DIRECTORY_ENTRY_BASERELOC'), 'relocations, so it can move')

    def test_stack_protector(self):
        """The functions that keep buffers on the stack check the protector's canary."""
        symbols = subprocess.run([OBJDUMP, '-t', EXE], capture_output=True, text=True, check=True).stdout
        found = {}
        for line in symbols.splitlines():
            match = re.search(r'\(sec +(\d+)\).* 0x([0-9a-f]+) (\S+)$', line)
            if match:
                found[match.group(3)] = (int(match.group(1)), int(match.group(2), 16))
        # The 32-bit ABI puts an underscore before every C name.
        underscore = '_' if BITS == 32 else ''
        self.assertIn(underscore + '__stack_chk_fail', found)
        section, offset = found[underscore + '__stack_chk_guard']
        if BITS == 32:  # read as an absolute operand
            guard = self.pe.OPTIONAL_HEADER.ImageBase + self.pe.sections[section - 1].VirtualAddress + offset
            reads_guard = re.compile(r'0x%x\b' % guard)
        else:  # read RIP-relative, itself or through the linker's pointer to it, named in objdump's comment
            reads_guard = re.compile(r'# [0-9a-f]+ <(\.refptr\.)?__stack_chk_guard>')
        for function in ('Md5Finish', 'DigestStream', 'ComputeFileDigestW', 'OnCalculate', 'OnDropFiles', 'OnBrowse'):
            symbol = next(name for name in found if re.search(r'\d%s[A-Z]' % function, name))
            code = subprocess.run([OBJDUMP, '-d', '--disassemble=' + symbol, EXE],
                                  capture_output=True, text=True, check=True).stdout
            self.assertRegex(code, reads_guard, function + ' does not check the canary')

    def test_imports_only_system_dlls(self):
        dlls = {entry.dll.decode().lower() for entry in self.pe.DIRECTORY_ENTRY_IMPORT}
        # ADVAPI32: the stack protector's random canary.
        self.assertLessEqual(dlls, {'kernel32.dll', 'user32.dll', 'comdlg32.dll', 'shell32.dll', 'msvcrt.dll',
                                    'advapi32.dll'})
        self.assertTrue({'kernel32.dll', 'user32.dll', 'comdlg32.dll', 'shell32.dll'} <= dlls, dlls)

    def test_file_system_redirector_only_where_it_exists(self):
        # A 32-bit program on 64-bit Windows turns the redirector off for its open; a
        # 64-bit one has none to turn off, so its code is left out of that build.
        with open(EXE, 'rb') as f:
            image = f.read()
        for function in (b'Wow64DisableWow64FsRedirection', b'Wow64RevertWow64FsRedirection'):
            self.assertEqual(function in image, BITS == 32, '%s, %d-bit' % (function.decode(), BITS))

    def test_resources_and_their_languages(self):
        self.assertEqual(set(self.res[(5, 101)]), {LANG_ZH_CN})
        self.assertEqual(set(self.res[(14, 102)]), {LANG_EN_US})
        self.assertEqual(set(self.res[(2, 105)]), {LANG_ZH_CN})
        self.assertEqual(set(self.res[(2, 106)]), {LANG_ZH_CN})
        self.assertEqual(set(self.res[(16, 1)]), {LANG_ZH_CN})
        self.assertEqual(set(self.res[(24, 1)]), {LANG_NEUTRAL})
        icons = [key for key in self.res if key[0] == 3]
        self.assertEqual(len(icons), 2)
        for key in icons:
            self.assertEqual(set(self.res[key]), {LANG_EN_US})
        kinds = {key[0] for key in self.res}
        self.assertEqual(kinds, {2, 3, 5, 14, 16, 24}, 'no other resources')

    def test_manifest_runs_as_invoker_and_keeps_the_look(self):
        """Without a manifest Windows takes Pelorin for a legacy program and may
        read a per-user VirtualStore copy of a file in place of the file."""
        manifest = self.res[(24, 1)][LANG_NEUTRAL]
        root = ElementTree.fromstring(manifest)
        # As Windows reads it: an assembly without its required attribute is
        # refused (a side-by-side configuration error), and an element away
        # from where the schema puts it is ignored. So each is looked for by
        # its whole path, and the root by its name and its manifest version.
        asm_v1, asm_v3 = '{urn:schemas-microsoft-com:asm.v1}', '{urn:schemas-microsoft-com:asm.v3}'
        self.assertEqual(root.tag, asm_v1 + 'assembly')
        self.assertEqual(root.get('manifestVersion'), '1.0')
        path = '/'.join(asm_v3 + name for name in ('trustInfo', 'security', 'requestedPrivileges',
                                                    'requestedExecutionLevel'))
        levels = root.findall('./' + path)
        self.assertEqual([(level.get('level'), level.get('uiAccess')) for level in levels], [('asInvoker', 'false')])
        self.assertEqual(len(root.findall('.//' + asm_v3 + 'requestedExecutionLevel')), 1, 'none elsewhere')
        # Each element's attributes that Microsoft's manifest schema requires,
        # wherever the element stands; an assembly's identity comes first, its
        # version in four parts. Windows refuses to start a program whose
        # manifest lacks one, where Wine runs it.
        required = {asm_v1 + 'assembly': ('manifestVersion',), asm_v1 + 'assemblyIdentity': ('type', 'name', 'version'),
                    asm_v3 + 'requestedExecutionLevel': ('level',)}
        for element in root.iter():
            for attribute in required.get(element.tag, ()):
                self.assertTrue(element.get(attribute), '%s without %s' % (element.tag, attribute))
        for identity in root.iter(asm_v1 + 'assemblyIdentity'):
            self.assertIs(identity, list(root)[0], "the assembly's first element")
            self.assertEqual(identity.get('type'), 'win32')
            self.assertRegex(identity.get('version'), r'^\d+\.\d+\.\d+\.\d+$')
        # Common controls 6 (a dependency) and DPI awareness would each change the window's look.
        self.assertEqual([element.tag for element in root.iter() if element.tag.endswith('}dependency')], [])
        self.assertNotIn(b'dpiAware', manifest)

    def test_dialog_template(self):
        r = Reader(self.res[(5, 101)][LANG_ZH_CN])
        version, signature, help_id, ex_style, style, count = r.take('HHIIIH')
        self.assertEqual((version, signature), (1, 0xFFFF))
        self.assertEqual(hex(style), hex(0x00CA0840))
        self.assertEqual(hex(ex_style), hex(0x00000218))
        controls = program_sources.template_controls()
        self.assertEqual(count, len(controls))
        self.assertEqual(r.take('hhhh'), (0, 0, 324, 102))
        self.assertEqual(r.sz_or_ord(), '', 'no menu')
        self.assertEqual(r.sz_or_ord(), '', 'no window class')
        self.assertEqual(r.sz_or_ord(), program_sources.caption())
        self.assertEqual(r.take('HHBB'), (9, 400, 0, 1))
        self.assertEqual(r.sz_or_ord(), '宋体')
        for expected in controls:
            r.align(4)
            help_id, ex_style, style, x, y, cx, cy, control_id = r.take('IIIhhhhi')
            window_class = r.sz_or_ord()
            text = r.sz_or_ord()
            extra = r.take('H')
            r.at += extra
            wanted_id, class_name, wanted_text, *geometry, style_names = expected
            wanted_class = CLASS_ORDINALS[class_name.lower()]
            wanted_style = 0
            for name in style_names:
                wanted_style |= STYLES[name]
            what = str(wanted_text)
            self.assertEqual(control_id, wanted_id, what)
            # Predefined classes are stored as an ordinal or by name, as the compiler likes.
            if isinstance(window_class, str):
                window_class = CLASS_ORDINALS.get(window_class.lower(), window_class)
            self.assertEqual(window_class, wanted_class, what)
            self.assertEqual(text, wanted_text, what)
            self.assertEqual([x, y, cx, cy], geometry, what)
            self.assertEqual(hex(style), hex(wanted_style | WS_CHILD | WS_VISIBLE), what)
            self.assertEqual(ex_style, 0, what)

    def check_square(self, data, frame_width, frame, inner):
        width, height, image, _ = dib_pixels(data)
        self.assertEqual((width, height), (16, 16))
        for y in range(16):
            for x in range(16):
                edge = min(x, y, 15 - x, 15 - y)
                self.assertEqual(image[y][x], frame if edge < frame_width else inner, (x, y))

    def test_pictures(self):
        self.check_square(self.res[(2, 105)][LANG_ZH_CN], 2, FRAME, WHITE)
        self.check_square(self.res[(2, 106)][LANG_ZH_CN], 16, FRAME, FRAME)

    def test_icon_group(self):
        r = Reader(self.res[(14, 102)][LANG_EN_US])
        self.assertEqual(r.take('HHH'), (0, 1, 2))
        sizes = []
        for _ in range(2):
            width, height, colours, _, planes, bits, size, icon_id = r.take('BBBBHHIH')
            sizes.append(width)
            self.assertEqual((width, height, colours, bits), (width, width, 16, 4))
            icon_width, rows, image, mask = dib_pixels(self.res[(3, icon_id)][LANG_EN_US])
            self.assertEqual((icon_width, rows), (width, width))
            centre = width // 2
            self.assertEqual(image[centre][centre], WHITE)
            self.assertFalse(mask[centre][centre])
            opaque = [(x, y) for y in range(width) for x in range(width) if not mask[y][x]]
            edge = min(x for x, _ in opaque)
            self.assertEqual(image[centre][edge], ICON_BLUE, 'the frame is blue')
            if width == 16:
                self.assertEqual(edge, 2, 'a transparent margin of 2 pixels')
                self.assertTrue(all(mask[y][x] for y in range(16) for x in range(16)
                                    if min(x, y, 15 - x, 15 - y) < 2))
        self.assertEqual(sorted(sizes), [16, 32])

    def test_version_block(self):
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        major, minor, patch, tweak = VERSION
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (major << 16 | minor, patch << 16 | tweak))
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (major << 16 | minor, patch << 16 | tweak))
        self.assertEqual(fixed.FileFlags, 0)
        self.assertEqual(fixed.FileFlagsMask, 0x3F)  # VS_FFI_FILEFLAGSMASK: every flag's bit, each one told as clear
        self.assertEqual(fixed.FileOS, 0x00040004)
        self.assertEqual(fixed.FileType, 1)
        tables = [t for info in self.pe.FileInfo[0] if info.Key == b'StringFileInfo' for t in info.StringTable]
        self.assertEqual([t.LangID for t in tables], [b'080403a8'])
        strings = {k.decode(): v.decode() for k, v in tables[0].entries.items()}
        self.assertEqual(strings, {
            'CompanyName': 'Brennick Software Inc.',
            'FileDescription': 'Pelorin',
            'FileVersion': ', '.join(map(str, VERSION)),
            'InternalName': 'Pelorin',
            'OriginalFilename': 'Pelorin.exe',
            'ProductName': 'Pelorin',
            'ProductVersion': ', '.join(map(str, VERSION)),
        })
        translations = [v for info in self.pe.FileInfo[0] if info.Key == b'VarFileInfo'
                        for var in info.Var for v in var.entry.values()]
        self.assertEqual(translations, ['0x0804 0x03a8'])


if __name__ == '__main__':
    EXE, OBJDUMP, BITS = sys.argv.pop(1), sys.argv.pop(1), int(sys.argv.pop(1))
    VERSION = tuple(int(part) for part in sys.argv.pop(1).split('.'))
    unittest.main(verbosity=1)
