#!/usr/bin/python3
"""Pelorin has Windows look for DLLs in System32 only, before anything of its
own loads one by name: run from a Downloads folder, it must never load a DLL
that lies there.

Wine's own libraries load other DLLs than Windows' do, and some of them by a
road that ignores the setting, so a planted DLL shows nothing here. What Wine
can show is the call itself: under its relay trace, Pelorin's own module asks
for SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) before the stack
protector's seeding (CryptAcquireContext loads the provider's DLLs), before
any LoadLibrary of its own and before the dialog is created.

Run by CTest, which names the programs under test (needs DISPLAY).
"""
import os
import re
import signal
import subprocess
import unittest

import pefile

from window_scripting import PELORIN, WINE_RUN


LOADED = re.compile(r'^([0-9a-f]+):trace:loaddll:\w+ Loaded L".*\\\\Pelorin\.exe" at ([0-9a-f]+): native')
CALL = re.compile(r'^([0-9a-f]+):(Call|Ret) +[\w.-]+\.(\w+)\((.*)\) (?:retval=([0-9a-f]+) )?ret=([0-9a-f]+)$')
WATCHED = re.compile(r'^(SetDefaultDllDirectories|LoadLibrary\w*|CryptAcquireContext\w|DialogBoxParam\w)$')


def watched_calls_from_pelorin():
    """(Call or Ret, function, arguments, return value) of each watched call that
    Pelorin's module makes, up to the dialog's creation."""
    size = pefile.PE(PELORIN, fast_load=True).OPTIONAL_HEADER.SizeOfImage
    env = dict(os.environ, WINEDEBUG='+relay,+loaddll')
    process = subprocess.Popen([WINE_RUN, PELORIN], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    calls = []
    thread = module = None
    try:
        for raw in process.stderr:
            line = raw.decode('utf-8', 'replace').rstrip('\n')
            if module is None:
                loaded = LOADED.match(line)
                if loaded:
                    thread, module = loaded.group(1), int(loaded.group(2), 16)
                continue
            call = CALL.match(line)
            if not call or call.group(1) != thread or not WATCHED.match(call.group(3)):
                continue
            if not module <= int(call.group(6), 16) < module + size:
                continue  # made by a system library, not by Pelorin
            calls.append((call.group(2), call.group(3), call.group(4), call.group(5)))
            if call.group(3).startswith('DialogBoxParam'):
                break
    finally:
        # Pelorin alone: the desktop it may be starting for the prefix, killed
        # half-way, would leave the next program waiting for it for ever.
        os.kill(process.pid, signal.SIGKILL)
        process.wait()
        process.stderr.close()
    return calls


class DllSearch(unittest.TestCase):
    def test_system32_only_before_any_dll_is_loaded_by_name(self):
        calls = watched_calls_from_pelorin()
        self.maxDiff = None
        self.assertGreaterEqual(len(calls), 3, calls)
        self.assertEqual(calls[0], ('Call', 'SetDefaultDllDirectories', '00000800', None))
        self.assertEqual(calls[1], ('Ret', 'SetDefaultDllDirectories', '', '00000001'))
        self.assertTrue(calls[-1][1].startswith('DialogBoxParam'), calls)


if __name__ == '__main__':
    unittest.main(verbosity=2)
