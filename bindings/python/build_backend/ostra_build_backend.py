"""A PEP 517 build backend for the ostra package, from the standard
library alone, so that pip builds the wheel with no package index.

The wheel holds the ostra package, the C library copied into it and the
licence files. The C library is the file OSTRA_C_LIBRARY names, or else
the stripped copy the repository's "linux" preset makes for the packages
(build/linux/packaged). A .dll
makes a Windows x86-64 wheel; anything else a wheel for the building
machine's platform. Only wheels are built: the package is installed from
the tree or from a wheel.
"""

import base64
import hashlib
import os
import re
import sysconfig
import zipfile
from typing import Dict, List, Optional, Tuple

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
PACKAGE = "ostra"
LIBRARY_VARIABLE = "OSTRA_C_LIBRARY"


def _project() -> Dict[str, str]:
    """The [project] strings of pyproject.toml that the metadata needs."""
    with open(os.path.join(HERE, "pyproject.toml"), encoding="utf-8") as stream:
        text = stream.read()
    section = re.search(r"^\[project\]\n(.*?)(?=^\[|\Z)", text, re.M | re.S)
    found = {}
    for key, value in re.findall(r'^([\w-]+) = "([^"]*)"', section.group(1) if section else "",
                                 re.M):
        found[key] = value
    licence = re.search(r'^license = \{ text = "([^"]*)" \}', text, re.M)
    found["license"] = licence.group(1) if licence else ""
    return found


def _library() -> str:
    named = os.environ.get(LIBRARY_VARIABLE, "")
    candidates = [named] if named else [
        os.path.join(REPOSITORY, "build", "linux", "packaged", "libostra_feature_manager_c.so.1")]
    for candidate in candidates:
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    raise RuntimeError("no C library to put in the wheel: build the repository "
                       "(cmake --workflow --preset linux) or name the library's file in %s "
                       "(looked for %s)" % (LIBRARY_VARIABLE, ", ".join(candidates)))


def _shipped_name(library: str) -> str:
    if library.lower().endswith(".dll"):
        return "ostra_feature_manager_c.dll"
    if library.endswith(".dylib"):
        return "libostra_feature_manager_c.dylib"
    return "libostra_feature_manager_c.so.1"


def _platform_tag(library: str) -> str:
    if library.lower().endswith(".dll"):
        return "win_amd64"
    return re.sub(r"[-.]", "_", sysconfig.get_platform())


def _dist_info(project: Dict[str, str], tag: str) -> Dict[str, bytes]:
    name, version = project["name"], project["version"]
    metadata = "\n".join([
        "Metadata-Version: 2.1", "Name: " + name, "Version: " + version,
        "Summary: " + project.get("description", ""),
        "Requires-Python: " + project.get("requires-python", ""),
        "License: " + project.get("license", ""), "", ""])
    wheel = "\n".join(["Wheel-Version: 1.0", "Generator: ostra_build_backend", "Root-Is-Purelib: false",
                       "Tag: py3-none-" + tag, "", ""])
    entry_points = "[pytest11]\nostra = ostra.pytest_plugin\n"
    return {"METADATA": metadata.encode(), "WHEEL": wheel.encode(),
            "entry_points.txt": entry_points.encode(), "top_level.txt": b"ostra\n"}


def _files(library: str) -> List[Tuple[str, str]]:
    """(name in the wheel, file on disk) for everything the wheel holds
    beside its metadata."""
    files = []
    package_dir = os.path.join(HERE, PACKAGE)
    for entry in sorted(os.listdir(package_dir)):
        if entry.endswith(".py") or entry == "py.typed":
            files.append((PACKAGE + "/" + entry, os.path.join(package_dir, entry)))
    files.append((PACKAGE + "/" + _shipped_name(library), library))
    return files


def _record_line(name: str, data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def get_requires_for_build_wheel(config_settings: Optional[dict] = None) -> List[str]:
    return []


def prepare_metadata_for_build_wheel(metadata_directory: str,
                                     config_settings: Optional[dict] = None) -> str:
    project = _project()
    dist_info = "%s-%s.dist-info" % (project["name"], project["version"])
    target = os.path.join(metadata_directory, dist_info)
    os.makedirs(target, exist_ok=True)
    for name, data in _dist_info(project, _platform_tag(_library())).items():
        with open(os.path.join(target, name), "wb") as stream:
            stream.write(data)
    return dist_info


def build_wheel(wheel_directory: str, config_settings: Optional[dict] = None,
                metadata_directory: Optional[str] = None) -> str:
    project = _project()
    library = _library()
    tag = _platform_tag(library)
    dist_info = "%s-%s.dist-info" % (project["name"], project["version"])
    wheel_name = "%s-%s-py3-none-%s.whl" % (project["name"], project["version"], tag)
    licences = [os.path.join(REPOSITORY, "LICENSE")]
    licences += [os.path.join(REPOSITORY, "licenses", name)
                 for name in ("Boost-1.0.txt", "GCC-runtime.txt", "GPL-3.0.txt")]
    if tag.startswith("win"):
        licences.append(os.path.join(REPOSITORY, "licenses", "MinGW-w64-runtime.txt"))
    record = []
    path = os.path.join(wheel_directory, wheel_name)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as wheel:

        def add(name: str, data: bytes, mode: int = 0o644) -> None:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
            record.append(_record_line(name, data))

        for name, source in _files(library):
            with open(source, "rb") as stream:
                add(name, stream.read(), 0o755 if name.endswith((".so.1", ".dll", ".dylib")) else 0o644)
        for licence in licences:
            if os.path.isfile(licence):
                with open(licence, "rb") as stream:
                    add(dist_info + "/licenses/" + os.path.basename(licence), stream.read())
        for name, data in _dist_info(project, tag).items():
            add(dist_info + "/" + name, data)
        record.append(dist_info + "/RECORD,,")
        add_record = ("\n".join(record) + "\n").encode()
        info = zipfile.ZipInfo(dist_info + "/RECORD", date_time=(2020, 1, 1, 0, 0, 0))
        info.external_attr = (0o100644) << 16
        wheel.writestr(info, add_record)
    return wheel_name


