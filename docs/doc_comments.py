#!/usr/bin/env python3
"""Doxygen's input filter for the public headers: reads one header, prints it with its
plain comments turned into documentation comments, line for line (warnings keep their
line numbers).

- The comment at the top of the file, above "#pragma once", documents the file.
- A run of whole-line "//" comments directly above a declaration documents it. When
  more declarations that begin with the same word follow without a blank line between
  them (a set of constants, a pair of routines), each of them gets the same text as a
  trailing "///<" comment, unless it has a trailing comment of its own.
- A comment at the end of a declaration's line ("int32_t Width;  // in pixels")
  documents that declaration.
- A run of comments followed by a blank line, an access label or a closing brace is a
  note to the reader and stays a plain comment.

Comment text is escaped so that Doxygen prints it as written: backslashes, angle
brackets and the other characters that start its commands, outside double quotes
(Doxygen prints quoted text as it is).
Usage: doc_comments.py HEADER
"""
import re
import sys

ESCAPES = {c: "\\" + c for c in "\\<>@&$#%"}
ACCESS = re.compile(r"^(public|protected|private)\s*:")


def escape(text):
    """Text inside double quotes is left as it is: Doxygen prints quoted text verbatim."""
    out = []
    quoted = False
    i = 0
    while i < len(text):
        c = text[i]
        if quoted and c == "\\" and i + 1 < len(text):
            out.append(text[i:i + 2])
            i += 2
            continue
        if c == '"':
            quoted = not quoted
        out.append(c if quoted else ESCAPES.get(c, c))
        i += 1
    return "".join(out)


def split_comment(line):
    """The code of a line and its trailing "//" comment text (None when it has none),
    skipping "//" inside string and character literals."""
    quote = None
    i = 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 2
                continue
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif line.startswith("//", i):
            return line[:i], line[i + 2:]
        i += 1
    return line, None


def braces(code):
    """The change in brace depth over a line of code (literals left out)."""
    depth = 0
    quote = None
    i = 0
    while i < len(code):
        c = code[i]
        if quote:
            if c == "\\":
                i += 2
                continue
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        i += 1
    return depth


def is_comment(line):
    return line.lstrip().startswith("//")


def is_declaration_start(line):
    """Whether a line can begin a declaration that a comment above it describes."""
    text = line.strip()
    if not text or text.startswith(("//", "#", "}")) or ACCESS.match(text):
        return False
    return not text.startswith(("namespace ", "static_assert"))


def first_word(line):
    """The first word of a declaration ("static", "bool", "std::atomic"): the text above
    one declaration is taken to describe the next ones too only while this stays the
    same (a constructor, a destructor and a method after them differ)."""
    return re.match(r"[~\w:]*", line.strip()).group(0)


def statement_end(lines, start):
    """The index of the last line of the declaration that begins at start: where the
    braces it opens are closed again and the line ends with ';' or '}'."""
    depth = 0
    i = start
    while i < len(lines):
        code, _ = split_comment(lines[i])
        depth += braces(code)
        tail = code.rstrip()
        if depth <= 0 and (tail.endswith(";") or tail.endswith("}")):
            return i
        i += 1
    return len(lines) - 1


def filter_header(lines):
    out = list(lines)
    # The file's comment.
    i = 0
    while i < len(lines) and is_comment(lines[i]):
        out[i] = "///" + escape(lines[i].lstrip()[2:])
        i += 1
    if i and i < len(lines) and lines[i].strip() == "#pragma once":
        out[i] = "/// \\file"
        i += 1
    # Trailing comments of declarations.
    trailing = set()
    for j in range(i, len(lines)):
        if is_comment(lines[j]):
            continue
        code, comment = split_comment(lines[j])
        if comment is not None and code.strip() and code.rstrip()[-1] in ";,":
            out[j] = code + "///<" + escape(comment)
            trailing.add(j)
    # Comment runs above declarations, repeated over the declarations that follow.
    j = i
    while j < len(lines):
        if not is_comment(lines[j]):
            j += 1
            continue
        run_start = j
        while j < len(lines) and is_comment(lines[j]):
            j += 1
        if j >= len(lines) or not is_declaration_start(lines[j]):
            continue
        texts = [lines[k].lstrip()[2:] for k in range(run_start, j)]
        for k in range(run_start, j):
            indent = lines[k][: len(lines[k]) - len(lines[k].lstrip())]
            out[k] = indent + "///" + escape(texts[k - run_start])
        joined = escape(" ".join(t.strip() for t in texts))
        end = statement_end(lines, j)
        kind = first_word(lines[j])
        while (end + 1 < len(lines) and is_declaration_start(lines[end + 1])
               and first_word(lines[end + 1]) == kind):
            end = statement_end(lines, end + 1)
            if end not in trailing:
                out[end] = out[end].rstrip() + "  ///< " + joined
        # The scan goes on inside the declaration: a class's members have comments too.
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    sys.stdout.write("\n".join(filter_header(lines)))


if __name__ == "__main__":
    main()
