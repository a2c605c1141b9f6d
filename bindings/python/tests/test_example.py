"""The guide's Python example prints exactly its expected output."""
import pathlib
import subprocess
import sys

EXAMPLES = pathlib.Path(__file__).resolve().parent.parent / "examples"


def test_dicom_display(library_path):
    done = subprocess.run([sys.executable, str(EXAMPLES / "dicom_display.py"), library_path],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout == (EXAMPLES / "expected" / "dicom_display.txt").read_text()
