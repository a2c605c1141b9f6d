// What the managed API adds to the library: buffer sizes checked before the
// call (nothing written when they fail), the library's text in its
// exceptions, module lookup, and Dispose releasing the COM objects so that
// the module may unload. Prints every failed check; exit status 1 if any.
//   mono BindingChecks.exe LIBRARY
using System;
using System.IO;
using System.Runtime.InteropServices;
using ZYP_image;
using ZYPDynamicOperations;

static class BindingChecks
{
    static int failures;

    static void Check(bool ok, string what)
    {
        if (!ok) {
            Console.WriteLine("FAILED: " + what);
            ++failures;
        }
    }

    // call must throw T and leave the destination as it was.
    static void Throws<T>(string what, byte[] destination, Action call) where T : Exception
    {
        byte[] before = destination == null ? null : (byte[])destination.Clone();
        try {
            call();
            Check(false, what + ": no exception");
        } catch (T) {
        } catch (Exception e) {
            Check(false, what + ": " + e.GetType().Name + " " + e.Message);
        }
        if (destination != null) {
            bool same = true;
            for (int i = 0; i < before.Length; ++i) same &= before[i] == destination[i];
            Check(same, what + ": the destination was written");
        }
    }

    [DllImport("libdl.so.2")]
    static extern IntPtr dlopen(string path, int flags);
    [DllImport("libdl.so.2")]
    static extern IntPtr dlsym(IntPtr handle, string name);
    delegate int CanUnloadNow();

    static byte[] Filled(int count)
    {
        var bytes = new byte[count];
        for (int i = 0; i < count; ++i) bytes[i] = 0xAB;
        return bytes;
    }

