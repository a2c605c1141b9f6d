// The type library that the DLL carries as its resource, and the .tlb file
// shipped beside it, against the public header: every interface's identifier,
// base, methods in table order with their names, calling convention, result
// and parameter types; the RECT record; the four classes and their interfaces.
// The header side comes from the compiler: method slots from member pointers,
// types from the methods' own signatures, so a change to either side fails.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "ZYPDynamicOperations.h"

using namespace ZYP_image;

namespace {

// ---- The header's side.

template <class T>
struct TypeName;
// The general template has no body, so a header method that uses a type without a specialization
// here stops the build instead of going unchecked.
template <>
struct TypeName<std::int32_t> {
    static std::string Get() { return "I4"; }
};
template <>
struct TypeName<double> {
    static std::string Get() { return "R8"; }
};
template <>
struct TypeName<float> {
    static std::string Get() { return "R4"; }
};
// One byte, 0 or 1: an unsigned byte in the type library.
template <>
struct TypeName<bool> {
    static std::string Get() { return "UI1"; }
};
template <>
struct TypeName<unsigned char> {
    static std::string Get() { return "UI1"; }
};
template <>
struct TypeName<char> {
    static std::string Get() { return "I1"; }
};
template <>
struct TypeName<void> {
    static std::string Get() { return "VOID"; }
};
// The system headers' tag of RECT, under which the type library records it.
template <>
struct TypeName<RECT> {
    static std::string Get() { return "tagRECT"; }
};
// Peels one pointer level at a time and drops the const under it, because the library's
// descriptions, as worded below, carry no const. A const unsigned char* becomes "PTR UI1" and a
// void** becomes "PTR PTR VOID".
template <class T>
struct TypeName<T*> {
    static std::string Get() { return "PTR " + TypeName<std::remove_const_t<T>>::Get(); }
};

// The words above imply sizes: UI1 stands for a one-byte bool, I4 for a four-byte integer. The
// RECT test also expects "I4" for each field, which holds only while a RECT field has four bytes.
static_assert(sizeof(bool) == 1 && sizeof(std::int32_t) == 4 && sizeof(RECT::left) == 4);

// What the header says of one method, in the same words that the library's side produces, so that
// the two compare as plain strings.
struct Method {
    std::string name;
    std::ptrdiff_t offset;  // in the interface's table, in bytes
    std::string result;
    std::vector<std::string> parameters;
};

// This compiler follows the Itanium C++ ABI: a pointer to a virtual member
// function holds 1 + the function's offset in the table, then an adjustment.
template <class F>
std::ptrdiff_t TableOffset(F f)
{
    // The decoding below reads exactly two pointer-sized words; a compiler with another layout of
    // member pointers must fail here rather than yield a meaningless offset.
    static_assert(sizeof f == 2 * sizeof(std::uintptr_t));
    std::uintptr_t words[2];
    // The bytes are copied because the language has no cast from a member pointer to an integer.
    std::memcpy(words, &f, sizeof words);
    // Example for a 64-bit build: the first method after IUnknown has offset 24, so the word holds
    // 25, and taking 1 off gives 24 back.
    EXPECT_EQ(words[0] & 1u, 1u) << "not a virtual member";
    // A nonzero adjustment would mean that the offset counts in the table of another base, not in
    // the interface's own.
    EXPECT_EQ(words[1], 0u);
    return static_cast<std::ptrdiff_t>(words[0] - 1);
}

// The compiler deduces result, class and parameters from the member pointer, so nothing is typed
// twice. The calling convention is part of the pattern. An overloaded method could not be deduced
// here, since its name alone does not pick one signature.
template <class R, class C, class... A>
Method Describe(const char* name, R (STDMETHODCALLTYPE C::*f)(A...))
{
    return {name, TableOffset(f), TypeName<R>::Get(), {TypeName<A>::Get()...}};
}

// Name serves both as text and as the member, so the name compared with the library cannot drift
// from the method it describes.
#define ZYP_METHOD(Interface, Name) Describe(#Name, &Interface::Name)

struct InterfaceCase {
    const char* name;
    IID iid;
    std::vector<Method> methods;  // every method of the header's interface, in its order
};

// Both orders matter. A method's position must equal its table slot after IUnknown and its index
// in the library, and the interfaces must stand in the order in which each class lists them, with
// IZoom first as the default. The offsets are checked while the list is built, so a failure there
// counts against the test that called this.
std::vector<InterfaceCase> HeaderInterfaces()
{
    return {
        {"IZoom",
         IID_IZoom,
         {ZYP_METHOD(IZoom, Initialize), ZYP_METHOD(IZoom, Zoom), ZYP_METHOD(IZoom, GetZoomRect),
          ZYP_METHOD(IZoom, GetBufferSize), ZYP_METHOD(IZoom, GetErrorText), ZYP_METHOD(IZoom, ZoomXY),
          ZYP_METHOD(IZoom, GetZoomRectXY), ZYP_METHOD(IZoom, GetBufferSizeXY)}},
        {"IRotate",
         IID_IRotate,
         {ZYP_METHOD(IRotate, Initialize), ZYP_METHOD(IRotate, Rotate), ZYP_METHOD(IRotate, GetRotateRect),
          ZYP_METHOD(IRotate, GetBufferSize), ZYP_METHOD(IRotate, GetErrorText)}},
        {"IWindowLevel",
         IID_IWindowLevel,
         {ZYP_METHOD(IWindowLevel, Initialize), ZYP_METHOD(IWindowLevel, ApplyWindow),
          ZYP_METHOD(IWindowLevel, ApplyAutoWindow), ZYP_METHOD(IWindowLevel, GetOutputSize),
          ZYP_METHOD(IWindowLevel, GetWindowCenter), ZYP_METHOD(IWindowLevel, GetWindowWidth),
          ZYP_METHOD(IWindowLevel, GetErrorText)}},
        {"IMagnifier",
         IID_IMagnifier,
         {ZYP_METHOD(IMagnifier, Initialize), ZYP_METHOD(IMagnifier, Magnify), ZYP_METHOD(IMagnifier, MagnifyWithWindow),
          ZYP_METHOD(IMagnifier, GetRegionSize), ZYP_METHOD(IMagnifier, GetErrorText),
          ZYP_METHOD(IMagnifier, SetFillValue), ZYP_METHOD(IMagnifier, PlaceLens)}},
        {"IFlipVertical",
         IID_IFlipVertical,
         {ZYP_METHOD(IFlipVertical, Initialize), ZYP_METHOD(IFlipVertical, Flip), ZYP_METHOD(IFlipVertical, GetErrorText)}},
        {"IFlipHorizontal",
         IID_IFlipHorizontal,
         {ZYP_METHOD(IFlipHorizontal, Initialize), ZYP_METHOD(IFlipHorizontal, Flip),
          ZYP_METHOD(IFlipHorizontal, GetErrorText)}},
        {"IBicubicZoom",
         IID_IBicubicZoom,
         {ZYP_METHOD(IBicubicZoom, Initialize), ZYP_METHOD(IBicubicZoom, Zoom), ZYP_METHOD(IBicubicZoom, GetZoomRect),
          ZYP_METHOD(IBicubicZoom, GetBufferSize), ZYP_METHOD(IBicubicZoom, GetErrorText),
          ZYP_METHOD(IBicubicZoom, ZoomXY), ZYP_METHOD(IBicubicZoom, GetZoomRectXY),
          ZYP_METHOD(IBicubicZoom, GetBufferSizeXY)}},
    };
}

struct ClassCase {
    const char* name;
    CLSID clsid;
};

// The names are compared with the names of the library's classes, so they must match them letter
// for letter.
const ClassCase kClasses[] = {
    {"ZYP8bit", CLSID_ZYP8bit},
    {"ZYP16bit", CLSID_ZYP16bit},
    {"ZYP24bit", CLSID_ZYP24bit},
    {"ZYP8bitThreeChannels", CLSID_ZYP8bitThreeChannels},
};

// ---- The type library's side.

std::string Narrow(BSTR text)
{
    std::string result;
    // Each 16-bit unit is cut to a char, which keeps ASCII identifiers intact. A null string gives
    // an empty result.
    for (UINT i = 0; text != nullptr && i < SysStringLen(text); ++i) result += static_cast<char>(text[i]);
    // Takes over the caller's string: it must not be used or freed after this call.
    SysFreeString(text);
    return result;
}

// With the default id it gives the name of the type itself, with a memid the name of that method
// or field. A failed lookup returns a text that equals no identifier, so the comparison fails with
// a readable message.
std::string NameOf(ITypeInfo* info, MEMBERID id = MEMBERID_NIL)
{
    BSTR name = nullptr;
    if (FAILED(info->GetDocumentation(id, &name, nullptr, nullptr, nullptr))) return "(no name)";
    return Narrow(name);
}

std::string Guid(const GUID& g)
{
    // The text form has 38 characters with its braces, plus the NUL. Comparing texts rather than
    // structures lets a failed check print both identifiers.
    wchar_t text[40];
    StringFromGUID2(g, text, 40);
    return std::string(text, text + wcslen(text));
}

// A type description in the words of TypeName above.
std::string Describe(ITypeInfo* info, const TYPEDESC& t)
{
    switch (t.vt) {
        case VT_PTR: return "PTR " + Describe(info, *t.lptdesc);
        // The library may record a char pointer as this single type instead of VT_PTR to VT_I1;
        // both must give the word that TypeName builds for char*.
        case VT_LPSTR: return "PTR I1";
        case VT_I4: return "I4";
        case VT_R8: return "R8";
        case VT_R4: return "R4";
        case VT_UI1: return "UI1";
        case VT_I1: return "I1";
        case VT_VOID: return "VOID";
        // Gives the referenced type's own name without following an alias, so a rectangle
        // parameter matches only if it refers directly to a type named tagRECT.
        case VT_USERDEFINED: {
            ITypeInfo* referenced = nullptr;
            if (FAILED(info->GetRefTypeInfo(t.hreftype, &referenced))) return "(unresolved type)";
            std::string name = NameOf(referenced);
            referenced->Release();
            return name;
        }
        // An unlisted type keeps its number, so it equals no header word and shows up in the
        // message: an int stored as VT_INT reads "VT 22", not "I4".
        default: return "VT " + std::to_string(t.vt);
    }
}

// The interface or record that a type information names (through an alias).
ITypeInfo* Resolve(ITypeInfo* info)
{
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    ITypeInfo* target = nullptr;
    if (attr->typekind == TKIND_ALIAS && attr->tdescAlias.vt == VT_USERDEFINED) {
        info->GetRefTypeInfo(attr->tdescAlias.hreftype, &target);
    }
    // Only now, because tdescAlias is part of this structure.
    info->ReleaseTypeAttr(attr);
    if (target == nullptr) {
        // The caller releases the result in every case, so returning the argument itself needs a
        // reference of its own.
        info->AddRef();
        return info;
    }
    // An alias may name another alias, hence the recursion. The result holds its own reference, so
    // target's can be dropped afterwards.
    ITypeInfo* resolved = Resolve(target);
    target->Release();
    return resolved;
}

struct Source {
    const char* name;
    const wchar_t* fromProgram;
};

// GoogleTest finds this overload by argument lookup; without it a message would show the
// structure's raw bytes.
void PrintTo(const Source& source, std::ostream* out) { *out << source.name; }

// Opens the library anew for each test and each source, and owns that one reference until
// TearDown.
class TypeLibrary : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override
    {
        wchar_t program[MAX_PATH];
        const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
        ASSERT_GT(length, 0u);
        std::wstring path(program, length);
        // The substring keeps the last backslash, so the path hangs on the program's folder and
        // not on the current directory.
        path = path.substr(0, path.find_last_of(L'\\') + 1) + GetParam().fromProgram;
        // REGKIND_NONE loads the library without registering it, so the test leaves the registry
        // alone.
        const HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
        ASSERT_EQ(hr, S_OK) << "LoadTypeLibEx of the " << GetParam().name;
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there may be no library to release.
        if (library != nullptr) library->Release();
    }

