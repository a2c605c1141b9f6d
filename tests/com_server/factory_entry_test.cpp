// Class factories and the server's entry points.
#include <gtest/gtest.h>

#include <cstring>

#include "Server/server_entry_points.h"
#include "support/com_test_helpers.h"

using namespace ZYP_image;
using namespace zyp_test;

namespace {

// Gets class factories from the server's entry points, builds objects through them and checks
// result codes, out pointers and counts. Out pointers often start at the address of a local
// sentinel, so a null written by the callee differs from a pointer left alone. Live objects,
// server locks and moduleHandle belong to the whole module, so tests compare with an earlier
// value, require zero or restore what they changed. Each test must therefore release every
// reference and lock it takes, or later ones fail.
TEST(ClassObject, EachClassGivesANewFactoryThatBuildsItsFormat)
{
    for (const auto& c : kClasses) {
        SCOPED_TRACE(c.name);
        IClassFactory* first = GetFactory(*c.clsid);
        IClassFactory* second = GetFactory(*c.clsid);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);

        void* out = nullptr;
        ASSERT_EQ(first->CreateInstance(nullptr, IID_IZoom, &out), S_OK);
        auto* zoom = static_cast<IZoom*>(out);
        // The bytes a pixel tell the format apart: 1, 1, 3, 3.
        EXPECT_TRUE(zoom->Initialize(0, 0, 64, 64, 32, 32));
        // At factor 1.0 the 32 by 32 image fits the 64 by 64 rectangle whole, giving 1024 bytes
        // for formats 0 and 1 and 3072 for formats 2 and 3.
        EXPECT_EQ(zoom->GetBufferSize(1.0), 32 * 32 * (c.format >= 2 ? 3 : 1));
        EXPECT_EQ(zoom->Release(), 0u);

        EXPECT_EQ(first->Release(), 0u);
        EXPECT_EQ(second->Release(), 0u);
    }
}

TEST(ClassObject, FactoryAnswersUnknownAndClassFactoryWithItselfOnly)
{
    for (const auto& c : kClasses) {
        SCOPED_TRACE(c.name);
        void* out = nullptr;
        ASSERT_EQ(DllGetClassObject(*c.clsid, IID_IUnknown, &out), S_OK);
        auto* unknown = static_cast<IUnknown*>(out);
        void* asFactory = nullptr;
        EXPECT_EQ(unknown->QueryInterface(IID_IClassFactory, &asFactory), S_OK);
        EXPECT_EQ(asFactory, out);
        // The query added a second reference to the same factory, so this first Release must leave
        // one.
        EXPECT_EQ(unknown->Release(), 1u);

        int sentinel = 0;
        void* refused = &sentinel;
        EXPECT_EQ(unknown->QueryInterface(IID_IZoom, &refused), E_NOINTERFACE);
        EXPECT_EQ(refused, nullptr);
        // A result of 2 shows that the refused query left the count at one.
        EXPECT_EQ(unknown->AddRef(), 2u);
        EXPECT_EQ(unknown->Release(), 1u);
        EXPECT_EQ(unknown->Release(), 0u);

        refused = &sentinel;
        EXPECT_EQ(DllGetClassObject(*c.clsid, IID_IZoom, &refused), E_NOINTERFACE);
        EXPECT_EQ(refused, nullptr);
    }
}

