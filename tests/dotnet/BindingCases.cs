// The managed side of the comparison with binding_cases.cpp: the same calls on
// the same inputs through the managed API, printed in the same lines.
using System;
using System.Collections.Generic;
using ZYP_image;
using ZYPDynamicOperations;

static class BindingCases
{
    const int Height = 37;
    const int Width = 53;
    static string prefix;

    static byte[] Bytes(int count, uint seed)
    {
        var bytes = new byte[count];
        for (int i = 0; i < count; ++i) {
            seed = unchecked(seed * 1103515245u + 12345u);
            bytes[i] = (byte)(seed >> 16);
        }
        return bytes;
    }

    static string Sum(byte[] bytes, int count)
    {
        uint hash = 2166136261u;
        for (int i = 0; i < count; ++i) hash = unchecked((hash ^ bytes[i]) * 16777619u);
        return count + " bytes " + hash.ToString("X8");
    }

    static string Sum(byte[] bytes) { return Sum(bytes, bytes.Length); }

    static string Bits(double value) { return BitConverter.DoubleToInt64Bits(value).ToString("X16"); }

    static void Line(string call, string result) { Console.WriteLine(prefix + " " + call + ": " + result); }

    // Prints what call returns, or the library's text when it throws.
    static void Try(string call, Func<string> result)
    {
        string text;
        try {
            text = result();
        } catch (OperationException e) {
            text = "failed: " + e.ErrorText;
        }
        Line(call, text);
    }

    struct ZoomCase
    {
        public RECT Display;
        public double FactorX, FactorY;
        public bool XY;
        public ZoomCase(RECT display, double fx, double fy, bool xy)
        {
            Display = display;
            FactorX = fx;
            FactorY = fy;
            XY = xy;
        }
    }

    static readonly ZoomCase[] ZoomCases = {
        new ZoomCase(new RECT(0, 0, 53, 37), 1.0, 1.0, false),
        new ZoomCase(new RECT(10, 20, 110, 100), 1.7, 1.7, false),
        new ZoomCase(new RECT(10, 20, 110, 100), 3.0, 3.0, false),
        new ZoomCase(new RECT(-40, -30, 60, 50), 2.5, 1.25, true),
        new ZoomCase(new RECT(0, 0, 64, 64), 0.5, 0.75, true),
        new ZoomCase(new RECT(0, 0, 64, 64), 0.2, 0.2, false),
    };

    static void Zooms(ZoomOperation zoom, string name, string format, byte[] image)
    {
        prefix = format + " " + name;
        Try("GetBufferSize before Initialize", () => zoom.GetBufferSize(2.0).ToString());
        int n = 0;
        foreach (ZoomCase c in ZoomCases) {
            prefix = format + " " + name + " case " + n++;
            zoom.Initialize(c.Display, Height, Width);
            Try("GetZoomRect", () => (c.XY ? zoom.GetZoomRect(c.FactorX, c.FactorY) : zoom.GetZoomRect(c.FactorX)).ToString());
            int size;
            try {
                size = c.XY ? zoom.GetBufferSize(c.FactorX, c.FactorY) : zoom.GetBufferSize(c.FactorX);
            } catch (OperationException e) {
                Line("GetBufferSize", "failed: " + e.ErrorText);
                continue;
            }
            Line("GetBufferSize", size.ToString());
            Try("Zoom", () => Sum(c.XY ? zoom.Zoom(image, c.FactorX, c.FactorY) : zoom.Zoom(image, c.FactorX)));
        }
    }

    static void Rotates(RotateOperation rotate, string format, byte[] image)
    {
        rotate.Initialize(new RECT(5, 7, 5 + Width, 7 + Height));
        foreach (double angle in new[] { 0.0, 90.0, 180.0, 270.0, 45.0 }) {
            prefix = format + " IRotate " + (int)angle;
            Try("GetRotateRect", () => rotate.GetRotateRect(angle).ToString());
            int size;
            try {
                size = rotate.GetBufferSize(angle);
            } catch (OperationException e) {
                Line("GetBufferSize", "failed: " + e.ErrorText);
                continue;
            }
            Line("GetBufferSize", size.ToString());
            Try("Rotate", () => Sum(rotate.Rotate(image, angle)));
        }
    }

