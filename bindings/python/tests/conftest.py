"""What every test needs: the module under test and the C++ program that makes
the same calls. ctest names both in the environment; run by hand, give
ZYP_LIBRARY and ZYP_REFERENCE_CALLS from a build folder."""
import os
import re
import subprocess

import numpy as np
import pytest

import zypdynamicoperations as zyp


def _named(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.fail("%s is not set: run the tests through ctest, or set it to the build's file" % variable)
    return path


@pytest.fixture(scope="session")
def library_path():
    return _named("ZYP_LIBRARY")


@pytest.fixture(scope="session")
def reference():
    """run(cases) -> one (fields, bytes) per case; a case is (line, input bytes)."""
    program = _named("ZYP_REFERENCE_CALLS")
    library = _named("ZYP_LIBRARY")

    def run(cases):
        stdin = b"".join(b"%s %d\n%s" % (line.encode(), len(data), data) for line, data in cases)
        out = subprocess.run([program, library], input=stdin, stdout=subprocess.PIPE, check=True).stdout
        answers = []
        position = 0
        for _ in cases:
            end = out.index(b"\n", position)
            fields = dict(re.findall(r'(\w+)=("[^"]*"|\S+)', out[position:end].decode()))
            count = int(fields["bytes"])
            answers.append((fields, out[end + 1:end + 1 + count]))
            position = end + 1 + count
        assert position == len(out)
        return answers

    return run


@pytest.fixture(params=zyp.CLASSES, ids=lambda c: c.__name__)
def image_class(request):
    return request.param


@pytest.fixture
def make(library_path):
    """make(cls) -> an object of the class from the module under test, closed after the test."""
    made = []

    def create(cls):
        made.append(cls(library_path))
        return made[-1]

    yield create
    for obj in made:
        obj.close()


def library_bytes(image, cls):
    """An array's bytes as the library holds them: bottom row first, packed."""
    rows = image[:, ::-1] if cls is zyp.ZYP8bitThreeChannels else image[::-1]
    return np.ascontiguousarray(rows).astype(rows.dtype.newbyteorder("<"), copy=False).tobytes()


def display_image(cls, height, width, rng):
    """Random display bytes in the class's layout."""
    shape = {zyp.ZYP24bit: (height, width, 3), zyp.ZYP8bitThreeChannels: (3, height, width)}.get(cls, (height, width))
    return rng.integers(0, 256, size=shape, dtype=np.uint8)
