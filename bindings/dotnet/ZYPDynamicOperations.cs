// The managed API over ZYPDynamicOperations.Interop.cs: one object per image
// class, buffers as spans (arrays convert to them), sizes checked before every
// call, failures as OperationException with the library's text, and Dispose
// releasing the COM object. Compiled with -unsafe: buffers are pinned for the
// length of one call and passed by address, never copied.
using System;
using System.Runtime.InteropServices;
using ZYP_image;

namespace ZYPDynamicOperations
{
    // A call the library refused. ErrorText is the object's GetErrorText after
    // it ("" for the operations that keep no text).
    public class OperationException : Exception
    {
        public string Method { get; private set; }
        public string ErrorText { get; private set; }

        public OperationException(string method, string errorText)
            : base(errorText.Length == 0 ? method + " failed" : method + " failed: " + errorText)
        {
            Method = method;
            ErrorText = errorText;
        }
    }

    // A produced picture and its size in pixels.
    public struct Picture
    {
        public byte[] Pixels;
        public int Width;
        public int Height;
    }

    static class Checks
    {
        // Bytes of count items of size each, for a size check; throws when it
        // is beyond what a call can take.
        public static int Bytes(long count, int size, string what)
        {
            long bytes = Math.Max(0L, count) * size;
            if (bytes > int.MaxValue) throw new ArgumentException(what + " exceeds 2 GiB");
            return (int)bytes;
        }

        public static void Fits(int length, long needed, string what)
        {
            if (length < needed) {
                throw new ArgumentException(what + " holds " + length + " bytes, the call needs " + needed);
            }
        }

        public static string Text(IntPtr text)
        {
            return text == IntPtr.Zero ? "" : Marshal.PtrToStringAnsi(text);
        }

        public static byte[] Trimmed(byte[] buffer, int length)
        {
            if (length == buffer.Length) return buffer;
            byte[] result = new byte[length];
            Buffer.BlockCopy(buffer, 0, result, 0, length);
            return result;
        }
    }

    // IZoom and IBicubicZoom have the same methods; ZoomOperation serves both
    // through this.
    interface IZoomCalls
    {
        bool Initialize(int left, int top, int right, int bottom, int height, int width);
        int Zoom(IntPtr source, IntPtr destination, double factorX, double factorY, bool oneFactor);
        bool GetZoomRect(double factorX, double factorY, bool oneFactor, ref RECT rect);
        int GetBufferSize(double factorX, double factorY, bool oneFactor);
        IntPtr GetErrorText();
    }

    sealed class BilinearZoomCalls : IZoomCalls
    {
        readonly IZoom live;
        readonly DynamicOperations owner;
        public BilinearZoomCalls(IZoom zoom, DynamicOperations owner)
        {
            live = zoom;
            this.owner = owner;
        }
        IZoom zoom { get { owner.CheckAlive(); return live; } }
        public bool Initialize(int l, int t, int r, int b, int h, int w) { return zoom.Initialize(l, t, r, b, h, w); }
        public int Zoom(IntPtr s, IntPtr d, double fx, double fy, bool one)
        {
            return one ? zoom.Zoom(s, d, fx) : zoom.ZoomXY(s, d, fx, fy);
        }
        public bool GetZoomRect(double fx, double fy, bool one, ref RECT rect)
        {
            return one ? zoom.GetZoomRect(fx, ref rect) : zoom.GetZoomRectXY(fx, fy, ref rect);
        }
        public int GetBufferSize(double fx, double fy, bool one)
        {
            return one ? zoom.GetBufferSize(fx) : zoom.GetBufferSizeXY(fx, fy);
        }
        public IntPtr GetErrorText() { return zoom.GetErrorText(); }
    }

