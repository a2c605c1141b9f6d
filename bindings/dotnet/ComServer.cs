// How the managed API obtains objects. On Windows through the COM runtime
// (CoCreateInstance) from the registered DLL, or from a DLL named by path. On
// Linux there is no COM runtime: the module is the one named by path, or the
// one registered for the class in the registry file that zyp-regsvr writes
// ($ZYP_REGISTRY_FILE, else $XDG_DATA_HOME/ZYPDynamicOperations/registry.reg,
// else the same below ~/.local/share), and objects come from its
// DllGetClassObject. A loaded module stays loaded for the process: the runtime
// may release objects late, from its finalizer thread.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using ZYP_image;

namespace ZYPDynamicOperations
{
    public static class ComServer
    {
        static readonly Guid IID_IUnknown = new Guid("00000000-0000-0000-C000-000000000046");
        static readonly Guid IID_IClassFactory = new Guid("00000001-0000-0000-C000-000000000046");
        static readonly Dictionary<string, DllGetClassObject> modules = new Dictionary<string, DllGetClassObject>();

        // STDAPICALLTYPE: stdcall on 32-bit Windows, the platform's one convention elsewhere.
        [UnmanagedFunctionPointer(CallingConvention.Winapi)]
        delegate int DllGetClassObject([In] ref Guid clsid, [In] ref Guid iid, out IntPtr factory);

        static bool OnWindows { get { return Environment.OSVersion.Platform == PlatformID.Win32NT; } }

        // A new object of the class as a runtime-callable wrapper: cast it to the
        // interfaces of ZYP_image, release it with Marshal.FinalReleaseComObject.
        public static object Create(Guid clsid, string libraryPath = null)
        {
            IntPtr unknown;
            Guid iid = IID_IUnknown;
            int hr;
            if (OnWindows && libraryPath == null) {
                hr = CoCreateInstance(ref clsid, IntPtr.Zero, 1 /* CLSCTX_INPROC_SERVER */, ref iid, out unknown);
            } else {
                hr = CreateThroughModule(libraryPath ?? RegisteredPath(clsid), clsid, out unknown);
            }
            if (hr < 0) Marshal.ThrowExceptionForHR(hr);
            try {
                return Marshal.GetObjectForIUnknown(unknown);
            } finally {
                Marshal.Release(unknown);
            }
        }

        // The InprocServer32 path registered for the class in the registry file (Linux).
        public static string RegisteredPath(Guid clsid)
        {
            string file = Environment.GetEnvironmentVariable("ZYP_REGISTRY_FILE");
            if (string.IsNullOrEmpty(file)) {
                string data = Environment.GetEnvironmentVariable("XDG_DATA_HOME");
                if (string.IsNullOrEmpty(data)) {
                    string home = Environment.GetEnvironmentVariable("HOME") ?? "";
                    data = Path.Combine(home, ".local", "share");
                }
                file = Path.Combine(data, "ZYPDynamicOperations", "registry.reg");
            }
            string key = "[HKEY_CLASSES_ROOT\\CLSID\\{" + clsid.ToString().ToUpperInvariant() + "}\\InprocServer32]";
            if (File.Exists(file)) {
                bool inKey = false;
                foreach (string line in File.ReadAllLines(file)) {
                    if (line.StartsWith("[")) inKey = string.Equals(line, key, StringComparison.OrdinalIgnoreCase);
                    if (!inKey || !line.StartsWith("@=\"")) continue;
                    var value = new System.Text.StringBuilder();  // a quoted text with \\ and \" escapes
                    for (int i = 3; i < line.Length && line[i] != '"'; ++i) {
                        if (line[i] == '\\' && i + 1 < line.Length) ++i;
                        value.Append(line[i]);
                    }
                    return value.ToString();
                }
            }
            throw new COMException("class {" + clsid + "} is not registered in " + file +
                                   "; register the library with zyp-regsvr or name it by path",
                                   unchecked((int)0x80040154) /* REGDB_E_CLASSNOTREG */);
        }

        static int CreateThroughModule(string path, Guid clsid, out IntPtr unknown)
        {
            unknown = IntPtr.Zero;
            DllGetClassObject getClassObject = Module(path);
            IntPtr pointer;
            Guid iid = IID_IClassFactory;
            int hr = getClassObject(ref clsid, ref iid, out pointer);
            if (hr < 0) return hr;
            var factory = (IClassFactory)Marshal.GetObjectForIUnknown(pointer);
            Marshal.Release(pointer);
            try {
                iid = IID_IUnknown;
                return factory.CreateInstance(IntPtr.Zero, ref iid, out unknown);
            } finally {
                Marshal.FinalReleaseComObject(factory);
            }
        }

        static DllGetClassObject Module(string path)
        {
            lock (modules) {
                DllGetClassObject entry;
                if (modules.TryGetValue(path, out entry)) return entry;
                IntPtr handle, symbol;
                if (OnWindows) {
                    handle = LoadLibraryW(path);
                    if (handle == IntPtr.Zero) throw new DllNotFoundException("cannot load " + path);
                    symbol = GetProcAddress(handle, "DllGetClassObject");
                } else {
                    handle = dlopen(path, 2 /* RTLD_NOW */);
                    if (handle == IntPtr.Zero) {
                        string reason = Marshal.PtrToStringAnsi(dlerror());
                        throw new DllNotFoundException("cannot load " + path + ": " + reason);
                    }
                    symbol = dlsym(handle, "DllGetClassObject");
                }
                if (symbol == IntPtr.Zero) throw new EntryPointNotFoundException(path + " has no DllGetClassObject");
                entry = (DllGetClassObject)Marshal.GetDelegateForFunctionPointer(symbol, typeof(DllGetClassObject));
                modules.Add(path, entry);
                return entry;
            }
        }

        [DllImport("ole32.dll")]
        static extern int CoCreateInstance([In] ref Guid clsid, IntPtr outer, uint context, [In] ref Guid iid,
                                           out IntPtr unknown);

        [DllImport("kernel32.dll", CharSet = CharSet.Unicode, SetLastError = true)]
        static extern IntPtr LoadLibraryW(string path);

        [DllImport("kernel32.dll", CharSet = CharSet.Ansi, ExactSpelling = true)]
        static extern IntPtr GetProcAddress(IntPtr module, string name);

        [DllImport("libdl.so.2")]
        static extern IntPtr dlopen(string path, int flags);

        [DllImport("libdl.so.2")]
        static extern IntPtr dlsym(IntPtr handle, string name);

        [DllImport("libdl.so.2")]
        static extern IntPtr dlerror();
    }
}
