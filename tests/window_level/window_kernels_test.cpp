// The fast mappings and range scans against the plain ones, and the plain ones
// against the fixed-point examples they are built from.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "operations/window_level/window_kernels.h"
#include "platform/cpu_features.h"
#include "support/guarded_buffer.h"

namespace {

using namespace ZYP_image::window_kernels;
using zyp_test::GuardedBuffer;
using zyp_test::RandomBytes;

// Compares for equality, so a level ranked above Avx2 would silently drop the AVX2 kernels from
// the tests. The check must come first, because running them on a processor without those
// instructions would crash the program.
bool HaveAvx2() { return ZYP_image::DetectedSimdLevel() == ZYP_image::SimdLevel::Avx2; }

// The rows fit mult = floor(255 * 2^shift / span), with the shift as large as a cap on mult
// allows: 127 for bytes, under 16384 for words. Span 100 takes 255 * 32 / 100 = 81 at shift 5,
// since shift 6 would give 163. Byte span 1 keeps 255 at shift 0.
TEST(WindowFactor, MatchesTheWorkedExamples)
{
    struct Case {
        std::int64_t span;
        std::int32_t byteMult, byteShift, wordMult, wordShift;
    };
    // Shifts end at 7 and 14, so 255 * 128 = 32640 and 255 * 16384 = 4177920 are the last spans
    // with a nonzero factor; the rows one above them have factor 0.
    const Case cases[] = {
        {255, 64, 6, 8192, 13}, {100, 81, 5, 10444, 12}, {1, 255, 0, 16320, 6},
        {1000, 32, 7, 4177, 14}, {256, 127, 7, 16320, 14}, {32640, 1, 7, 128, 14},
        {32641, 0, 7, 127, 14}, {4177920, 0, 7, 1, 14}, {4177921, 0, 7, 0, 14},
    };
    for (const auto& c : cases) {
        std::int32_t mult = -1, shift = -1;
        ByteFactor(c.span, &mult, &shift);
        EXPECT_EQ(mult, c.byteMult) << "span " << c.span;
        EXPECT_EQ(shift, c.byteShift) << "span " << c.span;
        WordFactor(c.span, &mult, &shift);
        EXPECT_EQ(mult, c.wordMult) << "span " << c.span;
        EXPECT_EQ(shift, c.wordShift) << "span " << c.span;
    }
}

TEST(WindowFactor, SpanBelowOneCountsAsOne)
{
    // Equal and reversed bounds give span 1. The full int32 range checked after the loop is the
    // pair that needs 64 bits: 4294967295 would wrap to -1 in 32 bits and then count as 1 too.
    for (auto [low, high] : {std::pair{10, 10}, {10, 9}, {INT32_MAX, INT32_MIN}, {5, -5}}) {
        const WindowMapping w = MappingFor(low, high, 8);
        EXPECT_EQ(w.span, 1);
        EXPECT_EQ(w.mult, 255);
        EXPECT_EQ(w.shift, 0);
    }
    // The span is exact in 64 bits, not wrapped.
    EXPECT_EQ(MappingFor(INT32_MIN, INT32_MAX, 16).span, std::int64_t{0xFFFFFFFF});
}

TEST(WindowMapping, BulkAndTailFollowTheirOwnRules)
{
    // Span 256: the factor gives 253 for d = 255, the exact value 254.
    const WindowMapping w = MappingFor(0, 256, 8);
    // Nine bytes are one bulk group of 8 and a tail of 1. With mult 127 and shift 7 the bulk gives
    // 255 * 127 / 128 = 253, while the tail divides exactly, 255 * 255 / 256 = 254. Fast kernels
    // must reproduce this difference.
    std::vector<unsigned char> source(9, 255);
    std::vector<unsigned char> out(9);
    MapBytesScalar(source.data(), out.data(), 9, w);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 8), std::vector<unsigned char>(8, 253));
    EXPECT_EQ(out[8], 254);

    // Span 1 on 16-bit samples: d = 1 loses its lowest bit in the bulk only.
    const WindowMapping one = MappingFor(100, 101, 16);
    std::vector<unsigned char> words(14, 0);
    // Word groups hold 4 samples. The first four halve d = 1 to 0 and so give 0; the last three
    // are the tail and give 255 * 1 / 1 = 255.
    for (int k = 0; k < 7; ++k) words[2 * k] = 101;
    std::vector<unsigned char> mapped(7);
    MapWordsScalar(words.data(), mapped.data(), 7, false, one);
    EXPECT_EQ(mapped, (std::vector<unsigned char>{0, 0, 0, 0, 255, 255, 255}));
}

