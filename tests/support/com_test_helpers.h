// Small helpers for tests that drive the COM frame from inside the core library.
#pragma once

#include <gtest/gtest.h>

#include "Server/module_state.h"
#include "platform/com_platform.h"

namespace zyp_test {

// A destructor entry of an interface table, called as this compiler calls a
// member function: on 32-bit x86 the object goes in a register, not on the stack
// as for the COM methods.
#if defined(__i386__)
using DeletingDestructorSlot = void(__attribute__((thiscall))*)(void*);
#else
using DeletingDestructorSlot = void (*)(void*);
#endif

inline LONG LiveObjects() { return InterlockedExchangeAdd(&ZYP_image::objectCount, 0); }
inline LONG ServerLocks() { return InterlockedExchangeAdd(&ZYP_image::lockCount, 0); }

struct ClassCase {
    const char* name;
    const CLSID* clsid;
    int format;
};

inline constexpr ClassCase kClasses[] = {
    {"8bit", &ZYP_image::CLSID_ZYP8bit, 0},
    {"16bit", &ZYP_image::CLSID_ZYP16bit, 1},
    {"24bit", &ZYP_image::CLSID_ZYP24bit, 2},
    {"8bitThreeChannels", &ZYP_image::CLSID_ZYP8bitThreeChannels, 3},
};

inline IClassFactory* GetFactory(const CLSID& clsid)
{
    void* out = nullptr;
    EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, &out), S_OK);
    return static_cast<IClassFactory*>(out);
}

// A new object of the class, held once through its IUnknown.
inline IUnknown* Create(const CLSID& clsid)
{
    IClassFactory* factory = GetFactory(clsid);
    if (factory == nullptr) return nullptr;
    void* out = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &out), S_OK);
    factory->Release();
    return static_cast<IUnknown*>(out);
}

template <class Interface>
Interface* Query(IUnknown* object, const IID& iid)
{
    void* out = nullptr;
    EXPECT_EQ(object->QueryInterface(iid, &out), S_OK);
    return static_cast<Interface*>(out);
}

// The reference count, read without changing it.
inline ULONG RefCount(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

}  // namespace zyp_test
