#!/usr/bin/python3
"""Drops files on a window by X11 drag and drop (XDND), as a file manager does.

usage: xdnd_drop.py PID WINDOW-TITLE FILE [FILE ...]   (FILE: Linux paths)
It waits for the window as long as the process PID, which shows it, runs.
Exits 0 once the window has reported the drop finished, however long a busy
window takes to answer, and 1 at once when it refuses the drop or is gone.
"""
import os
import sys
import time
import urllib.parse

from Xlib import X, display, error, protocol

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'lib'))
from processes import is_running  # noqa: E402


def find_window(d, title, pid):
    while is_running(pid):
        for w in d.screen().root.query_tree().children:
            try:
                if w.get_wm_name() == title and w.get_attributes().map_state == X.IsViewable:
                    return w
            except error.XError:
                pass  # gone meanwhile
        time.sleep(0.1)
    return None


def exists(window):
    try:
        window.get_attributes()
        return True
    except error.XError:
        return False


def send(d, target, message_type, data):
    event = protocol.event.ClientMessage(window=target, client_type=message_type, data=(32, data))
    target.send_event(event, event_mask=0)
    d.flush()


def next_client_message(d, message_type, target, uri_list):
    """Waits for a client message while the target window exists, answering selection requests meanwhile."""
    while exists(target):
        while d.pending_events():
            event = d.next_event()
            if event.type == X.SelectionRequest:
                answer_selection_request(d, event, uri_list)
            elif event.type == X.ClientMessage and event.client_type == message_type:
                return event
        time.sleep(0.01)
    return None


def answer_selection_request(d, request, uri_list):
    prop = request.property if request.property != X.NONE else request.target
    request.requestor.change_property(prop, request.target, 8, uri_list)
    notify = protocol.event.SelectionNotify(time=request.time, requestor=request.requestor,
                                            selection=request.selection, target=request.target,
                                            property=prop)
    request.requestor.send_event(notify, event_mask=0)
    d.flush()


def main():
    pid, title, files = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    d = display.Display()
    atom = d.intern_atom
    target = find_window(d, title, pid)
    if target is None:
        print('xdnd_drop: no window titled %r' % title, file=sys.stderr)
        return 1
    source = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    source.set_selection_owner(atom('XdndSelection'), X.CurrentTime)
    uri_list = ''.join('file://' + urllib.parse.quote(f) + '\r\n' for f in files).encode()

    geometry = target.get_geometry()
    position = d.screen().root.translate_coords(target, geometry.width // 2, geometry.height // 2)
    x, y = position.x, position.y
    uri_type = atom('text/uri-list')
    send(d, target, atom('XdndEnter'), [source.id, 5 << 24, uri_type, 0, 0])
    send(d, target, atom('XdndPosition'), [source.id, 0, (x << 16) | y, X.CurrentTime, atom('XdndActionCopy')])
    status = next_client_message(d, atom('XdndStatus'), target, uri_list)
    if status is None or not status.data[1][1] & 1:
        print('xdnd_drop: the window does not accept the drop', file=sys.stderr)
        send(d, target, atom('XdndLeave'), [source.id, 0, 0, 0, 0])
        return 1
    send(d, target, atom('XdndDrop'), [source.id, 0, X.CurrentTime, 0, 0])
    finished = next_client_message(d, atom('XdndFinished'), target, uri_list)
    if finished is None:
        print('xdnd_drop: the drop was not finished', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