    // The caller releases the result and must check it for null first. A fatal ASSERT cannot be
    // used here, as it needs a function that returns void.
    ITypeInfo* Info(const GUID& guid)
    {
        ITypeInfo* info = nullptr;
        EXPECT_EQ(library->GetTypeInfoOfGuid(guid, &info), S_OK) << Guid(guid);
        return info;
    }

    ITypeLib* library = nullptr;
};

TEST_P(TypeLibrary, DescribesThisArchitecture)
{
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    library->ReleaseTLibAttr(attr);
}

TEST_P(TypeLibrary, InterfacesAreTheHeaders)
{
    for (const InterfaceCase& c : HeaderInterfaces()) {
        SCOPED_TRACE(c.name);
        ITypeInfo* info = Info(c.iid);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(NameOf(info), c.name);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
        EXPECT_EQ(Guid(attr->guid), Guid(c.iid));
        // For an interface this counts the direct base, which is read below in two steps: index to
        // reference, then reference to type information.
        ASSERT_EQ(attr->cImplTypes, 1);
        HREFTYPE baseRef = 0;
        ITypeInfo* base = nullptr;
        ASSERT_EQ(info->GetRefTypeOfImplType(0, &baseRef), S_OK);
        ASSERT_EQ(info->GetRefTypeInfo(baseRef, &base), S_OK);
        TYPEATTR* baseAttr = nullptr;
        base->GetTypeAttr(&baseAttr);
        EXPECT_EQ(Guid(baseAttr->guid), Guid(IID_IUnknown)) << "the base interface";
        base->ReleaseTypeAttr(baseAttr);
        base->Release();

        // Fatal, because the loop uses one index for both lists. cFuncs leaves out the methods
        // inherited from IUnknown.
        ASSERT_EQ(static_cast<std::size_t>(attr->cFuncs), c.methods.size());
        for (std::size_t i = 0; i < c.methods.size(); ++i) {
            const Method& m = c.methods[i];
            // The header's methods follow the three of IUnknown without a gap.
            EXPECT_EQ(m.offset, static_cast<std::ptrdiff_t>((3 + i) * sizeof(void*))) << m.name;
            FUNCDESC* f = nullptr;
            ASSERT_EQ(info->GetFuncDesc(static_cast<UINT>(i), &f), S_OK);
            SCOPED_TRACE(m.name);
            EXPECT_EQ(NameOf(info, f->memid), m.name) << "method " << i;
            // The check above ties the header to the expected slot, this one ties the library to
            // the header. In a 64-bit build method 0 has 24 on both sides, method 1 has 32.
            EXPECT_EQ(f->oVft, m.offset);
            EXPECT_EQ(f->funckind, FUNC_PUREVIRTUAL);
            EXPECT_EQ(f->invkind, INVOKE_FUNC);
            EXPECT_EQ(f->callconv, CC_STDCALL);
            EXPECT_EQ(Describe(info, f->elemdescFunc.tdesc), m.result) << "result";
            std::vector<std::string> parameters;
            for (SHORT p = 0; p < f->cParams; ++p) parameters.push_back(Describe(info, f->lprgelemdescParam[p].tdesc));
            EXPECT_EQ(parameters, m.parameters);
            // Last, since the types read above are part of this description.
            info->ReleaseFuncDesc(f);
        }
        info->ReleaseTypeAttr(attr);
        info->Release();
    }
}

