"""Validates JSON documents, one a line on standard input, against a JSON Schema file.

Prints one line per invalid document ("line N: message") and exits 1 when any is invalid,
2 when the schema itself is unusable."""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    try:
        validator_class = jsonschema.validators.validator_for(schema)
        validator_class.check_schema(schema)
    except jsonschema.SchemaError as error:
        print(f"schema: {error.message}")
        return 2
    validator = validator_class(schema)
    failed = False
    for number, line in enumerate(sys.stdin, start=1):
        try:
            document = json.loads(line)
        except json.JSONDecodeError as error:
            print(f"line {number}: not JSON: {error}")
            failed = True
            continue
        for error in validator.iter_errors(document):
            path = "/".join(str(part) for part in error.absolute_path)
            print(f"line {number}: /{path}: {error.message}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