    sealed class BicubicZoomCalls : IZoomCalls
    {
        readonly IBicubicZoom live;
        readonly DynamicOperations owner;
        public BicubicZoomCalls(IBicubicZoom zoom, DynamicOperations owner)
        {
            live = zoom;
            this.owner = owner;
        }
        IBicubicZoom zoom { get { owner.CheckAlive(); return live; } }
        public bool Initialize(int l, int t, int r, int b, int h, int w) { return zoom.Initialize(l, t, r, b, h, w); }
        public int Zoom(IntPtr s, IntPtr d, double fx, double fy, bool one)
        {
            return one ? zoom.Zoom(s, d, fx) : zoom.ZoomXY(s, d, fx, fy);
        }
        public bool GetZoomRect(double fx, double fy, bool one, ref RECT rect)
        {
            return one ? zoom.GetZoomRect(fx, ref rect) : zoom.GetZoomRectXY(fx, fy, ref rect);
        }
        public int GetBufferSize(double fx, double fy, bool one)
        {
            return one ? zoom.GetBufferSize(fx) : zoom.GetBufferSizeXY(fx, fy);
        }
        public IntPtr GetErrorText() { return zoom.GetErrorText(); }
    }

    // Bilinear or bicubic zoom into a display rectangle (IZoom, IBicubicZoom).
    // Call Initialize, then GetZoomRect and Zoom with the same factors: Zoom
    // asks GetBufferSize itself before it writes.
    public sealed unsafe class ZoomOperation
    {
        readonly IZoomCalls calls;
        readonly string name;
        readonly int pixelBytes;
        int sourceBytes;

        internal ZoomOperation(IZoomCalls calls, string name, int pixelBytes)
        {
            this.calls = calls;
            this.name = name;
            this.pixelBytes = pixelBytes;
        }

        public string ErrorText { get { return Checks.Text(calls.GetErrorText()); } }

        // display: the rectangle the image is shown in; height and width: the source's.
        public void Initialize(RECT display, int height, int width)
        {
            calls.Initialize(display.left, display.top, display.right, display.bottom, height, width);
            sourceBytes = Checks.Bytes((long)Math.Max(0, height) * Math.Max(0, width), pixelBytes, "the source");
        }

        public RECT GetZoomRect(double factor) { return Rect(factor, factor, true); }
        public RECT GetZoomRect(double factorX, double factorY) { return Rect(factorX, factorY, false); }
        public int GetBufferSize(double factor) { return Size(factor, factor, true); }
        public int GetBufferSize(double factorX, double factorY) { return Size(factorX, factorY, false); }

        // The produced pixels, GetBufferSize bytes.
        public byte[] Zoom(ReadOnlySpan<byte> source, double factor) { return Run(source, factor, factor, true); }
        public byte[] Zoom(ReadOnlySpan<byte> source, double factorX, double factorY)
        {
            return Run(source, factorX, factorY, false);
        }
        // Into the caller's buffer; returns the bytes written.
        public int Zoom(ReadOnlySpan<byte> source, Span<byte> destination, double factor)
        {
            return Run(source, destination, factor, factor, true);
        }
        public int Zoom(ReadOnlySpan<byte> source, Span<byte> destination, double factorX, double factorY)
        {
            return Run(source, destination, factorX, factorY, false);
        }

        RECT Rect(double fx, double fy, bool one)
        {
            RECT rect = new RECT();
            if (!calls.GetZoomRect(fx, fy, one, ref rect)) throw Failure(one ? "GetZoomRect" : "GetZoomRectXY");
            return rect;
        }

        int Size(double fx, double fy, bool one)
        {
            int size = calls.GetBufferSize(fx, fy, one);
            if (size < 0) throw Failure(one ? "GetBufferSize" : "GetBufferSizeXY");
            return size;
        }

        byte[] Run(ReadOnlySpan<byte> source, double fx, double fy, bool one)
        {
            byte[] destination = new byte[Size(fx, fy, one)];
            return Checks.Trimmed(destination, Run(source, destination, fx, fy, one));
        }

        int Run(ReadOnlySpan<byte> source, Span<byte> destination, double fx, double fy, bool one)
        {
            int needed = Size(fx, fy, one);
            Checks.Fits(source.Length, sourceBytes, "the source");
            Checks.Fits(destination.Length, needed, "the destination");
            int written;
            fixed (byte* s = &MemoryMarshal.GetReference(source))
            fixed (byte* d = &MemoryMarshal.GetReference(destination)) {
                written = calls.Zoom((IntPtr)s, (IntPtr)d, fx, fy, one);
            }
            if (written == 0) throw Failure(one ? "Zoom" : "ZoomXY");
            return written;
        }