TEST_P(TypeLibrary, RectIsTheHeadersRecord)
{
    // The type of IZoom::GetZoomRect's rectangle.
    ITypeInfo* zoom = Info(IID_IZoom);
    ASSERT_NE(zoom, nullptr);
    FUNCDESC* f = nullptr;
    // Index 2 is the third method in the header's order, and parameter 1 below is its second.
    // Moving GetZoomRect in the interface means changing this number.
    ASSERT_EQ(zoom->GetFuncDesc(2, &f), S_OK);
    const TYPEDESC& pointer = f->lprgelemdescParam[1].tdesc;
    ASSERT_EQ(pointer.vt, VT_PTR);
    ASSERT_EQ(pointer.lptdesc->vt, VT_USERDEFINED);
    ITypeInfo* named = nullptr;
    ASSERT_EQ(zoom->GetRefTypeInfo(pointer.lptdesc->hreftype, &named), S_OK);
    // pointer refers into f, so f may go only after the reference has been resolved.
    zoom->ReleaseFuncDesc(f);
    zoom->Release();
    // The parameter may name the record directly or through an alias; both end at the record, with
    // a reference that is released at the end.
    ITypeInfo* record = Resolve(named);
    named->Release();

    TYPEATTR* attr = nullptr;
    ASSERT_EQ(record->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_RECORD);
    EXPECT_EQ(attr->cbSizeInstance, sizeof(RECT));
    struct Field {
        const char* name;
        std::size_t offset;
    };
    const Field fields[] = {{"left", offsetof(RECT, left)},
                           {"top", offsetof(RECT, top)},
                           {"right", offsetof(RECT, right)},
                           {"bottom", offsetof(RECT, bottom)}};
    // Fatal, as the loop reads exactly four entries of fields.
    ASSERT_EQ(attr->cVars, 4);
    for (UINT i = 0; i < 4; ++i) {
        VARDESC* v = nullptr;
        ASSERT_EQ(record->GetVarDesc(i, &v), S_OK);
        EXPECT_EQ(NameOf(record, v->memid), fields[i].name);
        // oInst is the field's byte offset within the record: 0, 4, 8 and 12 for the four fields
        // of RECT.
        EXPECT_EQ(static_cast<std::size_t>(v->oInst), fields[i].offset) << fields[i].name;
        EXPECT_EQ(Describe(record, v->elemdescVar.tdesc), "I4") << fields[i].name;
        record->ReleaseVarDesc(v);
    }
    record->ReleaseTypeAttr(attr);
    record->Release();
}

