// The component object: one identity, seven interfaces, one count, destruction
// exactly once, and each class forwarding to the operations of its own format.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Server/component.h"
#include "support/com_test_helpers.h"

using namespace ZYP_image;
using namespace zyp_test;

namespace {

const IID* const kInterfaces[] = {&IID_IZoom,          &IID_IRotate,         &IID_IWindowLevel, &IID_IMagnifier,
                                  &IID_IFlipVertical, &IID_IFlipHorizontal, &IID_IBicubicZoom};

// The seven interface pointers of an object, each holding one reference.
std::array<IUnknown*, 7> QueryAll(IUnknown* object)
{
    std::array<IUnknown*, 7> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = Query<IUnknown>(object, *kInterfaces[i]);
    return all;
}

void ReleaseAll(const std::array<IUnknown*, 7>& all)
{
    for (IUnknown* p : all) p->Release();
}

TEST(ComponentIdentity, UnknownIsZoomAndTheSevenPointersAreDistinctAndStable)
{
    for (const auto& c : kClasses) {
        SCOPED_TRACE(c.name);
        IUnknown* object = Create(*c.clsid);
        ASSERT_NE(object, nullptr);
        const auto all = QueryAll(object);

        IUnknown* unknown = Query<IUnknown>(object, IID_IUnknown);
        EXPECT_EQ(unknown, all[0]);
        EXPECT_EQ(unknown, object);
        unknown->Release();

        std::vector<IUnknown*> sorted(all.begin(), all.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

        // Through any pointer, the same seven answers.
        for (IUnknown* through : all) {
            const auto again = QueryAll(through);
            EXPECT_EQ(again, all);
            IUnknown* identity = Query<IUnknown>(through, IID_IUnknown);
            EXPECT_EQ(identity, object);
            identity->Release();
            ReleaseAll(again);
        }
        EXPECT_EQ(RefCount(object), 8u);
        ReleaseAll(all);
        EXPECT_EQ(object->Release(), 0u);
    }
}

IID Altered(const IID& iid, std::size_t byte)
{
    IID changed = iid;
    reinterpret_cast<unsigned char*>(&changed)[byte] ^= 0x01;
    return changed;
}

TEST(ComponentIdentity, OtherIdentifiersAreRefusedWithNullAndNoReference)
{
    const IID none = {};
    const IID refused[] = {
        IID_IClassFactory,
        none,
        {0x00000003, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},  // a marshalling interface
        CLSID_ZYP8bit,
        // One bit off in the first, a middle and the last byte: the whole GUID counts.
        Altered(IID_IZoom, 0),
        Altered(IID_IRotate, 8),
        Altered(IID_IBicubicZoom, 15),
        Altered(IID_IUnknown, 15),
    };
    IUnknown* object = Create(CLSID_ZYP8bit);
    ASSERT_NE(object, nullptr);
    IUnknown* rotate = Query<IUnknown>(object, IID_IRotate);
    for (IUnknown* through : {object, rotate}) {
        for (std::size_t i = 0; i < std::size(refused); ++i) {
            SCOPED_TRACE(i);
            int sentinel = 0;
            void* out = &sentinel;
            EXPECT_EQ(through->QueryInterface(refused[i], &out), E_NOINTERFACE);
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(RefCount(object), 2u);
        }
    }
    rotate->Release();
    EXPECT_EQ(object->Release(), 0u);
}

// A host may hand in null where a reference is declared; the table entry is
// called with plain pointers, as such a host does.
using RawQueryInterface = HRESULT(STDMETHODCALLTYPE*)(void*, const IID*, void**);

RawQueryInterface RawQuery(void* itf)
{
    void** table = *static_cast<void***>(itf);
    return reinterpret_cast<RawQueryInterface>(reinterpret_cast<void (*)()>(table[0]));
}

TEST(ComponentIdentity, NullOutPointerOrIdentifierIsRefused)
{
    IUnknown* object = Create(CLSID_ZYP16bit);
    ASSERT_NE(object, nullptr);
    for (IUnknown* through : QueryAll(object)) {
        EXPECT_EQ(RawQuery(through)(through, &IID_IRotate, nullptr), E_POINTER);
        int sentinel = 0;
        void* out = &sentinel;
        EXPECT_EQ(RawQuery(through)(through, nullptr, &out), E_INVALIDARG);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(RawQuery(through)(through, nullptr, nullptr), E_POINTER);
        through->Release();
    }
    EXPECT_EQ(RefCount(object), 1u);
    EXPECT_EQ(object->Release(), 0u);
}

TEST(ComponentCount, FactoryCreationHandsOverOneReferenceAndCountsTheObject)
{
    const LONG before = LiveObjects();
    IUnknown* object = Create(CLSID_ZYP24bit);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(LiveObjects(), before + 1);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(LiveObjects(), before + 1);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(LiveObjects(), before);
}

// Each order releases the creator's reference (index 7) and the seven queried
// ones; the object must go exactly at the last Release, whichever it is.
TEST(ComponentCount, AnyReleaseOrderDestroysOnceAtTheLast)
{
    const std::vector<std::array<int, 8>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {7, 0, 1, 2, 3, 4, 5, 6},
        {3, 7, 6, 0, 5, 1, 4, 2}, {6, 4, 2, 0, 7, 5, 3, 1},
    };
    for (const auto& c : kClasses) {
        for (const auto& order : orders) {
            SCOPED_TRACE(c.name);
            const LONG before = LiveObjects();
            IUnknown* object = Create(*c.clsid);
            ASSERT_NE(object, nullptr);
            const auto queried = QueryAll(object);
            std::array<IUnknown*, 8> held{};
            std::copy(queried.begin(), queried.end(), held.begin());
            held[7] = object;

            ULONG expected = 8;
            for (int index : order) {
                EXPECT_EQ(LiveObjects(), before + 1);
                EXPECT_EQ(held[index]->Release(), --expected);
            }
            EXPECT_EQ(LiveObjects(), before);
        }
    }
}

// The table a host calls: AddRef and Release in slots 1 and 2 of every interface
// reach one count, and the destructor follows the interface's own methods.
TEST(ComponentTable, SharedCountThroughRawSlotsAndDestructorLast)
{
    using CountSlot = ULONG(STDMETHODCALLTYPE*)(void*);
    const int methodCounts[] = {8, 5, 7, 7, 3, 3, 8};

    for (int victim = 0; victim < 7; ++victim) {
        SCOPED_TRACE(victim);
        const LONG before = LiveObjects();
        IUnknown* object = Create(CLSID_ZYP8bitThreeChannels);
        ASSERT_NE(object, nullptr);
        const auto all = QueryAll(object);
        ULONG count = 8;
        for (IUnknown* itf : all) {
            void** table = *reinterpret_cast<void***>(itf);
            EXPECT_EQ(reinterpret_cast<CountSlot>(table[1])(itf), count + 1);
            EXPECT_EQ(reinterpret_cast<CountSlot>(table[2])(itf), count);
        }
        // This compiler's ABI puts two destructor entries last: complete, then deleting.
        IUnknown* itf = all[victim];
        void** table = *reinterpret_cast<void***>(itf);
        reinterpret_cast<DeletingDestructorSlot>(table[3 + methodCounts[victim] + 1])(itf);
        EXPECT_EQ(LiveObjects(), before);
    }
}

TEST(ComponentState, TwoObjectsOfOneClassAreIndependent)
{
    IUnknown* first = Create(CLSID_ZYP8bit);
    IUnknown* second = Create(CLSID_ZYP8bit);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* zoomA = Query<IZoom>(first, IID_IZoom);
    auto* zoomB = Query<IZoom>(second, IID_IZoom);
    EXPECT_NE(zoomA, zoomB);
    EXPECT_TRUE(zoomA->Initialize(0, 0, 100, 100, 40, 40));
    EXPECT_GT(zoomA->GetBufferSize(1.0), 0);
    EXPECT_STREQ(zoomA->GetErrorText(), "");
    // The second never saw an Initialize.
    EXPECT_EQ(zoomB->GetBufferSize(1.0), -1);
    EXPECT_STREQ(zoomB->GetErrorText(), kTextInitializationError);
    EXPECT_STREQ(zoomA->GetErrorText(), "");

    auto* levelA = Query<IWindowLevel>(first, IID_IWindowLevel);
    auto* levelB = Query<IWindowLevel>(second, IID_IWindowLevel);
    EXPECT_TRUE(levelA->Initialize(1, 10, 12, 0, 7, 1.0f, 0.0f));
    EXPECT_TRUE(levelB->Initialize(1, 3, 4, 0, 7, 1.0f, 0.0f));
    EXPECT_EQ(levelA->GetOutputSize(), 120);
    EXPECT_EQ(levelB->GetOutputSize(), 12);

    for (IUnknown* p : std::initializer_list<IUnknown*>{zoomA, zoomB, levelA, levelB}) p->Release();
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
}

}  // namespace
