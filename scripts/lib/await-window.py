#!/usr/bin/python3
"""await-window.py PID [FILE]: waits until Pelorin's window shows on the X
display (DISPLAY), for as long as the process PID, which runs Pelorin, runs:
exit status 0 once the window shows, 1 at once when the process ended first.
Pelorin shows its window once its digest is done, however long the read
takes; meanwhile, when standard error is a terminal, it shows there how far
Pelorin is into FILE (its Linux path).
"""
import os
import sys
import time

from Xlib import X, display, error

from processes import is_running, read_position
import program_sources

MIB = 1 << 20


def shows(screen, title, name_atom):
    """Whether a top-level window of that title is on the screen, viewable."""
    for window in screen.root.query_tree().children:
        try:
            if (window.get_full_text_property(name_atom) or window.get_wm_name()) == title and \
                    window.get_attributes().map_state == X.IsViewable:
                return True
        except error.XError:
            continue  # gone meanwhile
    return False


def progress(path, size):
    position = read_position(path)
    if position is None:
        return None
    return 'reading %s: %.1f of %.1f MiB (%d %%)' % (path, position / MIB, size / MIB,
                                                  100 * position // size if size else 100)


def main(pid, path=None):
    connection = display.Display()
    screen, title, name_atom = connection.screen(), program_sources.caption(), connection.intern_atom('_NET_WM_NAME')
    terminal = sys.stderr.isatty()
    size = os.path.getsize(path) if path and os.path.isfile(path) else None
    shown_line = ''
    try:
        while not shows(screen, title, name_atom):
            if not is_running(pid):
                return 1
            line = progress(path, size) if terminal and size is not None else None
            if line and line != shown_line:
                sys.stderr.write('\r' + line.ljust(len(shown_line)))
                sys.stderr.flush()
                shown_line = line
            time.sleep(0.1)
        return 0
    finally:
        if shown_line:
            sys.stderr.write('\n')


if __name__ == '__main__':
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.split('\n', 1)[0])
    sys.exit(main(int(sys.argv[1]), *sys.argv[2:]))
