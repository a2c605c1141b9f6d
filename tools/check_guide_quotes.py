#!/usr/bin/env python3
"""Keeps the host guide's quotes of the example programs in step with the files.

A quote in the guide is a marked region holding one fenced block:

    <!-- quote docs/examples/zoom.cpp -->
    ```cpp
    ...the file's text, exactly...
    ```
    <!-- end quote -->

The check fails when a quote differs from its file, names a file that does not
exist, or when an example source, header or expected output is quoted nowhere.

    tools/check_guide_quotes.py GUIDE            check
    tools/check_guide_quotes.py --write GUIDE    rewrite every quote from its file
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
QUOTE = re.compile(r"<!-- quote (?P<path>\S+) -->\n```(?P<lang>\w*)\n(?P<body>.*?)```\n<!-- end quote -->", re.S)
LANGUAGES = {".cpp": "cpp", ".h": "cpp", ".txt": "text", ".py": "python", ".cs": "csharp"}


def quoted_files():
    examples = ROOT / "docs" / "examples"
    files = [p for p in examples.iterdir() if p.suffix in (".cpp", ".h")]
    files += list((examples / "expected").glob("*.txt"))
    python_examples = ROOT / "bindings" / "python" / "examples"
    files += list(python_examples.glob("*.py")) + list((python_examples / "expected").glob("*.txt"))
    files += list((examples / "dotnet").glob("*.cs"))
    return sorted(p.relative_to(ROOT).as_posix() for p in files)


def main(argv):
    write = "--write" in argv
    paths = [a for a in argv if a != "--write"]
    if len(paths) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    guide = pathlib.Path(paths[0])
    text = guide.read_text(encoding="utf-8")
    problems = []
    seen = set()

    def replace(match):
        path = match.group("path")
        seen.add(path)
        source = ROOT / path
        if not source.is_file():
            problems.append(f"{guide.name} quotes {path}, which does not exist")
            return match.group(0)
        body = source.read_text(encoding="utf-8")
        if not body.endswith("\n"):
            body += "\n"
        if match.group("body") != body:
            problems.append(f"{guide.name}: the quote of {path} differs from the file")
        lang = LANGUAGES.get(source.suffix, "")
        return f"<!-- quote {path} -->\n```{lang}\n{body}```\n<!-- end quote -->"

    updated = QUOTE.sub(replace, text)
    for path in quoted_files():
        if path not in seen:
            problems.append(f"{guide.name} does not quote {path}")

    if write:
        if updated != text:
            guide.write_text(updated, encoding="utf-8")
        problems = [p for p in problems if "differs" not in p]
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        if not write:
            print(f"run: python3 tools/check_guide_quotes.py --write {guide}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