// Windows that reach every branch of the packed forms: inside the sample range,
// below and above it, span 1, spans whose factor is 0, and bounds at the int32 limits.
std::vector<std::pair<std::int32_t, std::int32_t>> Windows(unsigned seed, bool words)
{
    // TheWindowsReachEveryPackedForm and the equality tests must call this with the same seeds, 7
    // for bytes and 8 for words; otherwise the forms proved reachable are not the ones compared.
    // Removing an entry can make that test fail for a form no longer reached.
    std::vector<std::pair<std::int32_t, std::int32_t>> windows = {
        {0, 255},       {0, 256},          {40, 119},        {-98, 1},         {254, 263},
        {100, 101},     {0, 1},            {-1, 0},          {255, 256},       {300, 400},
        {-40000, -100}, {-50000, 50000},   {0, 32640},       {0, 32641},       {0, 100000},
        {0, 4177920},   {0, 4177921},      {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN},
        {INT32_MIN, INT32_MIN + 5},        {INT32_MAX - 5, INT32_MAX},  {-32768, 32767},
        {0, 65535},     {65535, 65536},    {70000, 80000},   {-32769, -32768}, {5, 5},
        // Bounds below the samples with spans around 2^16, where the 16-bit lanes end.
        {-1, 65534},    {-1, 65535},       {-1, 65536},      {-100, 70000},    {-32769, 32766},
        {-32868, 40000}, {-70000, 70000},  {-3, 130000},
    };
    // The engine's sequence is fixed by the standard but the distributions' algorithm is not, so
    // these 60 windows can differ between standard libraries. Negative widths make reversed
    // windows, which count as span 1.
    std::mt19937 engine(seed);
    const int range = words ? 70000 : 300;
    std::uniform_int_distribution<int> position(-range, range);
    std::uniform_int_distribution<int> width(-5, words ? 70000 : 600);
    for (int k = 0; k < 60; ++k) {
        const int low = position(engine);
        windows.push_back({low, low + width(engine)});
    }
    return windows;
}

std::vector<std::size_t> Lengths()
{
    std::vector<std::size_t> n;
    // Lengths 1 to 80 give every remainder for groups of 4, 8, 16 and 32, both with and without a
    // full group before it. Zero must stay out: the range test writes to the first and last sample
    // of its input.
    for (std::size_t k = 1; k <= 80; ++k) n.push_back(k);
    for (std::size_t k : {127, 128, 129, 1000, 1023, 4099}) n.push_back(k);
    return n;
}

TEST(WindowMapping, TheWindowsReachEveryPackedForm)
{
    // Byte lanes or 16-bit lanes for bytes; for words wide, or narrow by the
    // subtraction alone (or none) or with bias and lift, each halving or capped
    // and shifted.
    std::set<std::string> forms;
    for (auto [low, high] : Windows(7, false))
        forms.insert(detail::PlanBytes(MappingFor(low, high, 8)).byteLanes ? "byte lanes" : "word lanes");
    for (auto [low, high] : Windows(8, true))
        for (bool signedSamples : {false, true}) {
            const detail::WordPlan plan = detail::PlanWords(MappingFor(low, high, 16), signedSamples);
            if (!plan.narrow) {
                forms.insert("wide");
                continue;
            }
            const bool plain = plan.bias == 0 && plan.add == 0;
            // Such a window enters the set twice, here and as plain halving below, so the expected
            // set must hold both names.
            if (plain && plan.sub == 0 && plan.halving) forms.insert("halving from zero");
            forms.insert(std::string(plain ? "plain" : "lifted") + (plan.halving ? " halving" : " shifted"));
        }
    EXPECT_EQ(forms, (std::set<std::string>{"byte lanes", "word lanes", "wide", "plain halving", "plain shifted",
                                            "lifted halving", "lifted shifted", "halving from zero"}));
}

using ByteKernel = void (*)(const unsigned char*, unsigned char*, std::size_t, const WindowMapping&);
using WordKernel = void (*)(const unsigned char*, unsigned char*, std::size_t, bool, const WindowMapping&);

