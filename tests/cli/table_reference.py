#!/usr/bin/python3
"""The google profile's rules written again with Python's csv and hashlib: reads a table and
ostrel-cli's output of it and says whether every row is what the rules give."""
import csv
import hashlib
import re
import sys


def sha256(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


def phone(text):
    # The generated numbers are American, national or with +1.
    digits = re.sub(r"[^0-9]", "", text)
    if len(digits) == 10:
        digits = "1" + digits
    return "+" + digits


def expected(row):
    email, tel, first, last, country, zip_code = row
    out = []
    out.append(sha256(email.strip().lower()) if email.strip() else "")
    out.append(sha256(phone(tel)) if tel.strip() else "")
    out.append(sha256("".join(first.lower().split())) if first.strip() else "")
    out.append(sha256("".join(last.lower().split())) if last.strip() else "")
    return out + [country, zip_code]


def main():
    with open(sys.argv[1], newline="", encoding="utf-8") as f:
        source = list(csv.reader(f))
    with open(sys.argv[2], newline="", encoding="utf-8") as f:
        hashed = list(csv.reader(f))
    if len(source) != len(hashed) or source[0] != hashed[0]:
        print("row count or header differs")
        return 1
    for number, (row, out) in enumerate(zip(source[1:], hashed[1:]), start=2):
        if expected(row) != out:
            print("row %d differs: %r gives %r, expected %r" % (number, row, out, expected(row)))
            return 1
    print("rows:", len(source) - 1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
