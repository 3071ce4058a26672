# The package under test: the build folder's (OSTREL_BUILD says which build folder; build/ by
# default), ahead of any installed copy.
import os
import pathlib
import sys

BUILD = pathlib.Path(os.environ.get("OSTREL_BUILD", pathlib.Path(__file__).resolve().parents[2] / "build"))
sys.path.insert(0, str(BUILD / "python"))
# Dask's worker processes import it too.
os.environ["PYTHONPATH"] = os.pathsep.join([str(BUILD / "python")] + [p for p in [os.environ.get("PYTHONPATH")] if p])
