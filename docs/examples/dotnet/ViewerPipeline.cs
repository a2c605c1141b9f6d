// The viewer pipeline of section 5 in C#, through the managed API: window
// level, bicubic zoom, a magnifier lens over the zoomed picture, a quarter turn
// and a mirror. It prints what viewer_pipeline.cpp prints.
//   mono ViewerPipeline.exe [LIBRARY]    (Linux; without LIBRARY: the registered one)
using System;
using ZYP_image;
using ZYPDynamicOperations;

static class ViewerPipeline
{
    static uint Checksum(byte[] bytes)
    {
        uint hash = 2166136261u;
        foreach (byte b in bytes) hash = unchecked((hash ^ b) * 16777619u);
        return hash;
    }

    static void Report(string step, RECT r, byte[] bytes)
    {
        Console.WriteLine("{0,-14} rect ({1}, {2}, {3}, {4}), {5} bytes, checksum {6:X8}", step, r.left, r.top, r.right,
                          r.bottom, bytes.Length, Checksum(bytes));
    }

    // Copies a picture whose top-left corner is at display (left, top) into the one shown at target.
    static void Overlay(byte[] shown, RECT target, Picture picture, int left, int top)
    {
        int targetWidth = target.right - target.left;
        for (int y = Math.Max(top, target.top); y < Math.Min(top + picture.Height, target.bottom); ++y) {
            for (int x = Math.Max(left, target.left); x < Math.Min(left + picture.Width, target.right); ++x) {
                // Display rows count downward, memory rows upward from the bottom row.
                int targetRow = target.bottom - 1 - y, pictureRow = top + picture.Height - 1 - y;
                shown[targetRow * targetWidth + (x - target.left)] = picture.Pixels[pictureRow * picture.Width + (x - left)];
            }
        }
    }

    [STAThread]
    static int Main(string[] args)
    {
        // 160 rows of 200 samples: air, a soft-tissue disc with a bone ring; stored = real + 1024.
        const int height = 160, width = 200;
        const float slope = 1.0f, intercept = -1024.0f;
        var image = new ushort[height * width];
        for (int i = 0; i < height; ++i) {
            for (int j = 0; j < width; ++j) {
                int dx = j - width / 2, dy = i - height / 2, r2 = dx * dx + dy * dy;
                int real = r2 < 50 * 50 ? 40 + (i + j) % 32 : (r2 < 60 * 60 ? 700 : -1000);
                image[i * width + j] = (ushort)(real - (int)intercept);
            }
        }
        double center = (40.0 - intercept) / slope, windowWidth = 400.0 / slope;

        try {
            // One 16bit object carries every operation; Dispose releases it.
            using (var ops = new DynamicOperations16bit(args.Length > 0 ? args[0] : null)) {
                // 1. Window level: one display byte per pixel.
                ops.WindowLevel.Initialize(height, width, 0, 11, slope, intercept);
                byte[] windowed = ops.WindowLevel.ApplyWindow(image, center, windowWidth);

                // 2. Bicubic zoom into a 320 x 240 display rectangle centred on the display origin.
                const double factor = 1.5;
                ops.BicubicZoom.Initialize(new RECT(-160, -120, 160, 120), height, width);
                RECT shownRect = ops.BicubicZoom.GetZoomRect(factor);
                byte[] shown = ops.BicubicZoom.Zoom(windowed, factor);
                Report("zoom", shownRect, shown);

                // 3. A 40 x 40 lens over the image's centre, x2, drawn where the lens lies on the zoomed picture.
                ops.Magnifier.Initialize(height, width, 11, 0, factor, 1.0, center, windowWidth, slope, intercept);
                var lens = new RECT(-20, -20, 20, 20);
                Picture lensPicture = ops.Magnifier.MagnifyWithWindow(image, lens, 2.0, center, windowWidth);
                int lensX = (int)((lens.left + lens.right) / 2 * factor), lensY = (int)((lens.top + lens.bottom) / 2 * factor);
                Overlay(shown, shownRect, lensPicture, lensX - lensPicture.Width / 2, lensY - lensPicture.Height / 2);
                Console.WriteLine("lens picture   {0} x {1}", lensPicture.Width, lensPicture.Height);
                Report("with lens", shownRect, shown);

                // 4. A quarter turn counter-clockwise about the picture's centre.
                ops.Rotate.Initialize(shownRect);
                RECT turnedRect = ops.Rotate.GetRotateRect(90.0);
                byte[] turned = ops.Rotate.Rotate(shown, 90.0);
                Report("rotate 90", turnedRect, turned);

                // 5. Mirrored left to right, in place.
                ops.FlipHorizontal.Initialize(turnedRect.bottom - turnedRect.top, turnedRect.right - turnedRect.left);
                ops.FlipHorizontal.Flip(turned);
                Report("flip", turnedRect, turned);
            }
        } catch (OperationException e) {
            Console.WriteLine(e.Message);
            return 1;
        }
        return 0;
    }
}
