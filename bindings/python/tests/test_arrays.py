"""How arrays map to the library's buffers: top row first, results consistent
with their rectangles, and every argument checked before a call."""
import numpy as np
import pytest

import zypdynamicoperations as zyp
from conftest import display_image


def rows_reversed(image, cls):
    return image[:, ::-1] if cls is zyp.ZYP8bitThreeChannels else image[::-1]


def test_turns_and_flips_are_those_of_the_shown_image(make, image_class):
    """Row 0 is the top row: 90 degrees turns the array as numpy.rot90 does."""
    ops = make(image_class)
    image = display_image(image_class, 20, 31, np.random.default_rng(6))
    axes = (1, 2) if image_class is zyp.ZYP8bitThreeChannels else (0, 1)
    ops.rotate.initialize((0, 0, 31, 20))
    for angle, turns in ((90, 1), (180, 2), (270, -1), (0, 0)):
        assert np.array_equal(ops.rotate.rotate(image, angle).image, np.rot90(image, turns, axes))
    flipped = image.copy()
    ops.flip_vertical.initialize(20, 31)
    ops.flip_vertical.flip(flipped)
    assert np.array_equal(flipped, np.flip(image, axes[0]))
    ops.flip_horizontal.initialize(20, 31)
    ops.flip_horizontal.flip(flipped)
    assert np.array_equal(flipped, np.flip(np.flip(image, axes[0]), axes[1]))


@pytest.mark.parametrize("rect", [(-16, -12, 16, 12), (3, -40, 23, -10), (100, 100, 500, 400)])
def test_zoom_result_is_the_part_its_rectangle_shows(make, rect):
    """At factor 1 the result is the source's rows and columns under the
    returned rectangle, the source centred on the display rectangle."""
    ops = make(zyp.ZYP8bit)
    source = display_image(zyp.ZYP8bit, 40, 50, np.random.default_rng(7))
    ops.zoom.initialize(rect, 40, 50)
    image, shown = ops.zoom.zoom(source, 1.0)
    centre_x = rect[0] + int((rect[2] - rect[0]) / 2)
    centre_y = rect[1] + int((rect[3] - rect[1]) / 2)
    left, top = shown.left - (centre_x - 25), shown.top - (centre_y - 20)
    assert np.array_equal(image, source[top:top + shown.height, left:left + shown.width])


@pytest.mark.parametrize("lens", [(-20, -16, 0, 4), (-10, -20, 10, 0), (0, 0, 24, 20)])
def test_lens_is_the_part_of_the_array_it_covers(make, lens):
    """Lens coordinates are the array's, relative to its centre: at factor 1
    and an identity window the picture is the array's part under the lens."""
    ops = make(zyp.ZYP8bit)
    source = display_image(zyp.ZYP8bit, 40, 48, np.random.default_rng(10))
    ops.magnifier.initialize(40, 48, 128.0, 256.0)
    picture, placed = ops.magnifier.magnify(source, lens, 1.0)
    assert np.array_equal(picture, source[placed.top + 20:placed.bottom + 20, placed.left + 24:placed.right + 24])


def test_results_chain_without_copies(make):
    """A result is a view of the library's buffer, which the next call reads in place."""
    ops = make(zyp.ZYP16bit)
    samples = np.arange(64 * 48, dtype=np.uint16).reshape(64, 48)
    ops.window_level.initialize(64, 48, high_bit=11)
    display = ops.window_level.apply_window(samples, 1536.0, 3072.0)
    assert rows_reversed(display, zyp.ZYP16bit).flags.c_contiguous
    ops.zoom.initialize((0, 0, 100, 100), 64, 48)
    zoomed, _ = ops.zoom.zoom(display, 1.0)
    assert np.array_equal(zoomed, display)
    # Flipping a view flips the buffer beneath it.
    ops.flip_horizontal.initialize(64, 48)
    assert ops.flip_horizontal.flip(display) is display
    assert np.array_equal(display, zoomed[:, ::-1])


def test_sixteen_bit_samples_in_any_byte_order(make):
    ops = make(zyp.ZYP16bit)
    samples = np.random.default_rng(8).integers(-1024, 3000, size=(17, 19), dtype=np.int16)
    ops.window_level.initialize(17, 19, pixel_representation=1, rescale_intercept=-1024.0)
    native = ops.window_level.apply_window(samples, 40.0, 400.0)
    swapped = ops.window_level.apply_window(samples.astype(">i2"), 40.0, 400.0)
    assert np.array_equal(native, swapped)
    unsigned = ops.window_level.apply_window(samples.view(np.uint16), 40.0, 400.0)
    assert np.array_equal(native, unsigned)


