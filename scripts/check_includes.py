#!/usr/bin/env python3
"""Checks the include lines of the sources against the layers of the library.

Layers, lowest first: foot/platform/cpu (the processor's level), foot/platform/win32 (the
stand-ins for the Win32 calls), foot/platform/files (the safe-write path), foot/support,
foot/image/blend, foot/image, foot/image/codec, foot/formats (with its header
foot/formats.h), foot/tool. A file may include its own layer and those below it, never one
above. A header named *_p.h is the library's own: only the library, its tests and its fuzz
targets include it. Prints each offending line and exits 1 when there is one.
"""
import re
import subprocess
import sys

LAYERS = ["foot/platform/cpu/", "foot/platform/win32/", "foot/platform/files/", "foot/support/",
          "foot/image/blend/", "foot/image/", "foot/image/codec/", "foot/formats", "foot/tool/"]
INCLUDE = re.compile(r'^\s*#\s*include\s+[<"](foot/[^">]+)[">]')


def layer(path):
    """The index of the layer a library path belongs to (the longest folder that holds it)."""
    best = None
    for i, folder in enumerate(LAYERS):
        if path.startswith(folder) and (best is None or len(folder) > len(LAYERS[best])):
            best = i
    return best


def main():
    files = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], capture_output=True,
                           text=True, check=True).stdout.split()
    faults = []
    for name in files:
        own = layer(name)
        with open(name, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                where = f"{name}:{number}: {target}"
                if own is not None and (layer(target) or 0) > own:
                    faults.append(f"{where} lies in a higher layer")
                if target.endswith("_p.h") and own is None and not name.startswith(("tests/", "fuzz/")):
                    faults.append(f"{where} is private to the library")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