        OperationException Failure(string method) { return new OperationException(name + "." + method, ErrorText); }
    }

    // Quarter turns (IRotate).
    public sealed unsafe class RotateOperation
    {
        readonly IRotate live;
        readonly DynamicOperations owner;
        readonly int pixelBytes;
        int sourceBytes;

        internal RotateOperation(IRotate rotate, DynamicOperations owner, int pixelBytes)
        {
            live = rotate;
            this.owner = owner;
            this.pixelBytes = pixelBytes;
        }

        IRotate rotate { get { owner.CheckAlive(); return live; } }

        // Where the source lies on the display; its size is the rectangle's.
        public void Initialize(RECT place)
        {
            long height = (long)place.bottom - place.top;
            long width = (long)place.right - place.left;
            rotate.Initialize(place.left, place.top, place.right, place.bottom,
                              (int)Math.Max(0, Math.Min(height, int.MaxValue)), (int)Math.Max(0, Math.Min(width, int.MaxValue)));
            sourceBytes = Checks.Bytes(Math.Max(0, height) * Math.Max(0, width), pixelBytes, "the source");
        }

        public RECT GetRotateRect(double angle)
        {
            RECT rect = new RECT();
            if (!rotate.GetRotateRect(angle, ref rect)) throw Failure("GetRotateRect");
            return rect;
        }

        public int GetBufferSize(double angle)
        {
            int size = rotate.GetBufferSize(angle);
            if (size < 0) throw Failure("GetBufferSize");
            return size;
        }

        // The turned pixels, exactly the bytes Rotate writes.
        public byte[] Rotate(ReadOnlySpan<byte> source, double angle)
        {
            byte[] destination = new byte[GetBufferSize(angle)];
            return Checks.Trimmed(destination, Rotate(source, destination, angle));
        }

        // destination must not overlap source (except at 0 degrees).
        public int Rotate(ReadOnlySpan<byte> source, Span<byte> destination, double angle)
        {
            int needed = GetBufferSize(angle);
            Checks.Fits(source.Length, sourceBytes, "the source");
            Checks.Fits(destination.Length, needed, "the destination");
            int written;
            fixed (byte* s = &MemoryMarshal.GetReference(source))
            fixed (byte* d = &MemoryMarshal.GetReference(destination)) {
                if (angle != 0 && s < d + destination.Length && d < s + source.Length) {
                    throw new ArgumentException("the destination overlaps the source");
                }
                written = rotate.Rotate((IntPtr)s, (IntPtr)d, angle);
            }
            if (written == 0) throw Failure("Rotate");
            return written;
        }

        OperationException Failure(string method)
        {
            return new OperationException("IRotate." + method, Checks.Text(rotate.GetErrorText()));
        }
    }

    // Vertical and horizontal flip in place (IFlipVertical, IFlipHorizontal).
    public sealed unsafe class FlipOperation
    {
        readonly Action<int, int> initialize;
        readonly Func<IntPtr, int, int> flip;
        readonly Func<IntPtr> errorText;
        readonly string name;
        readonly int pixelBytes;
        int bufferBytes;

        internal FlipOperation(IFlipVertical f, DynamicOperations owner, int pixelBytes)
            : this(f.Initialize, f.Flip, f.GetErrorText, owner, "IFlipVertical", pixelBytes) { }
        internal FlipOperation(IFlipHorizontal f, DynamicOperations owner, int pixelBytes)
            : this(f.Initialize, f.Flip, f.GetErrorText, owner, "IFlipHorizontal", pixelBytes) { }

        FlipOperation(Action<int, int> initialize, Func<IntPtr, int, int> flip, Func<IntPtr> errorText,
                      DynamicOperations owner, string name, int pixelBytes)
        {
            this.initialize = (h, w) => { owner.CheckAlive(); initialize(h, w); };
            this.flip = (b, r) => { owner.CheckAlive(); return flip(b, r); };
            this.errorText = errorText;
            this.name = name;
            this.pixelBytes = pixelBytes;
        }