def test_non_contiguous_sources_are_copied(make):
    ops = make(zyp.ZYP24bit)
    big = display_image(zyp.ZYP24bit, 40, 64, np.random.default_rng(9))
    part = big[::2, 10:42]
    ops.zoom.initialize((0, 0, 100, 100), 20, 32)
    assert np.array_equal(ops.zoom.zoom(part, 1.0).image, part)


@pytest.mark.parametrize("cls, bad, error", [
    (zyp.ZYP8bit, np.zeros((20, 30), np.uint16), TypeError),          # 16-bit samples where bytes are read
    (zyp.ZYP8bit, np.zeros((30, 20), np.uint8), ValueError),          # height and width swapped
    (zyp.ZYP8bit, [[0] * 30] * 20, TypeError),                        # not an array
    (zyp.ZYP24bit, np.zeros((3, 20, 30), np.uint8), ValueError),      # planes where pixels are interleaved
    (zyp.ZYP8bitThreeChannels, np.zeros((20, 30, 3), np.uint8), ValueError),
    (zyp.ZYP16bit, np.zeros((20, 30), np.int16), TypeError),          # the zoom takes display bytes
    (zyp.ZYP8bit, np.zeros((20, 30), np.float32), TypeError),
])
def test_sources_are_checked_before_the_call(make, cls, bad, error):
    ops = make(cls)
    ops.zoom.initialize((0, 0, 100, 100), 20, 30)
    with pytest.raises(error):
        ops.zoom.zoom(bad, 1.0)


def test_window_level_checks_its_samples(make):
    ops = make(zyp.ZYP16bit)
    ops.window_level.initialize(20, 30)
    with pytest.raises(TypeError):
        ops.window_level.apply_window(np.zeros((20, 30), np.uint8), 100.0, 50.0)
    with pytest.raises(TypeError):
        ops.window_level.apply_window(np.zeros((20, 30), np.uint32), 100.0, 50.0)
    with pytest.raises(ValueError):
        ops.window_level.apply_window(np.zeros((20, 31), np.uint16), 100.0, 50.0)


def test_flips_need_writable_memory_of_their_own(make):
    ops = make(zyp.ZYP8bit)
    ops.flip_vertical.initialize(20, 30)
    image = np.zeros((20, 30), np.uint8)
    image.flags.writeable = False
    with pytest.raises(ValueError):
        ops.flip_vertical.flip(image)
    with pytest.raises(ValueError):  # a copy would be flipped, not the caller's array
        ops.flip_vertical.flip(np.zeros((20, 60), np.uint8)[:, ::2])
    with pytest.raises(ValueError):
        ops.flip_vertical.flip(np.zeros((20, 30), np.uint8), return_value=0)


@pytest.mark.parametrize("call", [
    lambda ops: ops.zoom.initialize((0, 0, 2 ** 31, 10), 20, 30),
    lambda ops: ops.flip_vertical.initialize(20.0, 30),
    lambda ops: ops.magnifier.place_lens((0, 0, 10)),
    lambda ops: ops.magnifier.set_fill_value(True),
])
def test_integers_must_fit_the_library(make, call):
    with pytest.raises((TypeError, ValueError)):
        call(make(zyp.ZYP8bit))


def test_failures_carry_the_library_text(make):
    ops = make(zyp.ZYP8bit)
    with pytest.raises(zyp.OperationError, match="IZoom.GetZoomRect failed: Initialization error") as raised:
        ops.zoom.zoom(np.zeros((20, 30), np.uint8), 2.0)
    assert raised.value.error_text == "Initialization error"
    ops.bicubic_zoom.initialize((0, 0, 100, 100), 20, 30)
    with pytest.raises(zyp.OperationError) as raised:
        ops.bicubic_zoom.get_buffer_size(0.5)
    assert raised.value.error_text == "Destination buffer too small"
    ops.rotate.initialize((0, 0, 30, 20))
    with pytest.raises(zyp.OperationError) as raised:
        ops.rotate.rotate(np.zeros((20, 30), np.uint8), 45.0)
    assert raised.value.error_text == ""


def test_a_closed_object_refuses_calls(make):
    ops = make(zyp.ZYP8bit)
    ops.close()
    for call in (lambda: ops.zoom.get_error_text(), lambda: ops.flip_vertical.initialize(20, 30),
                 lambda: ops.window_level.get_output_size()):
        with pytest.raises(ValueError, match="closed"):
            call()
    ops.close()
