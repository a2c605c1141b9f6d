// The library's COM interfaces, class identifiers and RECT as a .NET host
// declares them for COM interop: the same tables, in the same order, as
// include/ZYPDynamicOperations.h. ZYPDynamicOperations.cs builds the managed
// API on them; a host may also use them directly.
//
// Marshaling, the same for every method:
// - [PreserveSig]: the methods return their results, not HRESULTs, and never
//   raise; a failure is false, 0 or -1 with a text from GetErrorText.
// - bool is one byte (UnmanagedType.U1), as C++ has it; the default for COM
//   interop would be a 4-byte BOOL or a VARIANT_BOOL.
// - Buffers are IntPtr: the caller pins them and passes the address, so no
//   call copies an image. RECT* results are "ref RECT": the library leaves the
//   caller's value when it fails.
// - GetErrorText returns IntPtr: the text belongs to the object, and a string
//   result would make the marshaler free it.
// The interfaces derive from IUnknown only (InterfaceIsIUnknown), so they need
// no COM runtime beyond the objects' own tables: this works with Mono on Linux
// as with the COM runtime on Windows, and for 32-bit as for 64-bit processes.
using System;
using System.Runtime.InteropServices;

namespace ZYP_image
{
    [StructLayout(LayoutKind.Sequential)]
    public struct RECT
    {
        public int left;
        public int top;
        public int right;
        public int bottom;

        public RECT(int left, int top, int right, int bottom)
        {
            this.left = left;
            this.top = top;
            this.right = right;
            this.bottom = bottom;
        }

        public override string ToString()
        {
            return "(" + left + ", " + top + ", " + right + ", " + bottom + ")";
        }
    }

    public static class Clsid
    {
        public static readonly Guid ZYP8bit = new Guid("3460C9A7-EB87-4AFE-94B8-653167077015");
        public static readonly Guid ZYP16bit = new Guid("D32FA578-1D2E-4706-9CCC-F10374B94AA1");
        public static readonly Guid ZYP24bit = new Guid("A2C4F9E0-FBF0-4588-B8B0-EC4F7B24CD95");
        public static readonly Guid ZYP8bitThreeChannels = new Guid("B647A2C1-7502-4971-95B1-264E25DC653A");
    }

    [ComImport, Guid("00000001-0000-0000-C000-000000000046"), InterfaceType(ComInterfaceType.InterfaceIsIUnknown)]
    public interface IClassFactory
    {
        [PreserveSig] int CreateInstance(IntPtr pUnkOuter, [In] ref Guid riid, out IntPtr ppvObject);
        [PreserveSig] int LockServer(int fLock);
    }

    [ComImport, Guid("177CB161-4113-4167-ADC8-EAF8EE385F07"), InterfaceType(ComInterfaceType.InterfaceIsIUnknown)]
    public interface IZoom
    {
        [PreserveSig] [return: MarshalAs(UnmanagedType.U1)]
        bool Initialize(int left, int top, int right, int bottom, int height, int width);
        [PreserveSig] int Zoom(IntPtr source, IntPtr destination, double factor);
        [PreserveSig] [return: MarshalAs(UnmanagedType.U1)]
        bool GetZoomRect(double factor, ref RECT rect);
        [PreserveSig] int GetBufferSize(double factor);
        [PreserveSig] IntPtr GetErrorText();
        [PreserveSig] int ZoomXY(IntPtr source, IntPtr destination, double factorX, double factorY);
        [PreserveSig] [return: MarshalAs(UnmanagedType.U1)]
        bool GetZoomRectXY(double factorX, double factorY, ref RECT rect);
        [PreserveSig] int GetBufferSizeXY(double factorX, double factorY);
    }

    [ComImport, Guid("0B362257-5374-442A-B632-507E952DF227"), InterfaceType(ComInterfaceType.InterfaceIsIUnknown)]
    public interface IRotate
    {
        [PreserveSig] [return: MarshalAs(UnmanagedType.U1)]
        bool Initialize(int left, int top, int right, int bottom, int height, int width);
        [PreserveSig] int Rotate(IntPtr source, IntPtr destination, double angle);
        [PreserveSig] [return: MarshalAs(UnmanagedType.U1)]
        bool GetRotateRect(double angle, ref RECT rect);
        [PreserveSig] int GetBufferSize(double angle);
        [PreserveSig] IntPtr GetErrorText();
    }

