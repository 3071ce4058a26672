#!/usr/bin/python3
"""The Python package against plain pandas, and Dask with one and two workers.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--rows N] [--dask-rows N]

1,000,000 e-mail addresses in a pandas Series, SHA-256 under the google profile (trim, lower),
against Series.map(lambda s: hashlib.sha256(s.strip().lower().encode()).hexdigest()) on one
thread; both give the same digests, which the script checks before it reports. Then the rows
per second of ostrel.dask.hash_columns on a LocalCluster of one and of two worker processes.
A benchmark, not a test: it prints figures and asserts nothing about time.
"""

import argparse
import hashlib
import os
import sys
import time

import pandas as pd

import ostrel


def emails(n):
    domains = ["Example.com", "gmail.com", "mail.example.org", "x.io"]
    return pd.Series([f" User.{i}+tag@{domains[i % 4]} " for i in range(n)], name="Email")


def best_of(runs, f):
    best, result = float("inf"), None
    for _ in range(runs):
        start = time.perf_counter()
        result = f()
        best = min(best, time.perf_counter() - start)
    return best, result


def series_figures(rows):
    s = emails(rows)
    reference_time, expected = best_of(1, lambda: s.map(lambda v: hashlib.sha256(v.strip().lower().encode()).hexdigest()))
    print(f"{rows} e-mail addresses, SHA-256 under the google profile")
    print(f"  pandas .map(hashlib)      {reference_time:8.3f} s  {rows / reference_time / 1e6:6.2f} M/s")
    for threads in (1, 2, 4, os.cpu_count() or 1):
        t, got = best_of(3, lambda: ostrel.hash(s, profile="google", threads=threads))
        if not got.equals(expected):
            sys.exit("ostrel.hash and hashlib differ")
        print(f"  ostrel.hash threads={threads:<3}   {t:8.3f} s  {rows / t / 1e6:6.2f} M/s  "
              f"x{reference_time / t:.1f} of pandas")


def dask_figures(rows):
    import dask.dataframe as dd
    import distributed

    ddf = dd.from_pandas(pd.DataFrame({"Email": emails(rows)}), npartitions=8).persist()
    print(f"Dask: {rows} rows in 8 partitions, SHA-256 under the google profile")
    for workers in (1, 2):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                                      dashboard_address=None) as cluster, distributed.Client(cluster):
            data = ddf.persist()
            distributed.wait(data)
            t, _ = best_of(3, lambda: ostrel.dask.hash_columns(data, ["Email"], profile="google").compute())
            print(f"  {workers} worker{'s' if workers > 1 else ' '}                 {t:8.3f} s  "
                  f"{rows / t / 1e6:6.2f} M rows/s")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--dask-rows", type=int, default=200_000)
    args = parser.parse_args()
    series_figures(args.rows)
    if args.dask_rows > 0:
        import ostrel.dask  # noqa: F401
        dask_figures(args.dask_rows)


if __name__ == "__main__":
    main()