    class Samples
    {
        public int PixelRepresentation, HighBit;
        public float Slope, Intercept;
        public double[][] Windows;
    }

    // apply and applyAuto take the samples in the form the format's API wants
    // (bytes, ushort or short) and write into the buffer given.
    static void WindowLevels(WindowLevelOperation level, string format, Samples s, string name,
                             Func<byte[], double, double, int> apply, Func<byte[], int> applyAuto)
    {
        prefix = format + " IWindowLevel " + name;
        Try("Initialize", () => {
            level.Initialize(Height, Width, s.PixelRepresentation, s.HighBit, s.Slope, s.Intercept);
            return "ok";
        });
        int size = level.OutputSize;
        Line("GetOutputSize", size.ToString());
        var output = new byte[size];
        foreach (double[] w in s.Windows) Try("ApplyWindow", () => apply(output, w[0], w[1]) + " read, " + Sum(output));
        Try("ApplyAutoWindow", () => applyAuto(output) + " read, " + Sum(output));
        Line("window", Bits(level.WindowCenter) + " " + Bits(level.WindowWidth));
        Try("Initialize 1 row", () => {
            level.Initialize(1, Width, s.PixelRepresentation, s.HighBit, s.Slope, s.Intercept);
            return "ok";
        });
    }

    static void Magnifiers(MagnifierOperation magnifier, string format, Samples s,
                           Func<RECT, double, bool, Picture> magnify, Func<RECT, double, double, double, Picture> withWindow)
    {
        magnifier.Initialize(Height, Width, s.HighBit, s.PixelRepresentation, 1.25, 0.8, s.Windows[0][0], s.Windows[0][1],
                             s.Slope, s.Intercept);
        magnifier.SetFillValue(0x1234);
        RECT[] lenses = { new RECT(-10, -8, 14, 12), new RECT(20, 10, 40, 30), new RECT(-3, -3, 3, 3) };
        int n = 0;
        foreach (RECT lens in lenses) {
            prefix = format + " IMagnifier lens " + n++;
            Try("PlaceLens", () => magnifier.PlaceLens(lens).ToString());
            Line("GetRegionSize", magnifier.GetRegionSize(lens).ToString());
            Func<Picture, string> show = p => p.Width + " x " + p.Height + ", " + Sum(p.Pixels);
            Try("Magnify", () => show(magnify(lens, 2.0, false)));
            Try("Magnify auto", () => show(magnify(lens, 2.0, true)));
            Try("MagnifyWithWindow", () => show(withWindow(lens, 3.0, s.Windows[1][0], s.Windows[1][1])));
            Try("Magnify factor 0", () => show(magnify(lens, 0.0, false)));
        }
    }

    static void Flips(FlipOperation flip, string name, string format, byte[] image)
    {
        prefix = format + " " + name;
        foreach (int height in new[] { Height, 15 }) {
            byte[] buffer = (byte[])image.Clone();
            flip.Initialize(height, Width);
            Try("Flip " + height + " rows", () => {
                flip.Flip(buffer);
                return Sum(buffer);
            });
        }
    }

    static T[] As<T>(byte[] bytes) where T : struct
    {
        var samples = new T[bytes.Length / 2];
        Buffer.BlockCopy(bytes, 0, samples, 0, bytes.Length);
        return samples;
    }

    static WindowLevelOperation ByteWindowLevel(DynamicOperations o)
    {
        if (o is DynamicOperations8bit) return ((DynamicOperations8bit)o).WindowLevel;
        if (o is DynamicOperations24bit) return ((DynamicOperations24bit)o).WindowLevel;
        return ((DynamicOperations8bitThreeChannels)o).WindowLevel;
    }

    static MagnifierOperation ByteMagnifier(DynamicOperations o)
    {
        if (o is DynamicOperations8bit) return ((DynamicOperations8bit)o).Magnifier;
        if (o is DynamicOperations24bit) return ((DynamicOperations24bit)o).Magnifier;
        return ((DynamicOperations8bitThreeChannels)o).Magnifier;
    }

