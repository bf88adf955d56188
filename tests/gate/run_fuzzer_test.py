#!/usr/bin/python3
"""tests/fuzz/run_fuzzer.sh, with a stand-in fuzzer: it fuzzes for the time
PELORIN_FUZZ_SECONDS sets, from its seed corpus and the corpus it grew,
passes with the count of inputs run, fails on a finding, showing it, and fails
without seeds.
"""
import os
import stat
import subprocess
import tempfile
import unittest

RUN_FUZZER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fuzz', 'run_fuzzer.sh')
# Notes its arguments; finds something when STAND_IN_FINDING is set, as libFuzzer reports it.
FUZZER = r'''#!/bin/sh
echo "arguments: $*"
if [ -n "${STAND_IN_FINDING:-}" ]; then
    echo "==7==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000011"
    echo "artifact_prefix='x'; Test unit written to ./crash-0"
    exit 1
fi
echo "stat::number_of_executed_units: 1234"
'''


class RunFuzzer(unittest.TestCase):
    def test_time_count_and_finding(self):
        cases = [
            ({}, 0, ['-max_total_time=60 ', 'stand_in_fuzzer: 1234 executions, no finding',
                     '/fuzzing/corpus {work}/seeds\n']),
            ({'PELORIN_FUZZ_SECONDS': '7'}, 0, ['-max_total_time=7 ']),
            ({'STAND_IN_FINDING': '1'}, 1, ['==7==ERROR: AddressSanitizer: heap-buffer-overflow',
                                            'stand_in_fuzzer: FINDING (its input in ']),
            ({'NO_SEEDS': '1'}, 1, ['stand_in_fuzzer: no seed corpus in {work}/seeds']),
        ]
        for settings, status, said in cases:
            with self.subTest(settings=settings), tempfile.TemporaryDirectory(prefix='pelorin-fuzz-') as work:
                if 'NO_SEEDS' not in settings:
                    os.mkdir(os.path.join(work, 'seeds'))
                    with open(os.path.join(work, 'seeds', 'seed'), 'w') as f:
                        f.write('abc')
                fuzzer = os.path.join(work, 'stand_in_fuzzer')
                with open(fuzzer, 'w') as f:
                    f.write(FUZZER)
                os.chmod(fuzzer, stat.S_IRWXU)
                env = {name: value for name, value in os.environ.items() if name != 'PELORIN_FUZZ_SECONDS'}
                env.update(settings)
                run = subprocess.run([RUN_FUZZER, fuzzer, os.path.join(work, 'seeds'),
                                      os.path.join(work, 'fuzzing')], env=env, capture_output=True, text=True)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                output = run.stdout
                if status == 0:
                    with open(os.path.join(work, 'fuzzing', 'stand_in_fuzzer.log')) as f:
                        output += f.read()
                for text in said:
                    self.assertIn(text.format(work=work), output)


if __name__ == '__main__':
    unittest.main(verbosity=2)