    [ComImport, Guid("A3165EE5-6DED-4921-AB4A-619566AAE7E6"), InterfaceType(ComInterfaceType.InterfaceIsIUnknown)]
    public interface IWindowLevel
    {
        [PreserveSig] [return: MarshalAs(UnmanagedType.U1)]
        bool Initialize(int samplesPerPixel, int height, int width, int pixelRepresentation, int highBit,
                        float rescaleSlope, float rescaleIntercept);
        [PreserveSig] int ApplyWindow(IntPtr source, int destinationSize, IntPtr destination, double windowCenter,
                                      double windowWidth);
        [PreserveSig] int ApplyAutoWindow(IntPtr source, int destinationSize, IntPtr destination);
        [PreserveSig] int GetOutputSize();
        [PreserveSig] double GetWindowCenter();
        [PreserveSig] double GetWindowWidth();
        [PreserveSig] IntPtr GetErrorText();
    }

    [ComImport, Guid("B1DFE769-BC9B-4E31-ADD1-6997C57C0F74"), InterfaceType(ComInterfaceType.InterfaceIsIUnknown)]
    public interface IMagnifier
    {
        [PreserveSig] [return: MarshalAs(UnmanagedType.U1)]
        bool Initialize(int samplesPerPixel, int height, int width, int highBit, int pixelRepresentation,
                        double displayScale, double aspectRatio, double windowCenter, double windowWidth,
                        float rescaleSlope, float rescaleIntercept);
        [PreserveSig] int Magnify(IntPtr source, RECT lens, IntPtr destination, double factor,
                                  [MarshalAs(UnmanagedType.U1)] bool autoWindow);
        [PreserveSig] int MagnifyWithWindow(IntPtr source, RECT lens, IntPtr destination, double factor,
                                            double windowCenter, double windowWidth);
        [PreserveSig] int GetRegionSize(RECT lens);
        [PreserveSig] IntPtr GetErrorText();
        [PreserveSig] void SetFillValue(int fillValue);
        [PreserveSig] [return: MarshalAs(UnmanagedType.U1)]
        bool PlaceLens(RECT lens, ref RECT placed);
    }

    [ComImport, Guid("BB5F76E4-2FC5-4739-89C7-C953E0D3B75C"), InterfaceType(ComInterfaceType.InterfaceIsIUnknown)]
    public interface IFlipVertical
    {
        [PreserveSig] void Initialize(int height, int width);
        [PreserveSig] int Flip(IntPtr buffer, int returnValue);
        [PreserveSig] IntPtr GetErrorText();
    }

    [ComImport, Guid("70B18A1E-7B2F-484E-91CE-63EEB0B47E28"), InterfaceType(ComInterfaceType.InterfaceIsIUnknown)]
    public interface IFlipHorizontal
    {
        [PreserveSig] void Initialize(int height, int width);
        [PreserveSig] int Flip(IntPtr buffer, int returnValue);
        [PreserveSig] IntPtr GetErrorText();
    }

    [ComImport, Guid("E6DA9458-133D-41AD-9FFA-6C4B32B4A3CA"), InterfaceType(ComInterfaceType.InterfaceIsIUnknown)]
    public interface IBicubicZoom
    {
        [PreserveSig] [return: MarshalAs(UnmanagedType.U1)]
        bool Initialize(int left, int top, int right, int bottom, int height, int width);
        [PreserveSig] int Zoom(IntPtr source, IntPtr destination, double factor);
        [PreserveSig] [return: MarshalAs(UnmanagedType.U1)]
        bool GetZoomRect(double factor, ref RECT rect);
        [PreserveSig] int GetBufferSize(double factor);
        [PreserveSig] IntPtr GetErrorText();
        [PreserveSig] int ZoomXY(IntPtr source, IntPtr destination, double factorX, double factorY);
        [PreserveSig] [return: MarshalAs(UnmanagedType.U1)]
        bool GetZoomRectXY(double factorX, double factorY, ref RECT rect);
        [PreserveSig] int GetBufferSizeXY(double factorX, double factorY);
    }
}