// The plain form is the reference, pinned to fixed numbers by BulkAndTailFollowTheirOwnRules. Fast
// kernels must match it byte for byte, including where the bulk ends and the exact tail begins.
// ASSERT stops at the first mismatch, so the message names one window and length.
TEST(WindowMapping, FastByteFormsEqualThePlainOneInPlaceAndApart)
{
    std::vector<std::pair<const char*, ByteKernel>> fast = {{"Sse2", MapBytesSse2}};
    if (HaveAvx2()) fast.push_back({"Avx2", MapBytesAvx2});
    unsigned seed = 1;
    for (auto [low, high] : Windows(7, false)) {
        const WindowMapping w = MappingFor(low, high, 8);
        for (std::size_t n : Lengths()) {
            const auto source = RandomBytes(n, seed++);
            std::vector<unsigned char> expected(n);
            MapBytesScalar(source.data(), expected.data(), n, w);
            for (auto [name, kernel] : fast) {
                // Exactly n bytes long, so a full vector stored over a short tail damages the
                // guards and is caught even when the n results are right.
                GuardedBuffer out(n);
                kernel(source.data(), out.data(), n, w);
                ASSERT_EQ(out.Contents(), expected) << name << " window " << low << ".." << high << " n " << n;
                ASSERT_TRUE(out.GuardsIntact()) << name;
                GuardedBuffer same(source);
                kernel(same.data(), same.data(), n, w);
                ASSERT_EQ(same.Contents(), expected) << name << " in place, n " << n;
                ASSERT_TRUE(same.GuardsIntact()) << name;
            }
        }
    }
}

TEST(WindowMapping, FastWordFormsEqualThePlainOneInPlaceAndApart)
{
    std::vector<std::pair<const char*, WordKernel>> fast = {{"Sse2", MapWordsSse2}};
    if (HaveAvx2()) fast.push_back({"Avx2", MapWordsAvx2});
    unsigned seed = 1000;
    for (auto [low, high] : Windows(8, true)) {
        const WindowMapping w = MappingFor(low, high, 16);
        for (bool signedSamples : {false, true}) {
            for (std::size_t n : Lengths()) {
                const auto source = RandomBytes(2 * n, seed++);
                std::vector<unsigned char> expected(n);
                MapWordsScalar(source.data(), expected.data(), n, signedSamples, w);
                for (auto [name, kernel] : fast) {
                    GuardedBuffer out(n);
                    kernel(source.data(), out.data(), n, signedSamples, w);
                    ASSERT_EQ(out.Contents(), expected)
                        << name << " window " << low << ".." << high << " signed " << signedSamples << " n " << n;
                    ASSERT_TRUE(out.GuardsIntact()) << name;
                    // In place the output covers the first n of the 2n source bytes.
                    GuardedBuffer same(source);
                    // Output k goes to byte k while sample k sits at bytes 2k and 2k + 1, so a
                    // forward pass never overwrites samples of later groups. Within a group the
                    // load must come first: storing outputs 0 to 3 destroys samples 0 and 1.
                    kernel(same.data(), same.data(), n, signedSamples, w);
                    auto contents = same.Contents();
                    ASSERT_EQ(std::vector<unsigned char>(contents.begin(), contents.begin() + n), expected)
                        << name << " in place, n " << n;
                    ASSERT_TRUE(same.GuardsIntact()) << name;
                }
            }
        }
    }
}

// Work may be split only on multiples of the bulk group, 8 bytes or 4 words. Any other cut moves
// samples from the bulk into a piece's tail: in window 20..120 the word 21 gives 0 in the bulk but
// 255 / 100 = 2 in the tail.
TEST(WindowMapping, PiecesStartingOnBulkUnitsGiveTheWhole)
{
    const std::size_t n = 1003;  // a tail in both sample widths
    const auto source = RandomBytes(2 * n, 77);
    for (auto [low, high] : {std::pair{0, 4095}, {-100, 300}, {20, 120}}) {
        const WindowMapping bytes = MappingFor(low, high, 8);
        const WindowMapping words = MappingFor(low, high, 16);
        std::vector<unsigned char> wholeBytes(n), wholeWords(n), pieceBytes(n), pieceWords(n);
        MapBytes(source.data(), wholeBytes.data(), n, bytes);
        MapWords(source.data(), wholeWords.data(), n, false, words);
        // Piece ends on multiples of 8 (and so of 4), short and long, then the rest.
        const std::size_t ends[] = {8, 16, 48, 400, 656, 1000, n};
        std::size_t k0 = 0;
        // k0 counts samples, so the word source advances by 2 * k0 bytes but its output by k0. The
        // last piece, 1000 to 1003, is all tail, just as those three samples are in the whole run.
        for (std::size_t k1 : ends) {
            MapBytes(source.data() + k0, pieceBytes.data() + k0, k1 - k0, bytes);
            MapWords(source.data() + 2 * k0, pieceWords.data() + k0, k1 - k0, false, words);
            k0 = k1;
        }
        EXPECT_EQ(pieceBytes, wholeBytes) << low << ".." << high;
        EXPECT_EQ(pieceWords, wholeWords) << low << ".." << high;
    }
}