    static int Main(string[] args)
    {
        string library = args.Length > 0 ? args[0] : null;
        var formats = new List<Tuple<string, DynamicOperations, int, int, int>> {
            Tuple.Create("8bit", (DynamicOperations)new DynamicOperations8bit(library), 1, 1, 1),
            Tuple.Create("16bit", (DynamicOperations)new DynamicOperations16bit(library), 1, 1, 2),
            Tuple.Create("24bit", (DynamicOperations)new DynamicOperations24bit(library), 3, 3, 1),
            Tuple.Create("8bitThreeChannels", (DynamicOperations)new DynamicOperations8bitThreeChannels(library), 3, 3, 1),
        };
        foreach (var f in formats) {
            string name = f.Item1;
            DynamicOperations o = f.Item2;
            int pixels = Height * Width;
            byte[] image = Bytes(pixels * f.Item3, 1);
            byte[] stored = Bytes(pixels * f.Item4 * f.Item5, 2);

            Zooms(o.Zoom, "IZoom", name, image);
            Zooms(o.BicubicZoom, "IBicubicZoom", name, image);
            Rotates(o.Rotate, name, image);
            Samples plain = f.Item5 == 2
                ? new Samples { PixelRepresentation = 0, HighBit = 11, Slope = 1, Intercept = 0,
                                Windows = new[] { new double[] { 2048, 4096 }, new double[] { 1000, 300 } } }
                : new Samples { PixelRepresentation = 0, HighBit = 7, Slope = 1, Intercept = 0,
                                Windows = new[] { new double[] { 128, 256 }, new double[] { 100.5, 40 } } };
            // Signed stored values; the slope decides whether they are read signed.
            var signedSamples = new Samples { PixelRepresentation = 1, HighBit = 15, Slope = 1, Intercept = -1024,
                                              Windows = new[] { new double[] { 0, 2000 }, new double[] { -300, 800 } } };
            var rescaled = new Samples { PixelRepresentation = 1, HighBit = 15, Slope = 2, Intercept = 50000,
                                         Windows = new[] { new double[] { 30000, 9000 }, new double[] { -300, 800 } } };
            var sixteen = o as DynamicOperations16bit;
            if (sixteen != null) {
                ushort[] unsignedSamples = As<ushort>(stored);
                short[] signedStored = As<short>(stored);
                WindowLevel16 level = sixteen.WindowLevel;
                WindowLevels(level, name, plain, "unsigned", (d, c, w) => level.ApplyWindow(unsignedSamples, d, c, w),
                             d => level.ApplyAutoWindow(unsignedSamples, d));
                WindowLevels(level, name, signedSamples, "signed", (d, c, w) => level.ApplyWindow(signedStored, d, c, w),
                             d => level.ApplyAutoWindow(signedStored, d));
                WindowLevels(level, name, rescaled, "rescaled", (d, c, w) => level.ApplyWindow(signedStored, d, c, w),
                             d => level.ApplyAutoWindow(signedStored, d));
                Magnifier16 m = sixteen.Magnifier;
                Magnifiers(m, name, plain, (lens, factor, auto) => m.Magnify(unsignedSamples, lens, factor, auto),
                           (lens, factor, c, w) => m.MagnifyWithWindow(unsignedSamples, lens, factor, c, w));
            } else {
                WindowLevelOperation level = ByteWindowLevel(o);
                MagnifierOperation m = ByteMagnifier(o);
                WindowLevels(level, name, plain, "unsigned", (d, c, w) => level.ApplyWindow(stored, d, c, w),
                             d => level.ApplyAutoWindow(stored, d));
                Magnifiers(m, name, plain, (lens, factor, auto) => m.Magnify(stored, lens, factor, auto),
                           (lens, factor, c, w) => m.MagnifyWithWindow(stored, lens, factor, c, w));
            }
            Flips(o.FlipVertical, "IFlipVertical", name, image);
            Flips(o.FlipHorizontal, "IFlipHorizontal", name, image);
            o.Dispose();
        }
        return 0;
    }
}