        public void Initialize(int height, int width)
        {
            initialize(height, width);
            bufferBytes = Checks.Bytes((long)Math.Max(0, height) * Math.Max(0, width), pixelBytes, "the image");
        }

        // buffer: the image, flipped in place.
        public void Flip(Span<byte> buffer)
        {
            Checks.Fits(buffer.Length, bufferBytes, "the buffer");
            int result;
            fixed (byte* b = &MemoryMarshal.GetReference(buffer)) {
                result = flip((IntPtr)b, 1);
            }
            if (result == 0) throw new OperationException(name + ".Flip", Checks.Text(errorText()));
        }
    }

    // Window level (IWindowLevel). Sources are the stored samples: one byte
    // each, or for the 16bit class two (WindowLevel16 takes them as ushort or short).
    public class WindowLevelOperation
    {
        readonly IWindowLevel live;
        readonly DynamicOperations owner;
        readonly int samplesPerPixel;
        readonly int sampleBytes;

        internal WindowLevelOperation(IWindowLevel level, DynamicOperations owner, int samplesPerPixel, int sampleBytes)
        {
            live = level;
            this.owner = owner;
            this.samplesPerPixel = samplesPerPixel;
            this.sampleBytes = sampleBytes;
        }

        IWindowLevel level { get { owner.CheckAlive(); return live; } }

        // pixelRepresentation 0 for unsigned stored values, else signed; highBit
        // the highest stored bit; slope and intercept of the real values.
        public void Initialize(int height, int width, int pixelRepresentation = 0, int highBit = 7,
                               float rescaleSlope = 1, float rescaleIntercept = 0)
        {
            if (!level.Initialize(samplesPerPixel, height, width, pixelRepresentation, highBit, rescaleSlope,
                                  rescaleIntercept)) {
                throw new OperationException("IWindowLevel.Initialize", Checks.Text(level.GetErrorText()));
            }
        }

        // The destination bytes, one a sample; 0 when the size is unusable.
        public int OutputSize { get { return level.GetOutputSize(); } }
        public double WindowCenter { get { return level.GetWindowCenter(); } }
        public double WindowWidth { get { return level.GetWindowWidth(); } }

        public byte[] ApplyWindow(ReadOnlySpan<byte> source, double windowCenter, double windowWidth)
        {
            byte[] destination = new byte[Needed()];
            ApplyWindow(source, destination, windowCenter, windowWidth);
            return destination;
        }

        public byte[] ApplyAutoWindow(ReadOnlySpan<byte> source)
        {
            byte[] destination = new byte[Needed()];
            ApplyAutoWindow(source, destination);
            return destination;
        }

        // destination may be the source's own buffer. Returns the source bytes read.
        public int ApplyWindow(ReadOnlySpan<byte> source, Span<byte> destination, double windowCenter,
                               double windowWidth)
        {
            return Apply(source, destination, true, windowCenter, windowWidth);
        }

        public int ApplyAutoWindow(ReadOnlySpan<byte> source, Span<byte> destination)
        {
            return Apply(source, destination, false, 0, 0);
        }

        int Needed()
        {
            int size = level.GetOutputSize();
            if (size <= 0) throw new OperationException("IWindowLevel.GetOutputSize", Checks.Text(level.GetErrorText()));
            return size;
        }

        unsafe int Apply(ReadOnlySpan<byte> source, Span<byte> destination, bool window, double center, double width)
        {
            int samples = Needed();
            Checks.Fits(source.Length, (long)samples * sampleBytes, "the source");
            Checks.Fits(destination.Length, samples, "the destination");
            int read;
            fixed (byte* s = &MemoryMarshal.GetReference(source))
            fixed (byte* d = &MemoryMarshal.GetReference(destination)) {
                read = window ? level.ApplyWindow((IntPtr)s, destination.Length, (IntPtr)d, center, width)
                              : level.ApplyAutoWindow((IntPtr)s, destination.Length, (IntPtr)d);
            }
            if (read == 0) {
                throw new OperationException(window ? "IWindowLevel.ApplyWindow" : "IWindowLevel.ApplyAutoWindow",
                                             Checks.Text(level.GetErrorText()));
            }
            return read;
        }
    }