    static int Main(string[] args)
    {
        string library = args[0];
        const int height = 20, width = 30;
        var display = new RECT(0, 0, 100, 100);

        using (var eight = new DynamicOperations8bit(library))
        using (var sixteen = new DynamicOperations16bit(library))
        using (var rgb = new DynamicOperations24bit(library)) {
            eight.Zoom.Initialize(display, height, width);
            eight.BicubicZoom.Initialize(display, height, width);
            rgb.Zoom.Initialize(display, height, width);
            eight.Rotate.Initialize(new RECT(0, 0, width, height));
            eight.FlipVertical.Initialize(height, width);
            rgb.FlipHorizontal.Initialize(height, width);
            eight.WindowLevel.Initialize(height, width);
            sixteen.WindowLevel.Initialize(height, width, 0, 11);
            eight.Magnifier.Initialize(height, width, 7, 0, 1, 1, 128, 256);
            sixteen.Magnifier.Initialize(height, width, 11, 0, 1, 1, 2048, 4096);

            byte[] image = new byte[height * width];
            int zoomed = eight.Zoom.GetBufferSize(2.0);
            byte[] small = Filled(zoomed - 1);
            byte[] room = Filled(zoomed);
            byte[] rotateRoom = Filled(eight.Rotate.GetBufferSize(90));
            byte[] levelRoom = Filled(height * width);
            var lens = new RECT(-10, -10, 10, 10);

            // Every buffer one element short, or overlapping where that is refused.
            Throws<ArgumentException>("zoom destination", small, () => eight.Zoom.Zoom(image, small, 2.0));
            Throws<ArgumentException>("zoom source", room, () => eight.Zoom.Zoom(new byte[height * width - 1], room, 2.0));
            Throws<ArgumentException>("24bit zoom source of 1 byte a pixel", null, () => rgb.Zoom.Zoom(image, 2.0));
            Throws<ArgumentException>("bicubic zoom destination", small, () => eight.BicubicZoom.Zoom(image, small, 2.0, 2.0));
            Throws<ArgumentException>("rotate source", rotateRoom,
                                      () => eight.Rotate.Rotate(new byte[height * width - 1], rotateRoom, 90));
            Throws<ArgumentException>("rotate destination", null,
                                      () => eight.Rotate.Rotate(image, new byte[eight.Rotate.GetBufferSize(270) - 1], 270));
            byte[] both = Filled(height * width * 4);
            Throws<ArgumentException>("rotate into its own source", both,
                                      () => eight.Rotate.Rotate(new ReadOnlySpan<byte>(both, 0, height * width),
                                                                new Span<byte>(both, 8, both.Length - 8), 90));
            byte[] shortImage = Filled(height * width - 1);
            Throws<ArgumentException>("vertical flip buffer", shortImage, () => eight.FlipVertical.Flip(shortImage));
            byte[] shortRgb = Filled(height * width * 3 - 1);
            Throws<ArgumentException>("24bit horizontal flip buffer", shortRgb, () => rgb.FlipHorizontal.Flip(shortRgb));
            Throws<ArgumentException>("window level source", levelRoom,
                                      () => eight.WindowLevel.ApplyWindow(new byte[height * width - 1], levelRoom, 128, 256));
            Throws<ArgumentException>("window level destination", null,
                                      () => eight.WindowLevel.ApplyAutoWindow(image, new byte[height * width - 1]));
            Throws<ArgumentException>("16-bit window level source", levelRoom,
                                      () => sixteen.WindowLevel.ApplyWindow(new ushort[height * width - 1], levelRoom, 2048, 4096));
            Throws<ArgumentException>("16-bit window level source as bytes", levelRoom,
                                      () => sixteen.WindowLevel.ApplyAutoWindow(image, levelRoom));
            Throws<ArgumentException>("magnifier source", null,
                                      () => eight.Magnifier.Magnify(new byte[height * width - 1], lens, 2, false));
            Throws<ArgumentException>("16-bit magnifier source", null,
                                      () => sixteen.Magnifier.Magnify(new ushort[height * width - 1], lens, 2, false));

            // The same calls with buffers of the right size succeed and fill them.
            Check(eight.Zoom.Zoom(image, room, 2.0) == zoomed, "zoom into a buffer of GetBufferSize bytes");
            Check(eight.Rotate.Rotate(image, rotateRoom, 90) == height * width, "rotate into GetBufferSize bytes");
            Check(sixteen.WindowLevel.ApplyWindow(new ushort[height * width], levelRoom, 2048, 4096) == 2 * height * width,
                  "16-bit window level reads two bytes a sample");
            Picture picture = sixteen.Magnifier.Magnify(new ushort[height * width], lens, 2, false);
            Check(picture.Pixels.Length == picture.Width * picture.Height && picture.Width == 20,
                  "16-bit magnifier picture is its width x height bytes");

            // Failures carry the library's text.
            using (var fresh = new DynamicOperations8bit(library)) {
                try {
                    fresh.BicubicZoom.GetBufferSize(2.0);
                    Check(false, "bicubic zoom before Initialize: no exception");
                } catch (OperationException e) {
                    Check(e.ErrorText == "Initialization error" && e.Method == "IBicubicZoom.GetBufferSize" &&
                              e.Message == "IBicubicZoom.GetBufferSize failed: Initialization error",
                          "bicubic zoom before Initialize: " + e.Message);
                }
                Throws<OperationException>("flip before Initialize", null, () => fresh.FlipVertical.Flip(image));
                Throws<OperationException>("rotate by 45 degrees", null, () => fresh.Rotate.Rotate(image, 45));
            }
        }

        // Lookup through the registry file: a class that is not registered.
        string missing = Path.Combine(Path.GetTempPath(), "zyp-no-such-registry-" + Guid.NewGuid() + ".reg");
        Environment.SetEnvironmentVariable("ZYP_REGISTRY_FILE", missing);
        try {
            using (new DynamicOperations8bit()) { }
            Check(false, "an unregistered class: no exception");
        } catch (COMException e) {
            Check(e.ErrorCode == unchecked((int)0x80040154), "an unregistered class: " + e.Message);
        }

        // The declarations alone, as a host uses them without the managed API.
        object bare = ComServer.Create(Clsid.ZYP24bit, library);
        var bareZoom = (IZoom)bare;
        var bareRect = new RECT(1, 2, 3, 4);
        Check(!bareZoom.GetZoomRect(2.0, ref bareRect) && bareRect.right == 3, "a refused GetZoomRect keeps the rectangle");
        Check(Marshal.PtrToStringAnsi(bareZoom.GetErrorText()) == "Initialization error", "GetErrorText before Initialize");
        Check(bareZoom.Initialize(0, 0, 100, 100, height, width) && bareZoom.GetBufferSize(2.0) == 60 * 40 * 3,
              "the 24bit zoom's size through the declarations");
        Check(((IMagnifier)bare).GetRegionSize(new RECT(0, 0, 9, 4)) == 10 * 5 * 3, "a RECT passed by value");
        Marshal.FinalReleaseComObject(bare);

        // Every object disposed: the module may unload.
        var canUnload = (CanUnloadNow)Marshal.GetDelegateForFunctionPointer(dlsym(dlopen(library, 2), "DllCanUnloadNow"),
                                                                            typeof(CanUnloadNow));
        Check(canUnload() == 0, "DllCanUnloadNow after every Dispose");
        var late = new DynamicOperations8bit(library);
        Check(canUnload() == 1, "DllCanUnloadNow with an object alive");
        late.Dispose();
        late.Dispose();
        Check(canUnload() == 0, "DllCanUnloadNow after Dispose twice");
        Throws<ObjectDisposedException>("a call after Dispose", null, () => late.Zoom.GetBufferSize(1.0));

        if (failures == 0) Console.WriteLine("all checks passed");
        return failures == 0 ? 0 : 1;
    }
}