TEST_P(TypeLibrary, ClassesCarryTheSevenInterfaces)
{
    const std::vector<InterfaceCase> interfaces = HeaderInterfaces();
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.name);
        ITypeInfo* info = Info(c.clsid);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(NameOf(info), c.name);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        EXPECT_EQ(attr->typekind, TKIND_COCLASS);
        // Fatal, because the loop indexes the header's list and the class's list together; a class
        // with an interface more or less stops here.
        ASSERT_EQ(static_cast<std::size_t>(attr->cImplTypes), interfaces.size());
        for (UINT i = 0; i < interfaces.size(); ++i) {
            HREFTYPE ref = 0;
            ITypeInfo* implemented = nullptr;
            ASSERT_EQ(info->GetRefTypeOfImplType(i, &ref), S_OK);
            ASSERT_EQ(info->GetRefTypeInfo(ref, &implemented), S_OK);
            TYPEATTR* implementedAttr = nullptr;
            implemented->GetTypeAttr(&implementedAttr);
            // Compared by position, so the same seven interfaces in another order fail too.
            EXPECT_EQ(Guid(implementedAttr->guid), Guid(interfaces[i].iid)) << interfaces[i].name;
            implemented->ReleaseTypeAttr(implementedAttr);
            implemented->Release();
            INT flags = 0;
            info->GetImplTypeFlags(i, &flags);
            // IZoom is the object's IUnknown, so it is the default interface.
            EXPECT_EQ((flags & IMPLTYPEFLAG_FDEFAULT) != 0, i == 0) << interfaces[i].name;
        }
        info->ReleaseTypeAttr(attr);
        info->Release();
    }
}

// Runs every test of the fixture once per source. Both macros must be wide strings with paths
// relative to the program's folder. The last argument names the runs, as in
// DllAndFile/TypeLibrary.RectIsTheHeadersRecord/tlb, so a source's name may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(DllAndFile, TypeLibrary,
                         ::testing::Values(Source{"DLL", ZYP_DLL_FROM_TEST}, Source{"tlb", ZYP_TLB_FROM_TEST}),
                         [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace
