"""Every interface of every class gives through the package what a C++ host
gets from the same calls on the same module: the same success or failure, error
text, rectangles, sizes and bytes. Each case uses a new object on both sides."""
import numpy as np
import pytest

import zypdynamicoperations as zyp
from conftest import display_image, library_bytes

CLASS_INDEX = {cls: i for i, cls in enumerate(zyp.CLASSES)}


def picture_size(image, cls):
    """Height and width of an array in the class's layout."""
    return image.shape[1:] if cls is zyp.ZYP8bitThreeChannels else image.shape[:2]


def rect_text(rect):
    return ",".join(str(v) for v in rect)


def outcome(call):
    """(failed, error text, value) of a package call."""
    try:
        return False, "", call()
    except zyp.OperationError as error:
        return True, error.error_text, None


def compare(reference, cases):
    """cases: (line, input bytes, check(fields, bytes)) with check asserting."""
    answers = reference([(line, data) for line, data, _ in cases])
    for (line, _, check), (fields, data) in zip(cases, answers):
        try:
            check(fields, data)
        except AssertionError as error:
            raise AssertionError("case %r: %s" % (line, error)) from None


ZOOM_CASES = [
    # (height, width), display rectangle, factor, factor_y (None: the one-factor methods)
    ((23, 37), (0, 0, 400, 300), 1.5, None),      # the zoomed image fits whole
    ((23, 37), (-20, -18, 20, 18), 2.25, None),   # clipped to a box about the origin
    ((61, 64), (5, -30, 45, 2), 1.75, 1.25),      # off-centre box: flush against edges
    ((40, 48), (-50, -40, 70, 60), 0.9, 2.5),
    ((16, 16), (0, 0, 100, 100), 1.0, None),      # an exact copy
    ((61, 64), (0, 0, 400, 300), 0.8, None),
    ((30, 30), (0, 0, 100, 100), 0.5, None),      # 15 x 15: refused
    ((61, 64), (0, 0, 15, 100), 2.0, None),       # a rectangle 15 wide: refused
]


@pytest.mark.parametrize("interface", ["zoom", "bicubic_zoom"])
def test_zoom(reference, make, image_class, interface):
    rng = np.random.default_rng(1)
    cases = []
    for (height, width), rect, fx, fy in ZOOM_CASES:
        source = display_image(image_class, height, width, rng)
        line = "%s %d %s %d %d %r %r %d" % ("zoom" if interface == "zoom" else "bicubic", CLASS_INDEX[image_class],
                                            " ".join(map(str, rect)), height, width, fx,
                                            fx if fy is None else fy, fy is not None)

        def check(fields, data, source=source, rect=rect, height=height, width=width, fx=fx, fy=fy):
            zoom = getattr(make(image_class), interface)
            zoom.initialize(rect, height, width)
            failed, text, result = outcome(lambda: zoom.zoom(source, fx, fy))
            assert failed == (fields["written"] == "0"), fields
            assert text == fields["error"].strip('"')
            if not failed:
                assert rect_text(result.rect) == fields["rect"]
                assert picture_size(result.image, image_class) == (result.rect.height, result.rect.width)
                assert library_bytes(result.image, image_class) == data

        cases.append((line, library_bytes(source, image_class), check))
    compare(reference, cases)


ROTATE_CASES = [((23, 37), (0, 0)), ((16, 16), (-7, 3)), ((61, 64), (5, -9))]


def test_rotate(reference, make, image_class):
    rng = np.random.default_rng(2)
    cases = []
    shapes = [(size, at, angle) for size, at in ROTATE_CASES for angle in (0.0, 90.0, 180.0, 270.0)]
    shapes += [((23, 37), (0, 0), 45.0), ((15, 40), (0, 0), 90.0)]  # refused: the angle, a side below 16
    for (height, width), (left, top), angle in shapes:
        source = display_image(image_class, height, width, rng)
        rect = (left, top, left + width, top + height)
        line = "rotate %d %s %r" % (CLASS_INDEX[image_class], " ".join(map(str, rect)), angle)

        def check(fields, data, source=source, rect=rect, angle=angle):
            rotate = make(image_class).rotate
            rotate.initialize(rect)
            failed, text, result = outcome(lambda: rotate.rotate(source, angle))
            assert failed == (fields["written"] == "0"), fields
            assert text == fields["error"].strip('"')
            if not failed:
                assert rect_text(result.rect) == fields["rect"]
                assert library_bytes(result.image, image_class) == data

        cases.append((line, library_bytes(source, image_class), check))
    compare(reference, cases)


def stored_samples(image_class, height, width, high_bit, signed, rng):
    shape = {zyp.ZYP24bit: (height, width, 3), zyp.ZYP8bitThreeChannels: (3, height, width)}.get(
        image_class, (height, width))
    if image_class is not zyp.ZYP16bit:
        return rng.integers(0, 256, size=shape, dtype=np.uint8)
    if signed:
        return rng.integers(-2 ** high_bit, 2 ** high_bit, size=shape, dtype=np.int16)
    return rng.integers(0, 2 ** (high_bit + 1), size=shape, dtype=np.uint16)


# (pixel representation, high bit, slope, intercept, window centre and width or None for the automatic window)
WINDOWS_8 = [(0, 7, 1.0, 0.0, (100.5, 40.0)), (0, 7, 1.0, 0.0, (-50.0, 600.0)), (0, 7, 1.0, 0.0, (200.0, 0.5)),
             (0, 7, 1.0, 0.0, None)]
WINDOWS_16 = [(0, 11, 1.0, 0.0, (1000.0, 300.0)), (0, 11, 1.0, 0.0, None), (1, 15, 1.0, -1024.0, (40.0, 400.0)),
              (1, 15, 1.0, -1024.0, (-500.0, 1500.0)), (1, 15, 1.0, -1024.0, None), (0, 15, 0.5, 10.0, (500.0, 800.0))]


def test_window_level(reference, make, image_class):
    rng = np.random.default_rng(3)
    cases = []
    windows = WINDOWS_16 if image_class is zyp.ZYP16bit else WINDOWS_8
    for height, width in ((23, 37), (1, 40)):
        for representation, high_bit, slope, intercept, window in windows:
            source = stored_samples(image_class, height, width, high_bit, representation == 1, rng)
            centre, window_width = window or (0.0, 0.0)
            line = "window %d %d %d %d %d %r %r %d %r %r" % (CLASS_INDEX[image_class], height, width, representation,
                                                             high_bit, slope, intercept, window is None, centre,
                                                             window_width)

            def check(fields, data, source=source, height=height, width=width, settings=(
                    representation, high_bit, slope, intercept), window=window):
                level = make(image_class).window_level
                assert level.initialize(height, width, *settings) == (fields["init"] == "1")
                if window is None:
                    failed, text, image = outcome(lambda: level.apply_auto_window(source))
                else:
                    failed, text, image = outcome(lambda: level.apply_window(source, *window))
                assert failed == (fields["read"] == "0"), fields
                assert text == fields["error"].strip('"')
                assert level.get_window_center() == float(fields["center"])
                assert level.get_window_width() == float(fields["width"])
                assert image.dtype == np.uint8 and image.shape == source.shape
                assert library_bytes(image, image_class) == data

            cases.append((line, library_bytes(source, image_class), check))
    compare(reference, cases)


LENSES = [(-16, -16, 16, 16), (10, -40, 50, -4), (-60, -60, -20, -20)]  # inside, at an edge, off a corner
DISPLAYS = [(1.0, 1.0), (1.5, 1.0), (1.0, 2.0)]  # display scale, aspect ratio


def test_magnifier(reference, make, image_class):
    rng = np.random.default_rng(4)
    sixteen = image_class is zyp.ZYP16bit
    high_bit = 11 if sixteen else 7
    centre, window_width = (2048.0, 4096.0) if sixteen else (128.0, 256.0)
    second_window = (1500.0, 900.0) if sixteen else (90.0, 60.0)
    calls = [(mode, factor) for mode, factor in ((0, 2.0), (1, 2.0), (2, 1.5))]
    cases = []
    for height, width in ((61, 64), (40, 48)):
        source = stored_samples(image_class, height, width, high_bit, False, rng)
        plans = [(d, lens, call) for d in DISPLAYS for lens in LENSES for call in calls]
        plans += [((1.0, 1.0), LENSES[0], (0, 0.25)), ((0.0, 1.0), LENSES[0], (0, 2.0))]  # refused: too small, scale 0
        for (scale, aspect), lens, (mode, factor) in plans:
            line = "magnify %d %d %d %d 0 %r %r %r %r 1.0 0.0 421 %s %r %d %r %r" % (
                CLASS_INDEX[image_class], height, width, high_bit, scale, aspect, centre, window_width,
                " ".join(map(str, lens)), factor, mode, *second_window)

            def check(fields, data, source=source, height=height, width=width, scale=scale, aspect=aspect,
                      lens=lens, mode=mode, factor=factor):
                magnifier = make(image_class).magnifier
                magnifier.initialize(height, width, centre, window_width, high_bit=high_bit, display_scale=scale,
                                     aspect_ratio=aspect)
                magnifier.set_fill_value(421)
                assert rect_text(magnifier.place_lens(lens)) == fields["placed"]
                assert magnifier.get_region_size(lens) == int(fields["region"])
                if mode == 2:
                    failed, text, result = outcome(lambda: magnifier.magnify_with_window(source, lens, factor,
                                                                                         *second_window))
                else:
                    failed, text, result = outcome(lambda: magnifier.magnify(source, lens, factor, mode == 1))
                assert failed == (fields["result"] == "0"), fields
                assert text == fields["error"].strip('"')
                if not failed:
                    assert rect_text(result.placed) == fields["placed"]
                    picture_height, picture_width = picture_size(result.image, image_class)
                    assert picture_width + 65536 * picture_height == int(fields["result"])
                    assert library_bytes(result.image, image_class) == data

            cases.append((line, library_bytes(source, image_class), check))
    compare(reference, cases)


@pytest.mark.parametrize("interface, operation", [("flip_vertical", "flipv"), ("flip_horizontal", "fliph")])
def test_flips(reference, make, image_class, interface, operation):
    rng = np.random.default_rng(5)
    cases = []
    for height, width in ((16, 16), (23, 37), (61, 64), (15, 40), (40, 15)):
        image = display_image(image_class, height, width, rng)
        line = "%s %d %d %d 7" % (operation, CLASS_INDEX[image_class], height, width)

        def check(fields, data, image=image, height=height, width=width):
            flip = getattr(make(image_class), interface)
            flip.initialize(height, width)
            before = image.copy()
            failed, text, result = outcome(lambda: flip.flip(image, 7))
            assert failed == (fields["result"] == "0"), fields
            assert text == fields["error"].strip('"') == ""
            if failed:
                assert np.array_equal(image, before)
            else:
                assert result is image
                assert library_bytes(image, image_class) == data

        cases.append((line, library_bytes(image, image_class), check))
    compare(reference, cases)