    // The 16bit class's window level: samples as ushort (pixelRepresentation 0)
    // or short, in the machine's byte order, which is the little-endian order the
    // library reads on every platform it is built for.
    public sealed class WindowLevel16 : WindowLevelOperation
    {
        internal WindowLevel16(IWindowLevel level, DynamicOperations owner) : base(level, owner, 1, 2) { }

        public byte[] ApplyWindow(ReadOnlySpan<ushort> source, double windowCenter, double windowWidth)
        {
            return ApplyWindow(MemoryMarshal.AsBytes(source), windowCenter, windowWidth);
        }
        public byte[] ApplyWindow(ReadOnlySpan<short> source, double windowCenter, double windowWidth)
        {
            return ApplyWindow(MemoryMarshal.AsBytes(source), windowCenter, windowWidth);
        }
        public byte[] ApplyAutoWindow(ReadOnlySpan<ushort> source) { return ApplyAutoWindow(MemoryMarshal.AsBytes(source)); }
        public byte[] ApplyAutoWindow(ReadOnlySpan<short> source) { return ApplyAutoWindow(MemoryMarshal.AsBytes(source)); }
        public int ApplyWindow(ReadOnlySpan<ushort> source, Span<byte> destination, double windowCenter, double windowWidth)
        {
            return ApplyWindow(MemoryMarshal.AsBytes(source), destination, windowCenter, windowWidth);
        }
        public int ApplyWindow(ReadOnlySpan<short> source, Span<byte> destination, double windowCenter, double windowWidth)
        {
            return ApplyWindow(MemoryMarshal.AsBytes(source), destination, windowCenter, windowWidth);
        }
        public int ApplyAutoWindow(ReadOnlySpan<ushort> source, Span<byte> destination)
        {
            return ApplyAutoWindow(MemoryMarshal.AsBytes(source), destination);
        }
        public int ApplyAutoWindow(ReadOnlySpan<short> source, Span<byte> destination)
        {
            return ApplyAutoWindow(MemoryMarshal.AsBytes(source), destination);
        }
    }

    // Magnifier lens (IMagnifier). Lens rectangles are in image pixels relative
    // to the image's centre.
    public class MagnifierOperation
    {
        readonly IMagnifier live;
        readonly DynamicOperations owner;
        readonly int samplesPerPixel;
        readonly int sampleBytes;
        int sourceBytes;
        double displayScale;
        double aspectRatio;

        internal MagnifierOperation(IMagnifier magnifier, DynamicOperations owner, int samplesPerPixel, int sampleBytes)
        {
            live = magnifier;
            this.owner = owner;
            this.samplesPerPixel = samplesPerPixel;
            this.sampleBytes = sampleBytes;
        }

        IMagnifier magnifier { get { owner.CheckAlive(); return live; } }

        public string ErrorText { get { return Checks.Text(magnifier.GetErrorText()); } }

        public void Initialize(int height, int width, int highBit, int pixelRepresentation, double displayScale,
                               double aspectRatio, double windowCenter, double windowWidth, float rescaleSlope = 1,
                               float rescaleIntercept = 0)
        {
            magnifier.Initialize(samplesPerPixel, height, width, highBit, pixelRepresentation, displayScale, aspectRatio,
                                 windowCenter, windowWidth, rescaleSlope, rescaleIntercept);
            sourceBytes = Checks.Bytes((long)Math.Max(0, height) * Math.Max(0, width) * samplesPerPixel, sampleBytes,
                                       "the source");
            this.displayScale = displayScale;
            this.aspectRatio = aspectRatio;
        }

        // Its low byte fills the lens beyond the image edge.
        public void SetFillValue(int fillValue) { magnifier.SetFillValue(fillValue); }

