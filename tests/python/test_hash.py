import base64
import hashlib
import hmac

import numpy as np
import pandas as pd
import pytest

import ostrel

from conftest import BUILD

# Our names and Python's for every digest both have (md4 and ripemd160 only where OpenSSL
# still offers them).
PYTHON_NAMES = {
    "md5": "md5", "sha1": "sha1", "sha224": "sha224", "sha256": "sha256", "sha384": "sha384",
    "sha512": "sha512", "sha512-224": "sha512_224", "sha512-256": "sha512_256", "sha3-224": "sha3_224",
    "sha3-256": "sha3_256", "sha3-384": "sha3_384", "sha3-512": "sha3_512", "blake2b": "blake2b",
    "blake2s": "blake2s", "md4": "md4", "ripemd160": "ripemd160",
}
VALUES = ["abc", "", "Grüße, \"quoted\"\nline\r\n", "a" * 1000, b"\xff\xfe raw bytes", " padded ", "x,y"]


def python_has(name):
    try:
        hashlib.new(name)
        return True
    except ValueError:
        return False


def as_bytes(v):
    # A field's bytes that are not UTF-8 are read as U+FFFD, in a table on the command line too.
    return v.decode("utf-8", "replace").encode() if isinstance(v, bytes) else v.encode()


@pytest.mark.parametrize("ours", [a for a in ostrel.algorithms() if a in PYTHON_NAMES])
def test_every_algorithm_plain_and_hmac_agrees_with_hashlib(ours):
    theirs = PYTHON_NAMES[ours]
    if not python_has(theirs):
        pytest.skip(f"this Python's hashlib has no {theirs}")
    expected = [hashlib.new(theirs, as_bytes(v)).hexdigest() if v else v for v in VALUES]
    assert ostrel.hash(VALUES, ours) == expected
    key = b"\x00key\xffwith bytes" * 9  # longer than a block of the 64-byte digests
    expected = [hmac.new(key, as_bytes(v), theirs).hexdigest() if v else v for v in VALUES]
    assert ostrel.hash(VALUES, ours, hmac_key=key) == expected
    assert ostrel.hash(VALUES, ours, hmac_key=key, threads=3) == expected


def test_algorithms_lists_the_digests_of_bytes():
    names = ostrel.algorithms()
    assert {"md5", "sha256", "sha3-512", "keccak256"} <= set(names)
    assert "ntlm" not in names  # a digest of UTF-16 text has no place in a column of bytes
    assert set(ostrel.profiles()) >= {"google", "meta"}
    assert ostrel.__version__.startswith("1.")


def test_encodings_and_case():
    d = hashlib.sha256(b"abc").digest()
    cases = [
        (dict(), d.hex()),
        (dict(lower=False), d.hex().upper()),
        (dict(encoding="HEX"), d.hex().upper()),
        (dict(encoding="base64"), base64.b64encode(d).decode()),
        (dict(encoding="base64url"), base64.urlsafe_b64encode(hashlib.sha256(b"ab?").digest()).decode()),
    ]
    for options, expected in cases:
        value = "ab?" if options.get("encoding") == "base64url" else "abc"
        assert ostrel.hash([value], **options) == [expected], options


def test_salts_and_normalisation():
    md5 = lambda s: hashlib.md5(s.encode()).hexdigest()  # noqa: E731
    assert ostrel.hash(["pw"], "md5", salt="NaCl", salt_type=1) == [md5("pwNaCl")]
    assert ostrel.hash(["pw"], "md5", salt="NaCl", salt_type=2) == [md5("NaClpw")]
    assert ostrel.hash(["  MiXed  "], "md5", normalize=("trim", "lower")) == [md5("mixed")]
    # What is left empty once normalised is written empty, as in a table.
    assert ostrel.hash(["   "], "md5", normalize="trim") == [""]


@pytest.mark.parametrize("salt", ["a,b", 'say "x"', "two\nlines", "Grüße"])
def test_a_written_salt_is_part_of_the_value_not_quoted_for_a_table(salt):
    digest = hashlib.md5(("pw" + salt).encode()).hexdigest()
    assert ostrel.hash(["pw", "pw"], "md5", salt=salt, salt_type=3) == [salt + digest] * 2
    assert ostrel.hash(["pw"], "md5", salt=salt, salt_type=5) == [digest + salt]


def test_a_refused_value_is_named_by_its_place_among_missing_and_empty_ones():
    with pytest.raises(ValueError, match="row 4: column '1' holds an invalid e-mail address"):
        ostrel.hash([None, "", "a@x.org", "bad", "worse"], kind="email", invalid="error")


