#!/usr/bin/env python3
"""Packs a folder into one file for the browser build's page (web/host.js reads it): a 4-byte
little-endian length, a JSON list of [path, size] in that many bytes, then the files' bytes in
list order. Usage: tools/web_pack.py FOLDER OUT"""
import json
import os
import struct
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, out = sys.argv[1], sys.argv[2]
    files = []
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            files.append((os.path.relpath(path, root).replace(os.sep, "/"), path))
    index = json.dumps([[rel, os.path.getsize(path)] for rel, path in files]).encode()
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(struct.pack("<I", len(index)))
        f.write(index)
        for _, path in files:
            with open(path, "rb") as src:
                f.write(src.read())
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