TEST(ClassObject, IdentifiersThatNameNoClassAreNotAvailable)
{
    const CLSID none = {};
    CLSID nearly = CLSID_ZYP8bitThreeChannels;
    // One bit changed in the last of the 16 bytes: a comparison that stopped early would still
    // take this for a known class.
    reinterpret_cast<unsigned char*>(&nearly)[15] ^= 0x80;
    const CLSID refused[] = {none,          nearly,          IID_IUnknown,         IID_IClassFactory,
                             IID_IZoom,     IID_IRotate,     IID_IWindowLevel,     IID_IMagnifier,
                             IID_IFlipVertical, IID_IFlipHorizontal, IID_IBicubicZoom};
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(i);
        int sentinel = 0;
        void* out = &sentinel;
        EXPECT_EQ(DllGetClassObject(refused[i], IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(out, nullptr);
    }
}

// A host may pass null where references are declared; it calls with plain pointers.
using RawGetClassObject = HRESULT(STDAPICALLTYPE*)(const CLSID*, const IID*, void**);
using RawCreateInstance = HRESULT(STDMETHODCALLTYPE*)(void*, IUnknown*, const IID*, void**);

TEST(ClassObject, NullArgumentsAreRefusedAndCreateNothing)
{
    // References travel as addresses in this ABI, so the entry point can be called through a type
    // that takes pointers, which is what lets a null be passed. The middle step through void (*)()
    // is a generic function pointer type for such casts.
    const auto get = reinterpret_cast<RawGetClassObject>(reinterpret_cast<void (*)()>(&DllGetClassObject));
    EXPECT_EQ(get(&CLSID_ZYP8bit, &IID_IClassFactory, nullptr), E_POINTER);
    // With everything null the out pointer decides the result, since there is nowhere to store a
    // null through it.
    EXPECT_EQ(get(nullptr, nullptr, nullptr), E_POINTER);
    int sentinel = 0;
    void* out = &sentinel;
    EXPECT_EQ(get(nullptr, &IID_IClassFactory, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    out = &sentinel;
    EXPECT_EQ(get(&CLSID_ZYP8bit, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);

    IClassFactory* factory = GetFactory(CLSID_ZYP16bit);
    ASSERT_NE(factory, nullptr);
    void** table = *reinterpret_cast<void***>(factory);
    // Slots 0 to 2 hold QueryInterface, AddRef and Release, so CreateInstance is slot 3. Called
    // this way, the object itself must be passed as the first argument.
    const auto create = reinterpret_cast<RawCreateInstance>(reinterpret_cast<void (*)()>(table[3]));
    const LONG before = LiveObjects();
    EXPECT_EQ(create(factory, nullptr, &IID_IZoom, nullptr), E_POINTER);
    out = &sentinel;
    EXPECT_EQ(create(factory, nullptr, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    // Neither refused call may leave an object behind, as the caller got no pointer with which to
    // release it.
    EXPECT_EQ(LiveObjects(), before);

    using RawQueryInterface = HRESULT(STDMETHODCALLTYPE*)(void*, const IID*, void**);
    const auto query = reinterpret_cast<RawQueryInterface>(reinterpret_cast<void (*)()>(table[0]));
    EXPECT_EQ(query(factory, &IID_IUnknown, nullptr), E_POINTER);
    out = &sentinel;
    EXPECT_EQ(query(factory, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->Release(), 0u);
}

TEST(Factory, CountsItsOwnReferences)
{
    IClassFactory* factory = GetFactory(CLSID_ZYP8bit);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->AddRef(), 2u);
    EXPECT_EQ(factory->Release(), 1u);
    factory->LockServer(1);
    EXPECT_EQ(factory->AddRef(), 2u);  // a lock is not a reference
    factory->LockServer(0);
    EXPECT_EQ(factory->Release(), 1u);
    EXPECT_EQ(factory->Release(), 0u);
}

TEST(Factory, AggregationIsRefusedWithTheOutPointerUntouched)
{
    IClassFactory* factory = GetFactory(CLSID_ZYP24bit);
    ASSERT_NE(factory, nullptr);
    IUnknown* outer = Create(CLSID_ZYP8bit);
    ASSERT_NE(outer, nullptr);
    const LONG before = LiveObjects();
    int sentinel = 0;
    void* out = &sentinel;
    // IUnknown is the interface COM allows when aggregating, so the refusal can only come from the
    // non-null outer object.
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    // Unlike the other refusals here, this one leaves the caller's pointer as it was instead of
    // setting it to null.
    EXPECT_EQ(out, &sentinel);
    EXPECT_EQ(LiveObjects(), before);
    outer->Release();
    factory->Release();
}

TEST(Factory, InterfaceTheObjectLacksDestroysItAtOnce)
{
    IClassFactory* factory = GetFactory(CLSID_ZYP8bitThreeChannels);
    ASSERT_NE(factory, nullptr);
    const LONG before = LiveObjects();
    int sentinel = 0;
    void* out = &sentinel;
    // The object has no IClassFactory. Anything built before its query fails has no owner, so it
    // must be gone by the time the call returns and the live count must be back at its old value.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(LiveObjects(), before);
    factory->Release();
}

TEST(Unloading, ObjectsAndLocksKeepTheLibraryFactoriesDoNot)
{
    // The unload answers below depend on module-wide counts, so an object or lock leaked earlier
    // in the same process stops the test here.
    ASSERT_EQ(LiveObjects(), 0);
    ASSERT_EQ(ServerLocks(), 0);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    IClassFactory* factory = GetFactory(CLSID_ZYP8bit);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);  // a factory held alone

    IUnknown* object = Create(CLSID_ZYP16bit);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    object->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    EXPECT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    // Locks are counted, not switched: two were taken, so one unlock still keeps the library
    // loaded.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    // An unlock with no lock held changes nothing.
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(ServerLocks(), 0);
    // Had the extra unlock taken the count to -1, this lock would only bring it back to 0 and the
    // library would wrongly report that it can unload.
    EXPECT_EQ(factory->LockServer(1), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    // Locks are module-wide, not per factory.
    IClassFactory* other = GetFactory(CLSID_ZYP24bit);
    // The lock outlives the factory it was taken through, and a factory of another class can undo
    // it.
    factory->LockServer(1);
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    other->LockServer(0);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    other->Release();
}

TEST(EntryPoint, TrueForEveryReasonAndRecordsTheHandleOnlyAtAttach)
{
    // The handle is a global that other code in the process may read, so it is put back at the
    // end.
    const HMODULE saved = moduleHandle;
    int module = 0, other = 0;
    // The addresses of two locals serve as distinct non-null handles; the test compares them and
    // never reads through them.
    HINSTANCE given = reinterpret_cast<HINSTANCE>(&module);
    HINSTANCE another = reinterpret_cast<HINSTANCE>(&other);

    EXPECT_TRUE(DllEntryPoint(given, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(moduleHandle, given);
    const DWORD others[] = {DLL_PROCESS_DETACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH};
    for (DWORD reason : others) {
        SCOPED_TRACE(reason);
        // A different handle is passed for these reasons, so storing it by mistake would show in
        // the next check.
        EXPECT_TRUE(DllEntryPoint(another, reason, nullptr));
        EXPECT_EQ(moduleHandle, given);
    }
    EXPECT_EQ(LiveObjects(), 0);
    EXPECT_EQ(ServerLocks(), 0);
    moduleHandle = saved;
}

}  // namespace
