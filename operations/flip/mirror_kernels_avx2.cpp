// AVX2 forms of the row kernels (built with -mavx2, called only after the
// runtime check). The three-byte kernels use 128-bit byte shuffles on groups of
// 16 pixels (48 bytes in three registers).
#include <immintrin.h>

#include "operations/flip/mirror_kernels.h"

namespace ZYP_image::mirror {

namespace {

__m128i Load16(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store16(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
__m256i Load32(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void Store32(unsigned char* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

__m128i Reverse16(__m128i v)
{
    const __m128i order = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm_shuffle_epi8(v, order);
}

__m256i Reverse32(__m256i v)
{
    const __m256i order = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                           15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, order), _MM_SHUFFLE(1, 0, 3, 2));
}

// Shuffle masks for reversing 16 three-byte pixels: output register o takes from
// input register s the bytes mask[o][s] names (0x80: none).
struct PixelReverseMasks {
    unsigned char mask[3][3][16];
};

constexpr PixelReverseMasks MakePixelReverseMasks()
{
    PixelReverseMasks m{};
    for (int o = 0; o < 3; ++o) {
        for (int b = 0; b < 16; ++b) {
            const int k = 16 * o + b;
            const int from = 3 * (15 - k / 3) + k % 3;
            for (int s = 0; s < 3; ++s) m.mask[o][s][b] = (from / 16 == s) ? static_cast<unsigned char>(from % 16) : 0x80;
        }
    }
    return m;
}

constexpr PixelReverseMasks kPixelReverse = MakePixelReverseMasks();

struct Pixels16 {
    __m128i r0, r1, r2;
};

Pixels16 LoadPixels16(const unsigned char* p) { return {Load16(p), Load16(p + 16), Load16(p + 32)}; }

void StorePixels16(unsigned char* p, const Pixels16& v)
{
    Store16(p, v.r0);
    Store16(p + 16, v.r1);
    Store16(p + 32, v.r2);
}

__m128i Mask(int o, int s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPixelReverse.mask[o][s])); }

Pixels16 ReversePixels16(const Pixels16& v)
{
    // Output 0 draws on inputs 1 and 2 only, output 2 on inputs 0 and 1 only.
    Pixels16 out;
    out.r0 = _mm_or_si128(_mm_shuffle_epi8(v.r1, Mask(0, 1)), _mm_shuffle_epi8(v.r2, Mask(0, 2)));
    out.r1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v.r0, Mask(1, 0)), _mm_shuffle_epi8(v.r1, Mask(1, 1))),
                          _mm_shuffle_epi8(v.r2, Mask(1, 2)));
    out.r2 = _mm_or_si128(_mm_shuffle_epi8(v.r0, Mask(2, 0)), _mm_shuffle_epi8(v.r1, Mask(2, 1)));
    return out;
}

}  // namespace

void SwapBytesAvx2(unsigned char* a, unsigned char* b, std::size_t n)
{
    // The last unit overlaps the one before it; both are read before anything is written.
    const __m256i tailA = Load32(a + n - 32);
    const __m256i tailB = Load32(b + n - 32);
    std::size_t k = 0;
    for (; k + 64 <= n; k += 64) {
        const __m256i a0 = Load32(a + k);
        const __m256i a1 = Load32(a + k + 32);
        const __m256i b0 = Load32(b + k);
        const __m256i b1 = Load32(b + k + 32);
        Store32(a + k, b0);
        Store32(a + k + 32, b1);
        Store32(b + k, a0);
        Store32(b + k + 32, a1);
    }
    if (k + 32 <= n) {
        const __m256i va = Load32(a + k);
        const __m256i vb = Load32(b + k);
        Store32(a + k, vb);
        Store32(b + k, va);
    }
    Store32(a + n - 32, tailB);
    Store32(b + n - 32, tailA);
}

void ReverseBytesAvx2(unsigned char* row, std::size_t n)
{
    std::size_t i = 0;
    std::size_t j = n;
    // Both units are loaded before either store; when they overlap in the middle,
    // the bytes they share receive the same value from either store.
    while (j - i >= 32) {
        const __m256i left = Load32(row + i);
        const __m256i right = Load32(row + j - 32);
        Store32(row + i, Reverse32(right));
        Store32(row + j - 32, Reverse32(left));
        if (j - i < 64) return;
        i += 32;
        j -= 32;
    }
    if (j - i >= 16) {
        const __m128i left = Load16(row + i);
        const __m128i right = Load16(row + j - 16);
        Store16(row + i, Reverse16(right));
        Store16(row + j - 16, Reverse16(left));
        return;
    }
    ReverseBytesScalar(row + i, j - i);
}

void ReverseCopyBytesAvx2(const unsigned char* source, unsigned char* destination, std::size_t n)
{
    std::size_t k = 0;
    for (; k + 32 <= n; k += 32) Store32(destination + k, Reverse32(Load32(source + n - 32 - k)));
    // Last unit aligned to the end; it rewrites some bytes with the same values.
    if (k < n) Store32(destination + n - 32, Reverse32(Load32(source)));
}

void ReversePixels3Avx2(unsigned char* row, std::size_t n)
{
    std::size_t i = 0;  // pixels
    std::size_t j = n;
    while (j - i >= 16) {
        // As for single bytes: units that overlap in the middle share whole pixels.
        const Pixels16 left = LoadPixels16(row + 3 * i);
        const Pixels16 right = LoadPixels16(row + 3 * (j - 16));
        StorePixels16(row + 3 * i, ReversePixels16(right));
        StorePixels16(row + 3 * (j - 16), ReversePixels16(left));
        if (j - i < 32) return;
        i += 16;
        j -= 16;
    }
    ReversePixels3Scalar(row + 3 * i, j - i);
}

void ReverseCopyPixels3Avx2(const unsigned char* source, unsigned char* destination, std::size_t n)
{
    std::size_t k = 0;
    for (; k + 16 <= n; k += 16)
        StorePixels16(destination + 3 * k, ReversePixels16(LoadPixels16(source + 3 * (n - 16 - k))));
    if (k < n) StorePixels16(destination + 3 * (n - 16), ReversePixels16(LoadPixels16(source)));
}

}  // namespace ZYP_image::mirror