def test_profiles_and_kinds():
    meta = "62a14e44f765419d10fea99367361a727c12365e2520f32218d505ed9aa0f62f"
    assert ostrel.hash(["John_Smith@gmail.com"], profile="meta", kind="email") == [meta]
    # The profile knows a Series by its name, as the command line knows a column by its header.
    assert list(ostrel.hash(pd.Series(["John_Smith@gmail.com"], name="Email"), profile="meta")) == [meta]
    google = hashlib.sha256(b"john.smith@example.com").hexdigest()
    assert ostrel.hash(["  John.Smith@Example.COM "], profile="google", kind="email") == [google]
    phone = hashlib.sha256(b"+12125650000").hexdigest()
    assert ostrel.hash(["(212) 565-0000"], profile="google", kind="phone", region="US") == [phone]
    profile_file = BUILD / "profiles" / "google.profile"
    assert ostrel.hash(["A@B.CO"], profile=str(profile_file), kind="email") == [hashlib.sha256(b"a@b.co").hexdigest()]
    # A value that already is a digest of the run's algorithm stays, unless rehash says so.
    assert ostrel.hash([google], profile="google", kind="email") == [google]
    assert ostrel.hash([google], profile="google", kind="email", rehash=True) == [hashlib.sha256(google.encode()).hexdigest()]


def test_series_keeps_index_name_and_missing_values():
    s = pd.Series(["a", np.nan, None, "", pd.NA, b"b"], index=[10, 3, 7, 1, 2, 99], name="code")
    out = ostrel.hash(s, "sha1")
    assert list(out.index) == [10, 3, 7, 1, 2, 99] and out.name == "code"
    assert out[10] == hashlib.sha1(b"a").hexdigest() and out[99] == hashlib.sha1(b"b").hexdigest()
    assert np.isnan(out[3]) and out[7] is None and out[1] == "" and out[2] is pd.NA


def test_arrays_keep_their_shape_and_lists_stay_lists():
    a = np.array([["x", "y"], ["z", None]], dtype=object)
    out = ostrel.hash(a, "md5")
    assert out.shape == (2, 2) and out.dtype == object
    assert out[1, 0] == hashlib.md5(b"z").hexdigest() and out[1, 1] is None
    assert ostrel.hash(("x",), "md5") == [hashlib.md5(b"x").hexdigest()]


def test_hash_columns_hashes_only_those_columns():
    df = pd.DataFrame({"Email": ["A@x.org", None], "Phone": ["+44 20 7946 0000", "bad"], "Zip": ["1", "2"]},
                      index=["r1", "r2"])
    out = ostrel.hash_columns(df, ["Email", "Phone"], profile="google")
    assert out["Email"]["r1"] == hashlib.sha256(b"a@x.org").hexdigest() and out["Email"]["r2"] is None
    assert out["Phone"]["r1"] == hashlib.sha256(b"+442079460000").hexdigest()
    assert list(out["Zip"]) == ["1", "2"] and list(df["Email"]) == ["A@x.org", None]
    with pytest.raises(ValueError, match="row 2: column 'Phone' holds a telephone number that does not parse"):
        ostrel.hash_columns(df, ["Phone"], profile="google", invalid="error")
    assert list(ostrel.hash_columns(df, {"Phone": "phone"}, profile="google", invalid="empty")["Phone"])[1] == ""


def test_key_file(tmp_path):
    key = tmp_path / "key"
    key.write_bytes(b"secret\n")  # one line break at the end is not part of the key
    assert ostrel.hash(["m"], hmac_key_file=str(key)) == [hmac.new(b"secret", b"m", "sha256").hexdigest()]
    with pytest.raises(OSError, match="Cannot open file"):
        ostrel.hash(["m"], hmac_key_file=str(tmp_path / "none"))


@pytest.mark.parametrize("options, error, message", [
    (dict(algorithm="sha-257"), ValueError, "unknown algorithm 'sha-257'"),
    (dict(encoding="base32"), ValueError, "--digest-encoding 'base32'"),
    (dict(salt="s", salt_type=7), ValueError, "salt type '7'"),
    (dict(normalize=("upper",)), ValueError, "unknown normalisation 'upper'"),
    (dict(profile="nowhere", kind="email"), ValueError, "unknown profile 'nowhere'"),
    (dict(profile="meta"), ValueError, "has no kind for column"),
    (dict(kind="country"), ValueError, "is not hashed"),
    (dict(kind="address"), ValueError, "unknown kind 'address'"),
    (dict(kind="phone", region="XX"), ValueError, "is not a region code"),
    (dict(invalid="keep"), ValueError, "--invalid keep"),
    (dict(algorithm="ntlm"), ValueError, "cannot hash a table's fields"),
    (dict(algorithm="bcrypt"), ValueError, "not table fields"),
    (dict(hmac_key=b""), ValueError, "empty"),
    (dict(threads=0), ValueError, "threads"),
])
def test_bad_arguments_raise_with_the_command_lines_messages(options, error, message):
    with pytest.raises(error, match=message):
        ostrel.hash(["v"], **options)


def test_values_that_are_neither_text_nor_bytes():
    with pytest.raises(TypeError, match="value 2 is a int"):
        ostrel.hash(["a", 5])
    with pytest.raises(TypeError):
        ostrel.hash("abc")
