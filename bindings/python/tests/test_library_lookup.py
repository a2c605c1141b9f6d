"""The module the package loads: the one named by path, else the one the
registry file names for the class, as the C++ hosts find it."""
import os
import subprocess
import sys

import pytest

import zypdynamicoperations as zyp

# Each lookup in a fresh interpreter: a loaded module stays loaded.
LOAD_EVERY_CLASS = """
import zypdynamicoperations as zyp
for cls in zyp.CLASSES:
    with cls() as ops:
        pass
print(zyp.load(clsid=zyp.ZYP8bit._format.clsid).path)
"""


def run_python(code, **environment):
    env = {k: v for k, v in os.environ.items() if k not in ("ZYP_REGISTRY_FILE", "XDG_DATA_HOME", "HOME")}
    env.update(environment)
    return subprocess.run([sys.executable, "-c", code], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True)


def registry_entry(path):
    """What zyp-regsvr writes for each class, by hand, with the path's escapes."""
    quoted = path.replace("\\", "\\\\").replace('"', '\\"')
    lines = ["REGEDIT4", ""]
    for cls in zyp.CLASSES:
        lines += ["[HKEY_CLASSES_ROOT\\CLSID\\%s\\InprocServer32]" % cls._format.clsid, '@="%s"' % quoted,
                  '"ThreadingModel"="Apartment"', ""]
    return "\n".join(lines)


def test_registered_by_zyp_regsvr(library_path, tmp_path):
    regsvr = os.environ.get("ZYP_REGSVR")
    if not regsvr:
        pytest.skip("no zyp-regsvr in this build")
    registry = tmp_path / "registry.reg"
    subprocess.run([regsvr, "-s", library_path], env=dict(os.environ, ZYP_REGISTRY_FILE=str(registry)), check=True)
    done = run_python(LOAD_EVERY_CLASS, ZYP_REGISTRY_FILE=str(registry))
    assert done.returncode == 0, done.stderr
    assert os.path.samefile(done.stdout.strip(), library_path)


@pytest.mark.parametrize("where", ["XDG_DATA_HOME", "HOME"])
def test_registry_file_in_the_user_data_folder(library_path, tmp_path, where):
    folder = tmp_path / ("" if where == "XDG_DATA_HOME" else ".local/share") / "ZYPDynamicOperations"
    folder.mkdir(parents=True)
    # A path with a quote and a backslash, as the file escapes them.
    odd = tmp_path / 'lib "odd" \\ name.so'
    odd.symlink_to(library_path)
    (folder / "registry.reg").write_text(registry_entry(str(odd)))
    done = run_python(LOAD_EVERY_CLASS, **{where: str(tmp_path)})
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == str(odd)


def test_unregistered_class_names_the_registry_file(tmp_path):
    missing = tmp_path / "none.reg"
    done = run_python("import zypdynamicoperations as zyp\nzyp.ZYP24bit()", ZYP_REGISTRY_FILE=str(missing))
    assert done.returncode != 0
    assert "LibraryError" in done.stderr and "{A2C4F9E0-FBF0-4588-B8B0-EC4F7B24CD95}" in done.stderr
    assert str(missing) in done.stderr


def test_explicit_path_wins_over_the_registry(library_path, tmp_path):
    (tmp_path / "registry.reg").write_text(registry_entry(str(tmp_path / "elsewhere.so")))
    code = "import sys, zypdynamicoperations as zyp\nwith zyp.ZYP16bit(sys.argv[1]) as ops: print(ops.library.path)"
    env = dict(os.environ, ZYP_REGISTRY_FILE=str(tmp_path / "registry.reg"))
    done = subprocess.run([sys.executable, "-c", code, library_path], env=env, stdout=subprocess.PIPE, text=True)
    assert os.path.samefile(done.stdout.strip(), library_path)


def test_a_file_that_is_no_module_is_refused(tmp_path):
    fake = tmp_path / "libfake.so"
    fake.write_bytes(b"not a library")
    with pytest.raises(zyp.LibraryError, match="cannot load the library"):
        zyp.ZYP8bit(str(fake))
