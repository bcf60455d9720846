"""The example of docs/python.md prints what the page says it prints."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from conftest import EXAMPLES, REPOSITORY


def test_the_page_s_example_prints_its_output_block(tmp_path: pathlib.Path) -> None:
    with open(os.path.join(REPOSITORY, "docs", "python.md"), encoding="utf-8") as stream:
        page = stream.read()
    found = re.search(r"\n```python\n(.*?)\n```\n\n```output\n(.*?)\n```\n", page, re.S)
    assert found, "docs/python.md has no python block followed by an output block"
    code, output = found.groups()
    shutil.copy(os.path.join(EXAMPLES, "features.xml"), str(tmp_path))
    (tmp_path / "example.py").write_text(code, encoding="utf-8")
    environment = dict(os.environ)
    # The same package as these tests import, wherever it is installed.
    import ostra
    environment["PYTHONPATH"] = os.path.dirname(os.path.dirname(ostra.__file__))
    if environment.get("OSTRA_C_LIBRARY"):
        environment["OSTRA_C_LIBRARY"] = os.path.abspath(ostra.library_path())
    run = subprocess.run([sys.executable, "example.py"], cwd=str(tmp_path), env=environment,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
    assert run.returncode == 0, run.stderr
    assert run.stdout == output + "\n"
