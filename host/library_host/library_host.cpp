/*
 * Creates a library object for a pixel format and collects the interfaces the host uses.
 * CreateThroughClassObject maps the format to a class id and gets the object from its class
 * factory; QueryInterfaces then fills a Component from that object. A step that fails ends in
 * LibraryUnavailable, which throws a ToolError naming the call, the format and the HRESULT.
 */
#include "library_host/library_host.h"

#include <cstdio>

#include "tool_error.h"

namespace zyp_display {
namespace {

// A success code with a null pointer is refused as well, so a normal return means out is set. name
// serves the message alone.
template <class T>
void Query(IUnknown* object, const IID& iid, ComPtr<T>& out, const char* name, PixelFormat format)
{
    const HRESULT hr = object->QueryInterface(iid, out.Out());
    if (FAILED(hr) || !out) {
        LibraryUnavailable(std::string("QueryInterface(") + name + ") on the " + FormatName(format) +
                           " class failed (" + HexResult(hr) + ")");
    }
}

}  // namespace

// The cast prints the bit pattern of a negative HRESULT: E_NOINTERFACE gives 0x80004002. Ten
// characters and the terminator fit in the buffer.
std::string HexResult(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(hr));
    return text;
}

void LibraryUnavailable(const std::string& what)
{
    throw ToolError(ExitCode::LibraryUnavailable, what);
}

const CLSID& ClassIdOf(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Gray8: return ZYP_image::CLSID_ZYP8bit;
    case PixelFormat::Gray16: return ZYP_image::CLSID_ZYP16bit;
    case PixelFormat::Rgb24: return ZYP_image::CLSID_ZYP24bit;
    case PixelFormat::RgbPlanar: return ZYP_image::CLSID_ZYP8bitThreeChannels;
    }
    // Reached just for a value outside the enumeration, which is treated as Gray8.
    return ZYP_image::CLSID_ZYP8bit;
}

// Registry form with braces, 38 characters; with the terminator 39 of the 40 bytes are used.
std::string ClassIdText(const CLSID& id)
{
    char text[40];
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                  id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

// Asks the given function for the factory directly, without CoCreateInstance and its registry
// lookup. object is set on a normal return.
void CreateThroughClassObject(GetClassObjectFn getClassObject, PixelFormat format, ComPtr<IUnknown>& object)
{
    ComPtr<IClassFactory> factory;
    HRESULT hr = getClassObject(ClassIdOf(format), IID_IClassFactory, factory.Out());
    if (FAILED(hr) || !factory) {
        LibraryUnavailable(std::string("DllGetClassObject for the ") + FormatName(format) + " class failed (" +
                           HexResult(hr) + ")");
    }
    // The null first argument means the object is not aggregated into another.
    hr = factory->CreateInstance(nullptr, IID_IUnknown, object.Out());
    if (FAILED(hr) || !object) {
        LibraryUnavailable(std::string("CreateInstance of the ") + FormatName(format) + " class failed (" +
                           HexResult(hr) + ")");
    }
}

// All seven interfaces are required. The first one refused throws, leaving component with those
// obtained before it, so a component is complete only after a normal return.
void QueryInterfaces(IUnknown* object, PixelFormat format, Component& component)
{
    Query(object, ZYP_image::IID_IZoom, component.zoom, "IZoom", format);
    Query(object, ZYP_image::IID_IRotate, component.rotate, "IRotate", format);
    Query(object, ZYP_image::IID_IWindowLevel, component.windowLevel, "IWindowLevel", format);
    Query(object, ZYP_image::IID_IMagnifier, component.magnifier, "IMagnifier", format);
    Query(object, ZYP_image::IID_IFlipVertical, component.flipVertical, "IFlipVertical", format);
    Query(object, ZYP_image::IID_IFlipHorizontal, component.flipHorizontal, "IFlipHorizontal", format);
    Query(object, ZYP_image::IID_IBicubicZoom, component.bicubicZoom, "IBicubicZoom", format);
}

}  // namespace zyp_display
