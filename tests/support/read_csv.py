"""Reads a CSV file the way a spreadsheet's import would be checked: UTF-8
with its byte-order mark, RFC 4180 quoting, the separator given. Prints the
records as a JSON array of arrays of strings; exits 1 on a malformed file."""
import csv
import json
import sys

path, separator = sys.argv[1], sys.argv[2]
with open(path, encoding="utf-8-sig", newline="") as stream:
    rows = list(csv.reader(stream, delimiter=separator, strict=True))
json.dump(rows, sys.stdout, ensure_ascii=True)
