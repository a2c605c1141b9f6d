// A byte buffer with guard bytes on both sides, so a test can see any write
// outside the bytes it handed over even without a sanitizer.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace zyp_test {

// One vector holds 64 guard bytes, the used bytes and 64 more guard bytes; data() and size()
// describe only the middle part.
class GuardedBuffer {
public:
    static constexpr std::size_t kGuard = 64;
    static constexpr unsigned char kGuardByte = 0xA5;

    // The default fill differs from the guard byte, so the two can be told apart in a dump.
    explicit GuardedBuffer(std::size_t size, unsigned char fill = 0xCD)
        : GuardedBuffer(std::vector<unsigned char>(size, fill))
    {
    }

    explicit GuardedBuffer(const std::vector<unsigned char>& contents) : used(contents.size())
    {
        bytes.assign(kGuard, kGuardByte);
        bytes.insert(bytes.end(), contents.begin(), contents.end());
        bytes.insert(bytes.end(), kGuard, kGuardByte);
    }

    unsigned char* data() { return bytes.data() + kGuard; }
    const unsigned char* data() const { return bytes.data() + kGuard; }
    std::size_t size() const { return used; }
    std::vector<unsigned char> Contents() const
    {
        return std::vector<unsigned char>(bytes.begin() + kGuard, bytes.begin() + kGuard + used);
    }

    // With 10 used bytes this checks indexes 0 to 63 and 74 to 137.
    bool GuardsIntact() const
    {
        for (std::size_t k = 0; k < kGuard; ++k)
            if (bytes[k] != kGuardByte || bytes[kGuard + used + k] != kGuardByte) return false;
        return true;
    }

private:
    std::vector<unsigned char> bytes;
    std::size_t used;
};

// The same seed repeats the same bytes within one standard library; how the distribution maps
// engine output is left to each library. It draws int because character types are not allowed
// there.
inline std::vector<unsigned char> RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<unsigned char> v(size);
    for (auto& b : v) b = static_cast<unsigned char>(byte(engine));
    return v;
}

}  // namespace zyp_test