        public RECT PlaceLens(RECT lens)
        {
            RECT placed = new RECT();
            if (!magnifier.PlaceLens(lens, ref placed)) throw new OperationException("IMagnifier.PlaceLens", ErrorText);
            return placed;
        }

        // Source bytes of the region, both edges counted; not Magnify's destination size.
        public int GetRegionSize(RECT lens)
        {
            int size = magnifier.GetRegionSize(lens);
            if (size < 0) throw new OperationException("IMagnifier.GetRegionSize", ErrorText);
            return size;
        }

        // The bytes a picture of this lens may take: its display rectangle.
        public int GetPictureSize(RECT lens)
        {
            double a = Math.Truncate(((long)lens.right - lens.left) / aspectRatio + 0.5);
            double pixels = Math.Truncate(a * displayScale + 0.5) *
                            Math.Truncate(((long)lens.bottom - lens.top) * displayScale + 0.5);
            double bytes = pixels * (samplesPerPixel == 3 ? 3 : 1);
            if (!(bytes > 0)) throw new ArgumentException("the lens gives no picture at this scale and aspect ratio");
            if (bytes > int.MaxValue) throw new ArgumentException("the lens's picture exceeds 2 GiB");
            return (int)bytes;
        }

        public Picture Magnify(ReadOnlySpan<byte> source, RECT lens, double factor, bool autoWindow)
        {
            return Picture(lens, (s, d) => magnifier.Magnify(s, lens, d, factor, autoWindow), source, "Magnify");
        }

        // As Magnify with this window and no automatic stretch.
        public Picture MagnifyWithWindow(ReadOnlySpan<byte> source, RECT lens, double factor, double windowCenter,
                                         double windowWidth)
        {
            return Picture(lens, (s, d) => magnifier.MagnifyWithWindow(s, lens, d, factor, windowCenter, windowWidth),
                           source, "MagnifyWithWindow");
        }

        unsafe Picture Picture(RECT lens, Func<IntPtr, IntPtr, int> call, ReadOnlySpan<byte> source, string method)
        {
            Checks.Fits(source.Length, sourceBytes, "the source");
            byte[] destination = new byte[GetPictureSize(lens)];
            int result;
            fixed (byte* s = &MemoryMarshal.GetReference(source))
            fixed (byte* d = destination) {
                result = call((IntPtr)s, (IntPtr)d);
            }
            if (result == 0) throw new OperationException("IMagnifier." + method, ErrorText);
            Picture picture;
            picture.Width = result & 0xFFFF;
            picture.Height = (int)((uint)result >> 16);
            int pictureBytes = picture.Width * picture.Height * (samplesPerPixel == 3 ? 3 : 1);
            picture.Pixels = Checks.Trimmed(destination, pictureBytes);
            return picture;
        }
    }

    public sealed class Magnifier16 : MagnifierOperation
    {
        internal Magnifier16(IMagnifier magnifier, DynamicOperations owner) : base(magnifier, owner, 1, 2) { }

        public Picture Magnify(ReadOnlySpan<ushort> source, RECT lens, double factor, bool autoWindow)
        {
            return Magnify(MemoryMarshal.AsBytes(source), lens, factor, autoWindow);
        }
        public Picture Magnify(ReadOnlySpan<short> source, RECT lens, double factor, bool autoWindow)
        {
            return Magnify(MemoryMarshal.AsBytes(source), lens, factor, autoWindow);
        }
        public Picture MagnifyWithWindow(ReadOnlySpan<ushort> source, RECT lens, double factor, double windowCenter,
                                         double windowWidth)
        {
            return MagnifyWithWindow(MemoryMarshal.AsBytes(source), lens, factor, windowCenter, windowWidth);
        }
        public Picture MagnifyWithWindow(ReadOnlySpan<short> source, RECT lens, double factor, double windowCenter,
                                         double windowWidth)
        {
            return MagnifyWithWindow(MemoryMarshal.AsBytes(source), lens, factor, windowCenter, windowWidth);
        }
    }

