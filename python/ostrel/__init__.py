"""Ostrel's digests from Python: the same normalisation, profiles, HMAC and digests as
ostrel-cli, byte for byte.

    >>> import ostrel
    >>> ostrel.hash(["John_Smith@gmail.com"], profile="meta")
    ['62a14e44f765419d10fea99367361a727c12365e2520f32218d505ed9aa0f62f']

A value is hashed as ostrel-cli --csv hashes a field of a column: its bytes (a str as UTF-8),
normalised by the column's kind and the profile's rules. None, NaN, pd.NA and empty values
stay as they are; a value that already is a hex digest of the algorithm's length is kept
unless rehash=True, as on the command line.
"""

from pathlib import Path as _Path

from . import _ostrel

__version__ = _ostrel.__version__
__all__ = ["hash", "hash_columns", "algorithms", "profiles", "__version__"]

_NORMALISATIONS = ("trim", "lower", "nfc", "email")
# The build folder's profiles, for a module imported from build/python, and the installed
# ones under the module's prefix (PREFIX/lib/python3/dist-packages/ostrel).
_HERE = _Path(__file__).resolve().parent
_MORE_PROFILES = [_HERE.parents[1] / "profiles", _HERE.parents[2] / "share" / "ostrel" / "profiles",
                  _HERE.parents[3] / "share" / "ostrel" / "profiles"]


def algorithms():
    """The names of the digests hash() takes."""
    return list(_ostrel.algorithms())


def _profile_folders():
    return [_Path(f) for f in _ostrel.profile_folders()] + _MORE_PROFILES


def profiles():
    """The names of the profiles found: the user's own and the installed ones."""
    names = set()
    for folder in _profile_folders():
        if folder.is_dir():
            names.update(p.stem for p in folder.glob("*.profile"))
    return sorted(names)


def _profile_argument(profile):
    if "/" in profile or profile.endswith(".profile"):
        return profile
    for folder in _profile_folders():
        if (folder / (profile + ".profile")).is_file():
            return str(folder / (profile + ".profile"))
    return profile  # the engine names the profiles there are


def _arguments(algorithm, lower, encoding, salt, salt_type, normalize, profile, region, invalid, rehash,
               hmac_key_file):
    args = []
    if algorithm is not None:
        args += ["-a", str(algorithm)]
    if lower:
        args.append("-l")
    if encoding is not None:
        args += ["--digest-encoding", str(encoding)]
    if salt is not None:
        args += ["-s", str(salt)]
    if salt_type not in (0, None):
        args += ["-t", str(salt_type)]
    if isinstance(normalize, str):
        normalize = (normalize,)
    for step in normalize or ():
        if step not in _NORMALISATIONS:
            raise ValueError(f"unknown normalisation {step!r} ({', '.join(_NORMALISATIONS)})")
        args.append("--normalize-" + step)
    if profile is not None:
        args += ["--profile", _profile_argument(str(profile))]
    if region is not None:
        args += ["--region", str(region)]
    if invalid is not None:
        args += ["--invalid", str(invalid)]
    if rehash:
        args.append("--rehash")
    if hmac_key_file is not None:
        args += ["--hmac-key-file", str(hmac_key_file)]
    return args


def _hasher(column, algorithm=None, *, lower=True, encoding=None, salt=None, salt_type=0, hmac_key=None,
            hmac_key_file=None, normalize=(), profile=None, kind=None, region=None, invalid=None, rehash=False):
    if hmac_key is not None and hmac_key_file is not None:
        raise ValueError("hmac_key and hmac_key_file exclude each other")
    if isinstance(hmac_key, str):
        hmac_key = hmac_key.encode()
    if hmac_key is not None and not isinstance(hmac_key, (bytes, bytearray, memoryview)):
        raise TypeError("hmac_key must be bytes")
    args = _arguments(algorithm, lower, encoding, salt, salt_type, normalize, profile, region, invalid, rehash,
                      hmac_key_file)
    return _ostrel.Hasher(args, column, kind or "", None if hmac_key is None else bytes(hmac_key))


def _threads(threads):
    if not isinstance(threads, int) or isinstance(threads, bool) or threads < 1:
        raise ValueError(f"threads must be a whole number from 1, not {threads!r}")
    return threads


def hash(values, algorithm=None, *, threads=1, **options):
    """Digests of values: a list (or any sequence) of str or bytes gives a list, a NumPy array
    an object array of its shape, a pandas Series a Series with the same index and name.

    algorithm: a name from algorithms(); None: the profile's, else sha256.
    lower: lower-case hex (False: upper-case, as ostrel-cli without -l).
    encoding: "hex", "HEX", "base64" or "base64url"; None: the profile's, else hex.
    salt, salt_type: a static salt and its layout (0..6), as -s and -t.
    hmac_key: the key's bytes (HMAC of each value); hmac_key_file: a file holding it.
    normalize: some of "trim", "lower", "nfc", "email" (plain values).
    profile: a profile's name or .profile file; kind: "plain", "email", "phone" or "name"
    (else the kind the profile gives a Series' name); region: for telephone numbers.
    invalid: None (hash as far as normalised), "empty" or "error"; rehash: hash values that
    already are digests.
    threads: workers for each batch; the interpreter's lock is released while they run.
    """
    threads = _threads(threads)
    if algorithm is None and options.get("profile") is None:
        algorithm = "sha256"
    series_type = _pandas_series()
    if series_type is not None and isinstance(values, series_type):
        column = values.name if isinstance(values.name, str) else ""
        hasher = _hasher(column, algorithm, **options)
        digests = hasher.hash(values.to_numpy(dtype=object, copy=False), threads)
        return series_type(digests, index=values.index, name=values.name, dtype=object)
    hasher = _hasher("", algorithm, **options)
    numpy = _numpy_module()
    if numpy is not None and isinstance(values, numpy.ndarray):
        flat = values.astype(object, copy=False).ravel()
        out = numpy.empty(flat.shape, dtype=object)
        out[:] = hasher.hash(flat, threads)
        return out.reshape(values.shape)
    if isinstance(values, (str, bytes)):
        raise TypeError("values must be a sequence of str or bytes, not one value")
    return hasher.hash(values, threads)


def hash_columns(df, columns, profile=None, *, threads=1, **options):
    """A new DataFrame: df with each of columns hashed (a list of names, or a dict of name to
    kind), every other column as it was."""
    threads = _threads(threads)
    kinds = dict(columns) if isinstance(columns, dict) else {c: options.get("kind") for c in columns}
    options.pop("kind", None)
    missing = [c for c in kinds if c not in df.columns]
    if missing:
        raise ValueError(f"no column {missing[0]!r} in the table")
    algorithm = options.pop("algorithm", None)
    if algorithm is None and profile is None:
        algorithm = "sha256"
    out = df.copy(deep=False)
    for name, kind in kinds.items():
        hasher = _hasher(str(name), algorithm, profile=profile, kind=kind, **options)
        out[name] = _pandas_series()(hasher.hash(df[name].to_numpy(dtype=object, copy=False), threads),
                                     index=df.index, name=name, dtype=object)
    return out


def _pandas_series():
    try:
        import pandas
    except ImportError:
        return None
    return pandas.Series


def _numpy_module():
    try:
        import numpy
    except ImportError:
        return None
    return numpy
