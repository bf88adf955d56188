#!/usr/bin/python3
"""What Wine's relay trace shows of calls that nothing on the screen shows.

DLL search: Pelorin has Windows look for DLLs in System32 only, before
anything of its own loads one by name: run from a Downloads folder, it must
never load a DLL that lies there. Wine's own libraries load other DLLs than
Windows' do, and some of them by a road that ignores the setting, so a planted
DLL shows nothing here. What Wine can show is the call itself: Pelorin's own
module asks for SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) before
the stack protector's seeding (CryptAcquireContext loads the provider's DLLs),
before any LoadLibrary of its own and before the dialog is created; and it
looks the function up in kernel32.dll, where Microsoft documents it for every
Windows that has it (Windows 8 on, and Vista and 7 with KB2533623; Vista has no
kernelbase.dll, where Wine's kernel32 forwards it).

Reading: Pelorin reads a file through its stream's buffer, so that a file on a
network share is asked for in large requests, not in one request a chunk;
and it gives up its time slice after each chunk, so that the machine
stays responsive while it reads.

Run by CTest, which names the programs under test (needs DISPLAY).
"""
import os
import re
import signal
import subprocess
import tempfile
import unittest

import pefile

from window_scripting import PELORIN, WINE_RUN, windows_path  # puts scripts/lib on the path
import program_sources


LOADED = re.compile(r'^([0-9a-f]+):trace:loaddll:\w+ Loaded L".*\\\\([\w.]+)" at ([0-9A-Fa-f]+)')
CALL = re.compile(r'^([0-9a-f]+):(Call|Ret) +[\w.-]+\.(\w+)\((.*)\) (?:retval=([0-9a-f]+) )?ret=([0-9a-f]+)$')
WATCHED = re.compile(r'^(SetDefaultDllDirectories|LoadLibrary\w*|CryptAcquireContext\w|DialogBoxParam\w)$')
LOOKUP = re.compile(r'^([0-9a-f]+),[0-9a-f]+ "SetDefaultDllDirectories"$')
CHUNK = program_sources.chunk_size()


def traced_calls(*args):
    """Yields each call and return that Pelorin's thread traces, started with
    the arguments: (Call or Ret, function, arguments, return value, whether
    Pelorin's own module made it), and before them the modules loaded:
    ('Loaded', name in lower case, address, None, False). Pelorin is killed
    once the caller has seen enough, or its trace has ended."""
    size = pefile.PE(PELORIN, fast_load=True).OPTIONAL_HEADER.SizeOfImage
    env = dict(os.environ, WINEDEBUG='+relay,+loaddll')
    process = subprocess.Popen([WINE_RUN, PELORIN, *args], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    thread = module = None
    try:
        for raw in process.stderr:
            line = raw.decode('utf-8', 'replace').rstrip('\n')
            loaded = LOADED.match(line)
            if loaded:
                if module is None and loaded.group(2).lower() == 'pelorin.exe':
                    thread, module = loaded.group(1), int(loaded.group(3), 16)
                yield 'Loaded', loaded.group(2).lower(), int(loaded.group(3), 16), None, False
                continue
            call = CALL.match(line)
            if module is None or not call or call.group(1) != thread:
                continue
            own = module <= int(call.group(6), 16) < module + size
            yield call.group(2), call.group(3), call.group(4), call.group(5), own
    finally:
        # Pelorin alone: the desktop it may be starting for the prefix, killed
        # half-way, would leave the next program waiting for it for ever.
        os.kill(process.pid, signal.SIGKILL)
        process.wait()
        process.stderr.close()


class DllSearch(unittest.TestCase):
    def test_system32_only_before_any_dll_is_loaded_by_name(self):
        calls = []
        kernel32 = looked_up_in = None
        for kind, function, arguments, value, own in traced_calls():
            if kind == 'Loaded' and function == 'kernel32.dll':
                kernel32 = arguments
            if kind == 'Call' and function == 'GetProcAddress' and own and LOOKUP.match(arguments):
                looked_up_in = int(LOOKUP.match(arguments).group(1), 16)
            if own and WATCHED.match(function):
                calls.append((kind, function, arguments, value))
                if function.startswith('DialogBoxParam'):
                    break
        self.maxDiff = None
        self.assertEqual(looked_up_in, kernel32, 'SetDefaultDllDirectories looked up elsewhere than in kernel32.dll')
        self.assertGreaterEqual(len(calls), 3, calls)
        self.assertEqual(calls[0], ('Call', 'SetDefaultDllDirectories', '00000800', None))
        self.assertEqual(calls[1], ('Ret', 'SetDefaultDllDirectories', '', '00000001'))
        self.assertTrue(calls[-1][1].startswith('DialogBoxParam'), calls)


class Reading(unittest.TestCase):
    def test_through_the_streams_buffer_with_a_pause_after_each_chunk(self):
        size = 128 * CHUNK
        with tempfile.TemporaryDirectory() as folder:
            name = os.path.join(folder, 'read.bin')
            with open(name, 'wb') as f:
                f.write(bytes(range(256)) * (size // 256))
            opened = re.compile(r'^[0-9a-f]+ L?"%s",' % re.escape(windows_path(name).replace('\\', '\\\\')))
            handle = None
            requests = []
            pauses = 0
            opening = False
            for kind, function, arguments, value, own in traced_calls(windows_path(name)):
                if kind == 'Call' and function.startswith('CreateFile') and opened.match(arguments):
                    opening = True
                elif kind == 'Ret' and function.startswith('CreateFile') and opening:
                    handle, opening = value, False
                elif kind == 'Call' and function == 'ReadFile' and handle and arguments.startswith(handle + ','):
                    requests.append(int(arguments.split(',')[2], 16))
                elif kind == 'Call' and function == 'Sleep' and own and arguments == '00000000':
                    pauses += 1
                elif kind == 'Call' and function == 'CloseHandle' and handle and arguments == handle:
                    break
                elif kind == 'Call' and function == 'SetFocus' and own:
                    break  # the window's start is done after the digest: a read that has not come never will
        self.assertIsNotNone(handle, 'no open of the file was seen')
        self.assertTrue(requests, 'no read of the file was seen')
        self.assertGreater(min(requests), CHUNK, 'a request a chunk: %s' % requests)
        self.assertGreaterEqual(pauses, size // CHUNK, 'a pause after each of its %d chunks' % (size // CHUNK))


if __name__ == '__main__':
    unittest.main(verbosity=2)