    // One object of one of the four classes, with its seven interfaces. Use it
    // from one thread at a time; Dispose releases the COM object.
    public abstract class DynamicOperations : IDisposable
    {
        object com;

        public ZoomOperation Zoom { get; private set; }
        public ZoomOperation BicubicZoom { get; private set; }
        public RotateOperation Rotate { get; private set; }
        public FlipOperation FlipVertical { get; private set; }
        public FlipOperation FlipHorizontal { get; private set; }

        // pixelBytes: bytes per pixel as the zoom, rotate and flips read them.
        internal DynamicOperations(Guid clsid, int pixelBytes, string libraryPath)
        {
            com = ComServer.Create(clsid, libraryPath);
            try {
                Zoom = new ZoomOperation(new BilinearZoomCalls((IZoom)com, this), "IZoom", pixelBytes);
                BicubicZoom = new ZoomOperation(new BicubicZoomCalls((IBicubicZoom)com, this), "IBicubicZoom",
                                                pixelBytes);
                Rotate = new RotateOperation((IRotate)com, this, pixelBytes);
                FlipVertical = new FlipOperation((IFlipVertical)com, this, pixelBytes);
                FlipHorizontal = new FlipOperation((IFlipHorizontal)com, this, pixelBytes);
            } catch {
                Dispose();
                throw;
            }
        }

        internal object Com
        {
            get {
                CheckAlive();
                return com;
            }
        }

        // A call through a released object would crash some runtimes (Mono aborts).
        internal void CheckAlive()
        {
            if (com == null) throw new ObjectDisposedException(GetType().Name);
        }

        public void Dispose()
        {
            if (com != null) Marshal.FinalReleaseComObject(com);
            com = null;
        }
    }

    // libraryPath: the module to load (Linux; on Windows a DLL to load instead
    // of the registered one); null: the registered one.
    public sealed class DynamicOperations8bit : DynamicOperations
    {
        public WindowLevelOperation WindowLevel { get; private set; }
        public MagnifierOperation Magnifier { get; private set; }

        public DynamicOperations8bit(string libraryPath = null) : base(Clsid.ZYP8bit, 1, libraryPath)
        {
            WindowLevel = new WindowLevelOperation((IWindowLevel)Com, this, 1, 1);
            Magnifier = new MagnifierOperation((IMagnifier)Com, this, 1, 1);
        }
    }

    // Window level and magnifier read 16-bit samples; the other operations the
    // one display byte a pixel that the window level makes.
    public sealed class DynamicOperations16bit : DynamicOperations
    {
        public WindowLevel16 WindowLevel { get; private set; }
        public Magnifier16 Magnifier { get; private set; }

        public DynamicOperations16bit(string libraryPath = null) : base(Clsid.ZYP16bit, 1, libraryPath)
        {
            WindowLevel = new WindowLevel16((IWindowLevel)Com, this);
            Magnifier = new Magnifier16((IMagnifier)Com, this);
        }
    }

    // Three interleaved bytes a pixel.
    public sealed class DynamicOperations24bit : DynamicOperations
    {
        public WindowLevelOperation WindowLevel { get; private set; }
        public MagnifierOperation Magnifier { get; private set; }

        public DynamicOperations24bit(string libraryPath = null) : base(Clsid.ZYP24bit, 3, libraryPath)
        {
            WindowLevel = new WindowLevelOperation((IWindowLevel)Com, this, 3, 1);
            Magnifier = new MagnifierOperation((IMagnifier)Com, this, 3, 1);
        }
    }

    // Three planes of one byte a pixel, one after another.
    public sealed class DynamicOperations8bitThreeChannels : DynamicOperations
    {
        public WindowLevelOperation WindowLevel { get; private set; }
        public MagnifierOperation Magnifier { get; private set; }

        public DynamicOperations8bitThreeChannels(string libraryPath = null)
            : base(Clsid.ZYP8bitThreeChannels, 3, libraryPath)
        {
            WindowLevel = new WindowLevelOperation((IWindowLevel)Com, this, 3, 1);
            Magnifier = new MagnifierOperation((IMagnifier)Com, this, 3, 1);
        }
    }
}