TEST(WindowRange, FastScansEqualThePlainOnes)
{
    using ByteRange = void (*)(const unsigned char*, std::size_t, std::int32_t*, std::int32_t*);
    using WordRange = void (*)(const unsigned char*, std::size_t, bool, std::int32_t*, std::int32_t*);
    std::vector<std::pair<const char*, ByteRange>> bytes = {{"Sse2", RangeOfBytesSse2}};
    std::vector<std::pair<const char*, WordRange>> words = {{"Sse2", RangeOfWordsSse2}};
    if (HaveAvx2()) {
        bytes.push_back({"Avx2", RangeOfBytesAvx2});
        words.push_back({"Avx2", RangeOfWordsAvx2});
    }
    unsigned seed = 5000;
    for (std::size_t n : Lengths()) {
        // Random data, and data whose extremes sit only in the first or last sample.
        std::vector<std::vector<unsigned char>> inputs = {RandomBytes(2 * n, seed++)};
        // Read as words for n above 1, this is 0x4001, a run of 0x4040, then 0xFF40. Unsigned, the
        // lowest is first and the highest last; signed, the last word is -192 and so the lowest.
        std::vector<unsigned char> flat(2 * n, 0x40);
        flat[0] = 0x01;
        flat[2 * n - 1] = 0xFF;
        inputs.push_back(flat);
        // The last word keeps its high byte 0xFF and becomes 0xFF00. Signed, the first word is now
        // the highest, 32767, and the last the lowest, -256. With n = 1 both writes meet in one
        // word, 0x7F00.
        flat[0] = 0xFF;
        flat[1] = 0x7F;
        flat[2 * n - 2] = 0x00;
        inputs.push_back(flat);
        for (const auto& input : inputs) {
            std::int32_t lo = 0, hi = 0;
            RangeOfBytesScalar(input.data(), n, &lo, &hi);
            for (auto [name, kernel] : bytes) {
                // A byte scan can never yield -1, so an output the kernel leaves unwritten fails
                // the comparison.
                std::int32_t a = -1, b = -1;
                kernel(input.data(), n, &a, &b);
                ASSERT_EQ(a, lo) << name << " n " << n;
                ASSERT_EQ(b, hi) << name << " n " << n;
            }
            for (bool signedSamples : {false, true}) {
                RangeOfWordsScalar(input.data(), n, signedSamples, &lo, &hi);
                for (auto [name, kernel] : words) {
                    std::int32_t a = -1, b = -1;
                    kernel(input.data(), n, signedSamples, &a, &b);
                    ASSERT_EQ(a, lo) << name << " signed " << signedSamples << " n " << n;
                    ASSERT_EQ(b, hi) << name << " signed " << signedSamples << " n " << n;
                }
            }
        }
    }
}

TEST(WindowRange, UnsignedWordsAreComparedHalvedAndDoubled)
{
    // 3 and 4095 little-endian, with 65535 and 0 beside them for the signed reading.
    const std::vector<unsigned char> v = {3, 0, 0xFF, 0x0F, 0x00, 0x08};
    // Unsigned, 3 halves to 1 and doubles to 2, and 4095 goes through 2047 to 4094. The signed
    // reading keeps both values exact.
    std::int32_t lo = 0, hi = 0;
    RangeOfWordsScalar(v.data(), 3, false, &lo, &hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 4094);
    RangeOfWordsScalar(v.data(), 3, true, &lo, &hi);
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 4095);
    // These words are 0xFFFF, 0x8000 and 1. Unsigned, 1 halves to 0, so the lower bound is 0
    // although no sample is 0, and 65535 comes out as 65534.
    const std::vector<unsigned char> s = {0xFF, 0xFF, 0x00, 0x80, 0x01, 0x00};
    RangeOfWordsScalar(s.data(), 3, true, &lo, &hi);
    EXPECT_EQ(lo, -32768);
    EXPECT_EQ(hi, 1);
    RangeOfWordsScalar(s.data(), 3, false, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 65534);
}

}  // namespace
