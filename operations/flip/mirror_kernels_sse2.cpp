// SSE2 forms of the one-byte row kernels; callers guarantee n >= 16.
#include <emmintrin.h>

#include "operations/flip/mirror_kernels.h"

namespace ZYP_image::mirror {

namespace {

__m128i Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Byte order of 16 bytes reversed: dwords, then words within dwords, then bytes within words.
__m128i Reverse16(__m128i v)
{
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

}  // namespace

void SwapBytesSse2(unsigned char* a, unsigned char* b, std::size_t n)
{
    // The last unit overlaps the one before it; both are read before anything is written.
    const __m128i tailA = Load(a + n - 16);
    const __m128i tailB = Load(b + n - 16);
    for (std::size_t k = 0; k + 16 <= n; k += 16) {
        const __m128i va = Load(a + k);
        const __m128i vb = Load(b + k);
        Store(a + k, vb);
        Store(b + k, va);
    }
    Store(a + n - 16, tailB);
    Store(b + n - 16, tailA);
}

void ReverseBytesSse2(unsigned char* row, std::size_t n)
{
    std::size_t i = 0;
    std::size_t j = n;
    while (j - i >= 16) {
        // Both units are loaded before either store; when they overlap in the
        // middle, the bytes they share receive the same value from either store.
        const __m128i left = Load(row + i);
        const __m128i right = Load(row + j - 16);
        Store(row + i, Reverse16(right));
        Store(row + j - 16, Reverse16(left));
        if (j - i < 32) return;
        i += 16;
        j -= 16;
    }
    ReverseBytesScalar(row + i, j - i);
}

void ReverseCopyBytesSse2(const unsigned char* source, unsigned char* destination, std::size_t n)
{
    std::size_t k = 0;
    for (; k + 16 <= n; k += 16) Store(destination + k, Reverse16(Load(source + n - 16 - k)));
    // Last unit aligned to the end; it rewrites some bytes with the same values.
    if (k < n) Store(destination + n - 16, Reverse16(Load(source)));
}

}  // namespace ZYP_image::mirror
