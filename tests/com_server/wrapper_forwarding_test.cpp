// The interface wrappers forward each COM method by name to the operation they
// own, with arguments and results untouched, and their tables follow the COM
// layout with the destructor last.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Server/com_wrapper_bases.h"
#include "support/com_test_helpers.h"

using namespace ZYP_image;

namespace {

// What the last call on a recording operation was.
struct Record {
    // Starts empty, and the slot test clears it again before each call, so a name left over from
    // an earlier call cannot pass for the current one.
    std::string method;
    // Numeric arguments in parameter order, widened to double. A double holds any 32-bit integer
    // and any float exactly, so the tests can compare with plain equality.
    std::vector<double> numbers;
    // Addresses in parameter order, kept for identity checks. Nothing here reads through them, so
    // they may point at buffers far smaller than the sizes passed along.
    std::vector<const void*> pointers;
    // Written by the destructor of the recording operation, so the Record must outlive both the
    // operation and the wrapper that owns it. Set leaves this flag alone.
    bool destroyed = false;

    // Replaces the name, numbers and pointers together. Leaving out p stores an empty list, so a
    // call without pointer arguments also wipes the pointers of the call before it.
    void Set(const char* name, std::vector<double> n, std::vector<const void*> p = {})
    {
        method = name;
        numbers = std::move(n);
        pointers = std::move(p);
    }
};

// Fixes the order left, top, right, bottom for a rectangle inside Record::numbers. The expected
// lists in the magnifier cases spell rectangles out in this same order.
std::vector<double> Rect(RECT r) { return {double(r.left), double(r.top), double(r.right), double(r.bottom)}; }

// Takes the first list by value and appends to that copy, so the result is the first list followed
// by b. The magnifier uses it to put the four rectangle numbers ahead of the scalar arguments.
template <class V>
std::vector<double> Join(std::vector<double> a, const V& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each method records its name and arguments and returns a fixed result. The integer results
// differ from one another, so a wrapper that calls a neighbouring method, or drops the return
// value, shows up in the result as well as in the recorded name.
class RecordingZoom : public iZOOM_OPERATION {
public:
    explicit RecordingZoom(Record& r) : rec(r) {}
    // Runs when the owning wrapper is destroyed, which is how the tests see that ownership was
    // taken. It writes through the reference, so the Record must still be alive.
    ~RecordingZoom() override { rec.destroyed = true; }
    bool Initialize(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t h,
                    std::int32_t w) override
    {
        rec.Set("Initialize", {double(l), double(t), double(r), double(b), double(h), double(w)});
        return true;
    }
    std::int32_t Zoom(const unsigned char* s, unsigned char* d, double f) override
    {
        rec.Set("Zoom", {f}, {s, d});
        return 101;
    }
    bool GetZoomRect(double f, RECT* r) override
    {
        rec.Set("GetZoomRect", {f}, {r});
        return true;
    }
    std::int32_t GetBufferSize(double f) override
    {
        rec.Set("GetBufferSize", {f});
        // A negative result, to show that the wrapper neither clamps it nor turns it into an error
        // of its own.
        return -1;
    }
    std::int32_t ZoomXY(const unsigned char* s, unsigned char* d, double fx, double fy) override
    {
        rec.Set("ZoomXY", {fx, fy}, {s, d});
        return 104;
    }
    bool GetZoomRectXY(double fx, double fy, RECT* r) override
    {
        rec.Set("GetZoomRectXY", {fx, fy}, {r});
        // False here against true in GetZoomRect, so a wrapper that answered with a constant
        // instead of the forwarded bool would fail one of the two.
        return false;
    }
    std::int32_t GetBufferSizeXY(double fx, double fy) override
    {
        rec.Set("GetBufferSizeXY", {fx, fy});
        return 106;
    }
    const char* GetErrorText() override
    {
        rec.Set("GetErrorText", {});
        // A string literal has static storage, so the pointer handed through the wrapper stays
        // valid even after the operation is gone.
        return "zoom text";
    }

private:
    Record& rec;
};

// The same recording scheme as RecordingZoom with results from 200 up, so a number in a failure
// message tells which recorder answered.
class RecordingRotate : public iROTATE_OPERATION {
public:
    explicit RecordingRotate(Record& r) : rec(r) {}
    ~RecordingRotate() override { rec.destroyed = true; }
    bool Initialize(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t h,
                    std::int32_t w) override
    {
        rec.Set("Initialize", {double(l), double(t), double(r), double(b), double(h), double(w)});
        // The zoom recorder returns true from its Initialize. Returning false here checks that a
        // failed initialisation also reaches the caller.
        return false;
    }
    std::int32_t Rotate(const unsigned char* s, unsigned char* d, double a) override
    {
        rec.Set("Rotate", {a}, {s, d});
        return 201;
    }
    bool GetRotateRect(double a, RECT* r) override
    {
        rec.Set("GetRotateRect", {a}, {r});
        return true;
    }
    std::int32_t GetBufferSize(double a) override
    {
        rec.Set("GetBufferSize", {a});
        return 203;
    }
    const char* GetErrorText() override
    {
        rec.Set("GetErrorText", {});
        return "rotate text";
    }

private:
    Record& rec;
};

// Overrides take their table places from the interface that declares them, so the order of the
// methods in this class has no effect on any slot.
class RecordingWindowLevel : public iWINDOW_CENTER_WIDTH {
public:
    explicit RecordingWindowLevel(Record& r) : rec(r) {}
    ~RecordingWindowLevel() override { rec.destroyed = true; }
    bool Initialize(std::int32_t spp, std::int32_t h, std::int32_t w, std::int32_t rep, std::int32_t hb, float slope,
                    float intercept) override
    {
        // The five integers keep their parameter order, with rep before hb. Both are plain 32-bit
        // integers, so swapping them in a wrapper would compile, and just the recorded order would
        // reveal it.
        rec.Set("Initialize", {double(spp), double(h), double(w), double(rep), double(hb), slope, intercept});
        return true;
    }
    std::int32_t GetOutputSize() override
    {
        rec.Set("GetOutputSize", {});
        return 301;
    }
    std::int32_t ApplyWindow(const unsigned char* s, std::int32_t size, unsigned char* d, double c,
                             double w) override
    {
        // The size sits between the two pointers in the signature but is filed with the numbers,
        // so ApplyWindow(src, 600, dst, 40.5, -2.0) is recorded as {600, 40.5, -2.0} and {src,
        // dst}.
        rec.Set("ApplyWindow", {double(size), c, w}, {s, d});
        return 302;
    }
    std::int32_t ApplyAutoWindow(const unsigned char* s, std::int32_t size, unsigned char* d) override
    {
        rec.Set("ApplyAutoWindow", {double(size)}, {s, d});
        return 303;
    }
    double GetWindowCenter() override
    {
        rec.Set("GetWindowCenter", {});
        // This value and the 400.5 below are sums of powers of two, so they are exact in binary
        // and can be compared with EXPECT_EQ. The fraction would be lost if a wrapper returned an
        // integer.
        return -40.25;
    }
    double GetWindowWidth() override
    {
        rec.Set("GetWindowWidth", {});
        return 400.5;
    }
    const char* GetErrorText() override
    {
        rec.Set("GetErrorText", {});
        return "window text";
    }

private:
    Record& rec;
};

// Unlike the window level contract, Initialize takes hb before rep here. The record keeps the
// order of this signature, so a wrapper written by copying the other one would be caught.
class RecordingMagnifier : public iMAGNIFIER {
public:
    explicit RecordingMagnifier(Record& r) : rec(r) {}
    ~RecordingMagnifier() override { rec.destroyed = true; }
    bool Initialize(std::int32_t spp, std::int32_t h, std::int32_t w, std::int32_t hb, std::int32_t rep,
                    double scale, double aspect, double c, double wd, float slope, float intercept) override
    {
        rec.Set("Initialize",
                {double(spp), double(h), double(w), double(hb), double(rep), scale, aspect, c, wd, slope, intercept});
        return true;
    }
    std::int32_t Magnify(const unsigned char* s, RECT lens, unsigned char* d, double f, bool autoWindow) override
    {
        // The lens arrives by value and is recorded as its four edges, followed by the factor and
        // the flag as 1 or 0. The lens {-3, 7, 120, 2147483647} with 3.0 and true gives {-3, 7,
        // 120, 2147483647, 3, 1}.
        rec.Set("Magnify", Join(Rect(lens), std::vector<double>{f, autoWindow ? 1.0 : 0.0}), {s, d});
        return 401;
    }
    std::int32_t MagnifyWithWindow(const unsigned char* s, RECT lens, unsigned char* d, double f, double c,
                                   double w) override
    {
        rec.Set("MagnifyWithWindow", Join(Rect(lens), std::vector<double>{f, c, w}), {s, d});
        return 402;
    }
    bool PlaceLens(RECT lens, RECT* placed) override
    {
        // The incoming rectangle goes with the numbers and the output pointer with the pointers.
        // The output rectangle is left unwritten, because the test checks that the address is
        // passed on, not what it holds.
        rec.Set("PlaceLens", Rect(lens), {placed});
        return true;
    }
    std::int32_t GetRegionSize(RECT lens) override
    {
        rec.Set("GetRegionSize", Rect(lens));
        return 404;
    }
    // There is no result to check, so the record is the sole evidence that the call arrived.
    void SetFillValue(std::int32_t v) override { rec.Set("SetFillValue", {double(v)}); }
    const char* GetErrorText() override
    {
        rec.Set("GetErrorText", {});
        return "magnifier text";
    }

private:
    Record& rec;
};

// One recorder serves both flip wrappers, since they own the same contract. What tells the two
// apart in the tests is the wrapper type and the interface used for the call.
class RecordingFlip : public iFLIP_MIRROR_OPERATION {
public:
    explicit RecordingFlip(Record& r) : rec(r) {}
    ~RecordingFlip() override { rec.destroyed = true; }
    void Initialize(std::int32_t h, std::int32_t w) override { rec.Set("Initialize", {double(h), double(w)}); }
    std::int32_t Flip(unsigned char* b, std::int32_t v) override
    {
        rec.Set("Flip", {double(v)}, {b});
        return 501;
    }
    const char* GetErrorText() override
    {
        rec.Set("GetErrorText", {});
        return "flip text";
    }

private:
    Record& rec;
};

// Stands in for the component: the wrappers leave IUnknown to it.
template <class Basis, class Contract>
class TestWrapper : public Basis {
public:
    // Passes ownership to the base: the tests expect that destroying the wrapper also destroys the
    // operation, and check it through Record::destroyed.
    explicit TestWrapper(Contract* owned) : Basis(owned) {}
    // Clears the output pointer before failing, as COM requires, so a caller never sees a stale
    // interface. The wrapper tests reach the interface by a cast and do not depend on this answer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // A constant in place of a count, here and in Release. Release therefore never deletes the
    // object, and each test has to end it by delete or through the destructor slot.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// Targets to point at, with distinct addresses so that swapped source and destination would be
// noticed. The recorders do not touch the bytes, so four are enough even where a case passes a
// size of 600.
unsigned char sourceBytes[4];
unsigned char destinationBytes[4];
RECT outRect;
const unsigned char* const src = sourceBytes;
unsigned char* const dst = destinationBytes;
// A negative edge and the largest 32-bit value show that rectangles travel unclamped. Both survive
// the widening to double exactly.
constexpr RECT lens = {-3, 7, 120, 2147483647};

// One call through an interface and what it must leave in the Record. The method name doubles as
// the trace label when a check fails.
template <class Interface>
struct ForwardCase {
    const char* method;
    // Brings each kind of result into one type: integers widen exactly, bools become 0 or 1, a
    // text becomes 1 when it matches, and void methods supply 0 themselves.
    std::function<double(Interface*)> call;
    std::vector<double> numbers;
    std::vector<const void*> pointers;
    double result;
};

// Runs each case on a wrapper and recorder of its own, so no state carries over between cases.
// Interface, Contract, Basis and Recording must belong together; Recording has to implement
// Contract, and Basis has to implement Interface.
template <class Interface, class Contract, class Basis, class Recording>
void ExpectForwarding(const std::vector<ForwardCase<Interface>>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        Record rec;
        // Keeps the concrete type for the delete further down, while the call itself goes through
        // the interface pointer and so through virtual dispatch.
        auto* wrapper = new TestWrapper<Basis, Contract>(new Recording(rec));
        Interface* itf = wrapper;
        EXPECT_EQ(c.call(itf), c.result);
        EXPECT_EQ(rec.method, c.method);
        EXPECT_EQ(rec.numbers, c.numbers);
        EXPECT_EQ(rec.pointers, c.pointers);
        // Checked before the delete, so an operation destroyed during the call is told apart from
        // one destroyed along with its wrapper.
        EXPECT_FALSE(rec.destroyed);
        delete wrapper;
        EXPECT_TRUE(rec.destroyed);
    }
}

// Compares contents rather than addresses and answers as a double to fit ForwardCase::call. The
// text must not be null, since it is used to build a std::string.
double Text(const char* got, const char* expected) { return std::string(got) == expected ? 1.0 : 0.0; }

// A template because the two zoom interfaces have the same method names but are separate types.
// The lambda for the error text copies the pointer, so text must outlive the returned cases; the
// callers pass literals.
template <class Interface>
std::vector<ForwardCase<Interface>> ZoomCases(const char* text)
{
    // The arguments within a case differ from one another, so any swap changes the recorded list.
    // 1e300 lies far outside the range of float and of the integers, which would expose a
    // narrowing on the way. The expected results are those of RecordingZoom, with true and false
    // as 1 and 0.
    return {
        {"Initialize", [](Interface* z) { return double(z->Initialize(-5, 6, 700, 800, 31, 17)); },
         {-5, 6, 700, 800, 31, 17}, {}, 1},
        {"Zoom", [](Interface* z) { return double(z->Zoom(src, dst, 2.5)); }, {2.5}, {src, dst}, 101},
        {"GetZoomRect", [](Interface* z) { return double(z->GetZoomRect(-0.75, &outRect)); }, {-0.75}, {&outRect}, 1},
        {"GetBufferSize", [](Interface* z) { return double(z->GetBufferSize(1e300)); }, {1e300}, {}, -1},
        {"GetErrorText", [text](Interface* z) { return Text(z->GetErrorText(), text); }, {}, {}, 1},
        {"ZoomXY", [](Interface* z) { return double(z->ZoomXY(src, dst, 1.5, 3.25)); }, {1.5, 3.25}, {src, dst}, 104},
        {"GetZoomRectXY", [](Interface* z) { return double(z->GetZoomRectXY(0.5, 4.0, &outRect)); }, {0.5, 4.0},
         {&outRect}, 0},
        {"GetBufferSizeXY", [](Interface* z) { return double(z->GetBufferSizeXY(7.0, 0.125)); }, {7.0, 0.125}, {},
         106},
    };
}

TEST(WrapperForwarding, ZoomAndBicubicZoomReachTheContractByName)
{
    // Both wrappers own the same contract, so one recorder and one set of cases check them. The
    // explicit template arguments tie each interface to its own base.
    ExpectForwarding<IZoom, iZOOM_OPERATION, TgbComZoomBasis, RecordingZoom>(ZoomCases<IZoom>("zoom text"));
    ExpectForwarding<IBicubicZoom, iZOOM_OPERATION, TgbComBicubicZoomBasis, RecordingZoom>(
        ZoomCases<IBicubicZoom>("zoom text"));
}

TEST(WrapperForwarding, Rotate)
{
    // Initialize expects 0 because the recorder returns false. The angles include -90 and 270, so
    // a wrapper that normalised angles would be caught: both must arrive as given.
    ExpectForwarding<IRotate, iROTATE_OPERATION, TgbComRotateBasis, RecordingRotate>({
        {"Initialize", [](IRotate* r) { return double(r->Initialize(1, 2, 3, 4, 5, 6)); }, {1, 2, 3, 4, 5, 6}, {}, 0},
        {"Rotate", [](IRotate* r) { return double(r->Rotate(src, dst, -90.0)); }, {-90.0}, {src, dst}, 201},
        {"GetRotateRect", [](IRotate* r) { return double(r->GetRotateRect(270.0, &outRect)); }, {270.0}, {&outRect},
         1},
        {"GetBufferSize", [](IRotate* r) { return double(r->GetBufferSize(90.0)); }, {90.0}, {}, 203},
        {"GetErrorText", [](IRotate* r) { return Text(r->GetErrorText(), "rotate text"); }, {}, {}, 1},
    });
}

TEST(WrapperForwarding, WindowLevelWhoseComOrderDiffersFromTheContract)
{
    // The float arguments 2.5f and -1024.0f have exact double values, so the recorded numbers
    // match the literals. The size -7 and the width -2.0 must pass through as they are; the
    // wrapper is not the place where arguments are judged.
    ExpectForwarding<IWindowLevel, iWINDOW_CENTER_WIDTH, TgbComWindowLevelBasis, RecordingWindowLevel>({
        {"Initialize", [](IWindowLevel* w) { return double(w->Initialize(1, 20, 30, 1, 11, 2.5f, -1024.0f)); },
         {1, 20, 30, 1, 11, 2.5, -1024.0}, {}, 1},
        {"ApplyWindow", [](IWindowLevel* w) { return double(w->ApplyWindow(src, 600, dst, 40.5, -2.0)); },
         {600, 40.5, -2.0}, {src, dst}, 302},
        {"ApplyAutoWindow", [](IWindowLevel* w) { return double(w->ApplyAutoWindow(src, -7, dst)); }, {-7},
         {src, dst}, 303},
        {"GetOutputSize", [](IWindowLevel* w) { return double(w->GetOutputSize()); }, {}, {}, 301},
        {"GetWindowCenter", [](IWindowLevel* w) { return w->GetWindowCenter(); }, {}, {}, -40.25},
        {"GetWindowWidth", [](IWindowLevel* w) { return w->GetWindowWidth(); }, {}, {}, 400.5},
        {"GetErrorText", [](IWindowLevel* w) { return Text(w->GetErrorText(), "window text"); }, {}, {}, 1},
    });
}

TEST(WrapperForwarding, MagnifierWithItsOwnArgumentOrderAndRectanglesByValue)
{
    // Eleven arguments of mixed integer, double and float type, where neighbours of the same type
    // could be swapped without a compile error. The values 15 and 1 tell hb from rep, and 100.0
    // and 50.0 tell c from wd.
    ExpectForwarding<IMagnifier, iMAGNIFIER, TgbComMagnifierBasis, RecordingMagnifier>({
        {"Initialize",
         [](IMagnifier* m) { return double(m->Initialize(3, 64, 48, 15, 1, 1.25, 0.5, 100.0, 50.0, 0.5f, 8.0f)); },
         {3, 64, 48, 15, 1, 1.25, 0.5, 100.0, 50.0, 0.5, 8.0}, {}, 1},
        {"Magnify", [](IMagnifier* m) { return double(m->Magnify(src, lens, dst, 3.0, true)); },
         {-3, 7, 120, 2147483647, 3.0, 1}, {src, dst}, 401},
        {"MagnifyWithWindow",
         [](IMagnifier* m) { return double(m->MagnifyWithWindow(src, lens, dst, 2.0, -5.5, 9.0)); },
         {-3, 7, 120, 2147483647, 2.0, -5.5, 9.0}, {src, dst}, 402},
        {"GetRegionSize", [](IMagnifier* m) { return double(m->GetRegionSize(lens)); }, {-3, 7, 120, 2147483647}, {},
         404},
        {"GetErrorText", [](IMagnifier* m) { return Text(m->GetErrorText(), "magnifier text"); }, {}, {}, 1},
        {"SetFillValue",
         [](IMagnifier* m) {
             // A void method gives nothing to compare, so the lambda returns 0.0 to match the
             // expected result and the recorded -2 carries the check.
             m->SetFillValue(-2);
             return 0.0;
         },
         {-2}, {}, 0},
        {"PlaceLens", [](IMagnifier* m) { return double(m->PlaceLens(lens, &outRect)); }, {-3, 7, 120, 2147483647},
         {&outRect}, 1},
    });
}

// Shared by the vertical and horizontal interfaces in the same way as ZoomCases. The -9 shows that
// the second argument of Flip is handed on without a range check.
template <class Interface>
std::vector<ForwardCase<Interface>> FlipCases()
{
    return {
        {"Initialize",
         [](Interface* f) {
             f->Initialize(480, 640);
             return 0.0;
         },
         {480, 640}, {}, 0},
        {"Flip", [](Interface* f) { return double(f->Flip(dst, -9)); }, {-9}, {dst}, 501},
        {"GetErrorText", [](Interface* f) { return Text(f->GetErrorText(), "flip text"); }, {}, {}, 1},
    };
}

TEST(WrapperForwarding, BothFlips)
{
    ExpectForwarding<IFlipVertical, iFLIP_MIRROR_OPERATION, TgbComFlipVerticalBasis, RecordingFlip>(
        FlipCases<IFlipVertical>());
    ExpectForwarding<IFlipHorizontal, iFLIP_MIRROR_OPERATION, TgbComFlipHorizontalBasis, RecordingFlip>(
        FlipCases<IFlipHorizontal>());
}

// A host sees only the table: slot k of the interface pointer's first word. The
// wrapper's destructor must come after the interface's own methods, so that
// the slots a host calls are exactly the interface's.
using TextSlot = const char*(STDMETHODCALLTYPE*)(void*);
using CountSlot = std::int32_t(STDMETHODCALLTYPE*)(void*);
using zyp_test::DeletingDestructorSlot;

// Reads the first word of the object as its table pointer. A void pointer carries no type for the
// compiler to adjust, so it must already be the interface pointer; that is why the factories cast
// to the interface before returning void*.
void** TableOf(void* itf) { return *static_cast<void***>(itf); }

// T must match the real signature of that slot, including the object pointer as first parameter,
// because nothing checks the cast. The index counts from 0 and includes the three IUnknown slots.
template <class T>
T Slot(void* itf, int index)
{
    return reinterpret_cast<T>(TableOf(itf)[index]);
}

// Describes a wrapper by position alone, so the test can call it without using the interface type.
struct TableCase {
    const char* name;
    std::function<void*(Record&)> make;  // returns the interface pointer
    // Counted from the start of the table. For the flips it is 5: three IUnknown slots, then
    // Initialize at 3 and Flip at 4.
    int errorTextSlot;
    const char* errorText;
    int methodCount;  // after the three IUnknown slots
};

TEST(WrapperTable, InterfaceSlotsThenDestructor)
{
    // The method counts are those of the interfaces as a host sees them. Adding a method to an
    // interface means updating its count here, or the destructor call further down lands on a
    // wrong slot.
    const TableCase cases[] = {
        {"zoom", [](Record& r) -> void* { return static_cast<IZoom*>(new TestWrapper<TgbComZoomBasis, iZOOM_OPERATION>(new RecordingZoom(r))); }, 7, "zoom text", 8},
        {"rotate", [](Record& r) -> void* { return static_cast<IRotate*>(new TestWrapper<TgbComRotateBasis, iROTATE_OPERATION>(new RecordingRotate(r))); }, 7, "rotate text", 5},
        {"window level", [](Record& r) -> void* { return static_cast<IWindowLevel*>(new TestWrapper<TgbComWindowLevelBasis, iWINDOW_CENTER_WIDTH>(new RecordingWindowLevel(r))); }, 9, "window text", 7},
        {"magnifier", [](Record& r) -> void* { return static_cast<IMagnifier*>(new TestWrapper<TgbComMagnifierBasis, iMAGNIFIER>(new RecordingMagnifier(r))); }, 7, "magnifier text", 7},
        {"vertical flip", [](Record& r) -> void* { return static_cast<IFlipVertical*>(new TestWrapper<TgbComFlipVerticalBasis, iFLIP_MIRROR_OPERATION>(new RecordingFlip(r))); }, 5, "flip text", 3},
        {"horizontal flip", [](Record& r) -> void* { return static_cast<IFlipHorizontal*>(new TestWrapper<TgbComFlipHorizontalBasis, iFLIP_MIRROR_OPERATION>(new RecordingFlip(r))); }, 5, "flip text", 3},
        {"bicubic zoom", [](Record& r) -> void* { return static_cast<IBicubicZoom*>(new TestWrapper<TgbComBicubicZoomBasis, iZOOM_OPERATION>(new RecordingZoom(r))); }, 7, "zoom text", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Record rec;
        void* itf = c.make(rec);
        // The object pointer is passed explicitly because a table entry is a plain function that
        // takes it as its first argument.
        EXPECT_STREQ(Slot<TextSlot>(itf, c.errorTextSlot)(itf), c.errorText);
        EXPECT_EQ(rec.method, "GetErrorText");
        // This compiler's ABI puts two destructor entries last: complete, then deleting.
        Slot<DeletingDestructorSlot>(itf, 3 + c.methodCount + 1)(itf);
        // For the zoom the index is 3 + 8 + 1 = 12: 0 to 2 are IUnknown, 3 to 10 the methods, 11
        // the complete destructor and 12 the deleting one. That entry also frees the wrapper, so
        // itf is dangling from here on, while rec lives on the stack and can still be read.
        EXPECT_TRUE(rec.destroyed);
    }
}

// Pins the one place where following the contract's order instead of the COM order would go
// unnoticed by calls made by name.
TEST(WrapperTable, WindowLevelOutputSizeSitsInFourthComPlace)
{
    Record rec;
    IWindowLevel* itf = new TestWrapper<TgbComWindowLevelBasis, iWINDOW_CENTER_WIDTH>(new RecordingWindowLevel(rec));
    // Index 6: three IUnknown slots, then Initialize, ApplyWindow and ApplyAutoWindow come first.
    // The result 301 belongs to GetOutputSize alone.
    EXPECT_EQ(Slot<CountSlot>(itf, 3 + 3)(itf), 301);
    EXPECT_EQ(rec.method, "GetOutputSize");
    // With seven methods the deleting destructor is at 3 + 7 + 1 = 11. Release would not end the
    // object, since TestWrapper does not count references.
    Slot<DeletingDestructorSlot>(itf, 3 + 7 + 1)(itf);
    EXPECT_TRUE(rec.destroyed);
}


// Every slot of every table, called the way a host calls it: by position, with
// the argument types of the method that belongs there. A method declared out of
// place reaches the wrong operation here.
template <class R, class... A>
R CallSlot(void* itf, int index, A... args)
{
    using Fn = R(STDMETHODCALLTYPE*)(void*, A...);
    // The function type is built from the deduced argument types, and no conversion to the real
    // parameters takes place. Callers must therefore write 1.0 for a double, 1.0f for a float and
    // true for a bool; an int in place of a double would be passed in a different way and misread
    // by the method.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(TableOf(itf)[index]))(itf, args...);
}

// Pairs a slot call with the method name expected in the Record. The result of the call is
// dropped, because here just the method reached matters.
struct SlotCase {
    const char* method;
    std::function<void(void*)> call;
};

// The indices run without a gap from 3 to 10, one per method, in the order a host relies on. Both
// zoom interfaces use this list, so their tables must stay alike.
std::vector<SlotCase> ZoomSlots()
{
    return {
        {"Initialize", [](void* i) { CallSlot<bool>(i, 3, 1, 2, 3, 4, 5, 6); }},
        {"Zoom", [](void* i) { CallSlot<std::int32_t>(i, 4, src, dst, 1.0); }},
        {"GetZoomRect", [](void* i) { CallSlot<bool>(i, 5, 1.0, &outRect); }},
        {"GetBufferSize", [](void* i) { CallSlot<std::int32_t>(i, 6, 1.0); }},
        {"GetErrorText", [](void* i) { CallSlot<const char*>(i, 7); }},
        {"ZoomXY", [](void* i) { CallSlot<std::int32_t>(i, 8, src, dst, 1.0, 2.0); }},
        {"GetZoomRectXY", [](void* i) { CallSlot<bool>(i, 9, 1.0, 2.0, &outRect); }},
        {"GetBufferSizeXY", [](void* i) { CallSlot<std::int32_t>(i, 10, 1.0, 2.0); }},
    };
}

// Used for both flip interfaces; their methods take slots 3 to 5.
std::vector<SlotCase> FlipSlots()
{
    return {
        {"Initialize", [](void* i) { CallSlot<void>(i, 3, 20, 30); }},
        {"Flip", [](void* i) { CallSlot<std::int32_t>(i, 4, dst, 7); }},
        {"GetErrorText", [](void* i) { CallSlot<const char*>(i, 5); }},
    };
}

TEST(WrapperTable, EverySlotHoldsTheMethodOfItsComPosition)
{
    struct InterfaceCase {
        const char* name;
        std::function<void*(Record&)> make;
        // Must list each method of the interface once, because its size is also used to find the
        // destructor slot.
        std::vector<SlotCase> slots;
    };
    // The signatures are spelled out by the argument literals, so they have to follow any change
    // to the interfaces by hand. The rectangles are passed by value as whole structures, as in the
    // interface methods.
    const InterfaceCase cases[] = {
        {"zoom", [](Record& r) -> void* { return static_cast<IZoom*>(new TestWrapper<TgbComZoomBasis, iZOOM_OPERATION>(new RecordingZoom(r))); }, ZoomSlots()},
        {"rotate", [](Record& r) -> void* { return static_cast<IRotate*>(new TestWrapper<TgbComRotateBasis, iROTATE_OPERATION>(new RecordingRotate(r))); },
         {
             {"Initialize", [](void* i) { CallSlot<bool>(i, 3, 1, 2, 3, 4, 5, 6); }},
             {"Rotate", [](void* i) { CallSlot<std::int32_t>(i, 4, src, dst, 90.0); }},
             {"GetRotateRect", [](void* i) { CallSlot<bool>(i, 5, 90.0, &outRect); }},
             {"GetBufferSize", [](void* i) { CallSlot<std::int32_t>(i, 6, 90.0); }},
             {"GetErrorText", [](void* i) { CallSlot<const char*>(i, 7); }},
         }},
        {"window level", [](Record& r) -> void* { return static_cast<IWindowLevel*>(new TestWrapper<TgbComWindowLevelBasis, iWINDOW_CENTER_WIDTH>(new RecordingWindowLevel(r))); },
         {
             {"Initialize", [](void* i) { CallSlot<bool>(i, 3, 1, 2, 3, 0, 7, 1.0f, 0.0f); }},
             {"ApplyWindow", [](void* i) { CallSlot<std::int32_t>(i, 4, src, 4, dst, 1.0, 2.0); }},
             {"ApplyAutoWindow", [](void* i) { CallSlot<std::int32_t>(i, 5, src, 4, dst); }},
             {"GetOutputSize", [](void* i) { CallSlot<std::int32_t>(i, 6); }},
             {"GetWindowCenter", [](void* i) { CallSlot<double>(i, 7); }},
             {"GetWindowWidth", [](void* i) { CallSlot<double>(i, 8); }},
             {"GetErrorText", [](void* i) { CallSlot<const char*>(i, 9); }},
         }},
        {"magnifier", [](Record& r) -> void* { return static_cast<IMagnifier*>(new TestWrapper<TgbComMagnifierBasis, iMAGNIFIER>(new RecordingMagnifier(r))); },
         {
             {"Initialize", [](void* i) { CallSlot<bool>(i, 3, 1, 2, 3, 7, 0, 1.0, 1.0, 2.0, 3.0, 1.0f, 0.0f); }},
             {"Magnify", [](void* i) { CallSlot<std::int32_t>(i, 4, src, lens, dst, 2.0, true); }},
             {"MagnifyWithWindow", [](void* i) { CallSlot<std::int32_t>(i, 5, src, lens, dst, 2.0, 1.0, 3.0); }},
             {"GetRegionSize", [](void* i) { CallSlot<std::int32_t>(i, 6, lens); }},
             {"GetErrorText", [](void* i) { CallSlot<const char*>(i, 7); }},
             {"SetFillValue", [](void* i) { CallSlot<void>(i, 8, 5); }},
             {"PlaceLens", [](void* i) { CallSlot<bool>(i, 9, lens, &outRect); }},
         }},
        {"vertical flip", [](Record& r) -> void* { return static_cast<IFlipVertical*>(new TestWrapper<TgbComFlipVerticalBasis, iFLIP_MIRROR_OPERATION>(new RecordingFlip(r))); }, FlipSlots()},
        {"horizontal flip", [](Record& r) -> void* { return static_cast<IFlipHorizontal*>(new TestWrapper<TgbComFlipHorizontalBasis, iFLIP_MIRROR_OPERATION>(new RecordingFlip(r))); }, FlipSlots()},
        {"bicubic zoom", [](Record& r) -> void* { return static_cast<IBicubicZoom*>(new TestWrapper<TgbComBicubicZoomBasis, iZOOM_OPERATION>(new RecordingZoom(r))); }, ZoomSlots()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Record rec;
        void* itf = c.make(rec);
        for (const auto& slot : c.slots) {
            SCOPED_TRACE(slot.method);
            // One wrapper serves the whole list of slots, so the previous name is still there.
            // Without the clear, a slot that reached no recorder could pass on that old name.
            rec.method.clear();
            slot.call(itf);
            EXPECT_EQ(rec.method, slot.method);
        }
        // For a flip this is 3 + 3 + 1 = 7. It has to come after the loop, since it frees the
        // object that the slots were called on.
        Slot<DeletingDestructorSlot>(itf, 3 + static_cast<int>(c.slots.size()) + 1)(itf);
        EXPECT_TRUE(rec.destroyed);
    }
}

}  // namespace
