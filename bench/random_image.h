// Random image bytes for the benchmarks: the content does not change the work,
// a fixed seed keeps runs comparable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<unsigned char> RandomImage(std::size_t bytes, std::uint32_t seed = 12345)
{
    std::mt19937 engine(seed);
    std::vector<unsigned char> v(bytes);
    for (auto& b : v) b = static_cast<unsigned char>(engine());
    return v;
}
