import pickle
import subprocess

import pandas as pd
import pytest

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

import ostrel.dask  # noqa: E402

from conftest import BUILD  # noqa: E402

ROWS = 200_000
KEY = b"cluster key \x00\xff 0123456789"


def generated_table():
    first = ["Anna", " Björn ", "Chloé", "D'Arcy", "", "Émile Zola", "li"]
    domains = ["Example.com", "gmail.com", "mail.example.org", "x.io"]
    return pd.DataFrame({
        "Id": [str(i) for i in range(ROWS)],
        "Email": [f" User.{i % 9973}+t{i % 7}@{domains[i % 4]}" if i % 101 else "not an address" for i in range(ROWS)],
        "First Name": [first[i % len(first)] for i in range(ROWS)],
    })


def test_cluster_of_two_workers_gives_the_command_lines_digests(tmp_path):
    table = generated_table()
    source = tmp_path / "rows.csv"
    table.to_csv(source, index=False)
    key_file = tmp_path / "key"
    key_file.write_bytes(KEY)
    cli_out = tmp_path / "cli.csv"
    subprocess.run([str(BUILD / "ostrel-cli"), "--csv", "--profile", "google", "--columns", "Email,First Name", "-l",
                    "--hmac-key-file", str(key_file), "-q", "-o", str(cli_out), str(source)], check=True)
    expected = pd.read_csv(cli_out, dtype=str, keep_default_na=False)

    ddf = dd.read_csv(source, dtype=str, keep_default_na=False, blocksize=None).repartition(npartitions=8)
    hashed = ostrel.dask.hash_columns(ddf, ["Email", "First Name"], profile="google", hmac_key=KEY)
    assert hashed.npartitions == 8
    # The key is in no key of the graph, in no repr of it, and nothing computed from it is.
    graph = dict(hashed.__dask_graph__())
    assert all(KEY.hex() not in str(k) and "cluster key" not in str(k) for k in graph)
    assert "cluster key" not in repr(graph)
    assert pickle.loads(pickle.dumps(ostrel.dask._Key(KEY)))._bytes == KEY
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        result = hashed.compute()
    assert len(result) == ROWS
    result = result.reset_index(drop=True)
    for column in ["Id", "Email", "First Name"]:
        assert list(result[column]) == list(expected[column]), column
    assert result["Email"][0] != table["Email"][0]


def test_options_are_checked_before_any_task_runs():
    ddf = dd.from_pandas(pd.DataFrame({"Email": ["a@b.co"]}), npartitions=1)
    with pytest.raises(ValueError, match="unknown algorithm"):
        ostrel.dask.hash_columns(ddf, ["Email"], profile="google", algorithm="nope")
    with pytest.raises(ValueError, match="no column 'Mail'"):
        ostrel.dask.hash_columns(ddf, ["Mail"], profile="google")
