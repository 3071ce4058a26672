"""ostrel over a Dask DataFrame: each partition is hashed by ostrel.hash_columns on the worker
that holds it.

The HMAC key travels to the workers in the task itself, as bytes inside an object whose repr
and Dask token say nothing of it: the graph, its keys, the dashboard and the logs never show
the key or anything computed from it. Or each worker reads it from an environment variable of
its own: hmac_key_env="NAME" (the variable's value, as bytes of UTF-8 text).
"""

import os
import uuid

import ostrel

__all__ = ["hash_columns"]


class _Key:
    """An HMAC key in a task: pickled with it, shown as nothing."""

    __slots__ = ("_bytes", "_token")

    def __init__(self, key, token=None):
        self._bytes = bytes(key)
        self._token = token or uuid.uuid4().hex

    def __repr__(self):
        return "<HMAC key>"

    __str__ = __repr__

    def __reduce__(self):
        return (_Key, (self._bytes, self._token))

    # Dask names tasks by a hash of their arguments: the key's is a random name instead.
    def __dask_tokenize__(self):
        return ("ostrel-hmac-key", self._token)


class _KeyFromEnvironment:
    __slots__ = ("name",)

    def __init__(self, name):
        self.name = name

    def __repr__(self):
        return f"<HMAC key from ${self.name}>"

    def __reduce__(self):
        return (_KeyFromEnvironment, (self.name,))

    def __dask_tokenize__(self):
        return ("ostrel-hmac-key-env", self.name)

    def value(self):
        value = os.environ.get(self.name)
        if not value:
            raise OSError(f"the environment variable {self.name} that holds the HMAC key is not set or empty")
        return value.encode()


def _hash_partition(df, columns, options, key):
    if key is not None:
        options = dict(options, hmac_key=key.value() if isinstance(key, _KeyFromEnvironment) else key._bytes)
    return ostrel.hash_columns(df, columns, **options)


def hash_columns(ddf, columns, profile=None, *, hmac_key=None, hmac_key_env=None, **options):
    """A new Dask DataFrame: ddf with columns hashed (a list of names, or a dict of name to
    kind), partition by partition, with the options of ostrel.hash_columns."""
    if hmac_key is not None and hmac_key_env is not None:
        raise ValueError("hmac_key and hmac_key_env exclude each other")
    if "hmac_key_file" in options:
        raise ValueError("a key file is read where the task runs: pass hmac_key or hmac_key_env")
    kinds = dict(columns) if isinstance(columns, dict) else {c: options.get("kind") for c in columns}
    missing = [c for c in kinds if c not in ddf.columns]
    if missing:
        raise ValueError(f"no column {missing[0]!r} in the table")
    if isinstance(hmac_key, str):
        hmac_key = hmac_key.encode()
    key = _Key(hmac_key) if hmac_key is not None else _KeyFromEnvironment(hmac_key_env) if hmac_key_env else None
    options = dict(options, profile=profile)
    # Every option is checked here, before a task is sent, on the first rows of the meta.
    meta = ddf._meta
    ostrel.hash_columns(meta, kinds, **dict(options, hmac_key=b"k" if key is not None else None))
    meta = meta.copy()
    for name in kinds:
        meta[name] = meta[name].astype(object)
    return ddf.map_partitions(_hash_partition, kinds, options, key, meta=meta, token="ostrel-hash",
                              align_dataframes=False)
