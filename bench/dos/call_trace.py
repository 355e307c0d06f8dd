#!/usr/bin/env python3
"""Reads the tables TRACE.COM writes (see call_trace.asm).

  call_trace.py times LOG...   each log's time from one batch line's start
                               to the next's, in milliseconds
  call_trace.py calls LOG      every call in the log, with its start and
                               how long it took
"""
import struct
import sys

TICK_MS = 1000 / 18.2065
# The calls whose DS:DX (or DS:SI) is a name.
NAMED = {0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x41, 0x43, 0x4B, 0x4E, 0x56, 0x5A, 0x5B, 0x60, 0x6C}


def entries(path):
    data = open(path, 'rb').read()
    for at in range(0, len(data) - 31, 32):
        kind, carry, ax, cx, dx, low, high, status, request, count = struct.unpack(
            '<cBHHHHHBBH', data[at:at + 16])
        name = data[at + 16:at + 28].split(b'\0')[0]
        bx, es = struct.unpack('<HH', data[at + 28:at + 32])
        # Counter 0 counts down once a tick in mode 2, twice in mode 3 with
        # its output high for the first half.
        fraction = -count & 0xFFFF
        if status & 6 == 6:
            fraction >>= 1
            if not status & 0x80:
                fraction += 0x8000
        # A tick the interrupts-off read saw end but the BIOS has not counted.
        if request & 1 and fraction < 0x8000:
            fraction += 0x10000
        ms = ((high << 16 | low) + fraction / 65536) * TICK_MS
        yield dict(kind=kind.decode(), carry=carry, ax=ax, bx=bx, cx=cx, dx=dx, es=es, ms=ms,
                   name=name)


def batch_line_starts(log):
    # The shell reads its batch file again for each line.
    return [e['ms'] for e in log if e['kind'] == 'D' and e['ax'] >> 8 == 0x3D
            and e['name'].upper().endswith(b'.BAT')]


def times(paths):
    for path in paths:
        starts = batch_line_starts(list(entries(path)))
        if len(starts) < 2:
            print(f'{path}: no two batch lines')
            continue
        print(f'{path}: {starts[-1] - starts[0]:7.1f} ms from the first line to the last')


def calls(path):
    log = list(entries(path))
    start = log[0]['ms']
    for i, e in enumerate(log):
        if e['kind'] not in 'DB':
            continue
        took = ''
        for after in log[i + 1:]:
            if after['kind'] == e['kind'].lower():
                took = f"{after['ms'] - e['ms']:7.2f}"
                break
            if after['kind'] == e['kind']:
                break
        name = ''
        if e['kind'] == 'D' and e['ax'] >> 8 in NAMED:
            name = ''.join(chr(c) if 32 <= c < 127 else '.' for c in e['name'])
        source = 'DOS ' if e['kind'] == 'D' else 'disk'
        print(f"{e['ms'] - start:9.2f} {source} ax={e['ax']:04x} bx={e['bx']:04x} "
              f"cx={e['cx']:04x} dx={e['dx']:04x} {took:>7} {name}")


if __name__ == '__main__':
    if len(sys.argv) >= 3 and sys.argv[1] == 'times':
        times(sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == 'calls':
        calls(sys.argv[2])
    else:
        sys.exit(__doc__)
