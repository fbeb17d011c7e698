#!/usr/bin/python3
"""Validates the tool's JSON lines against its schemas (docs/schema/), with
Debian's python3-jsonschema.

    validate_schema.py SCHEMA_DIR LINES    LINES: a JSON line per tool line,
                                           [schema name, what ran, the line]
    validate_schema.py SCHEMA_DIR LINES --expect-invalid
                                           every line must be refused
    validate_schema.py SCHEMA_DIR --check  each schema valid under draft 2020-12

Exit status 0 when every line is valid, 1 when one is not (each named, with
what ran and the first error), 2 when the schemas cannot be used."""

import json
import os
import sys

try:
    from jsonschema import Draft202012Validator
except ImportError:
    print("validate_schema: Python's jsonschema module is missing (Debian's "
          "python3-jsonschema: scripts/install-deps.sh installs it)", file=sys.stderr)
    sys.exit(2)


def validators(directory):
    """Each schema of directory by its name (print for print.schema.json)."""
    found = {}
    for name in sorted(os.listdir(directory)):
        if name.endswith(".schema.json"):
            with open(os.path.join(directory, name), encoding="utf-8") as f:
                schema = json.load(f)
            Draft202012Validator.check_schema(schema)
            found[name[:-len(".schema.json")]] = Draft202012Validator(schema)
    return found


def first_error(validator, text):
    """The first error of the line text as a message, or None if it is valid."""
    try:
        value = json.loads(text)
    except ValueError as e:
        return "not JSON: %s" % e
    error = next(iter(sorted(validator.iter_errors(value), key=lambda e: list(e.path))), None)
    if error is None:
        return None
    where = "/".join(str(p) for p in error.absolute_path)
    return "at /%s: %s" % (where, error.message[:400])


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in ([], ["--expect-invalid"]):
        print(__doc__, file=sys.stderr)
        return 2
    found = validators(sys.argv[1])
    if sys.argv[2] == "--check":
        print("validate_schema: %d schemas valid" % len(found))
        return 0
    expect_invalid = sys.argv[3:] == ["--expect-invalid"]
    failed = 0
    lines = 0
    with open(sys.argv[2], encoding="utf-8") as f:
        for entry in f:
            name, what, text = json.loads(entry)
            lines += 1
            error = first_error(found[name], text)
            if (error is None) == expect_invalid:
                failed += 1
                if failed <= 20:
                    print("FAIL: %s.schema.json: %s: %s\n  %s"
                          % (name, what, "valid" if error is None else error, text[:600]),
                          file=sys.stderr)
    print("validate_schema: %d lines, %d %s" % (lines, failed,
                                               "valid" if expect_invalid else "invalid"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
