// How a fuzz input turns into call arguments, and the writer that makes seed
// inputs in the same format. Values are drawn from the front of the input; an
// exhausted input reads as zeros. Every number starts with a tag byte that
// picks a plain small value, a value from a table of known troublemakers, raw
// bytes, or (for reals) a ratio or a value near the size-16 limit.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ZYPDynamicOperations.h"

namespace zyp_fuzz {

inline constexpr std::int32_t kSpecialInts[] = {
    0, 1, -1, 2, 3, 15, 16, 17, 31, 32, 33, 64, 100, 255, 256, 512, -15, -16, -17, -256,
    INT32_MIN, INT32_MAX, INT32_MIN + 1, INT32_MAX - 1, 65535, 65536, 1 << 20, -(1 << 20), 46341, 1 << 30,
    -(1 << 30), 0x7FFF0000,
};

inline const double kSpecialReals[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 1.5, 0.15, 0.16, 90.0, 180.0, 270.0, 360.0, 450.0, -90.0, -270.0, 630.0, 89.9999,
    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), 1e300, -1e300, std::numeric_limits<double>::min(),
    std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(), 2147483648.0, 9.3e18, 1e-300,
    0.999999, 1.0000001, 16.0, 255.0, 4095.0, 32768.0, -32768.0, 65535.0, 1e6,
};

enum IntTag : std::uint8_t { kIntSmall = 0, kIntSpecial = 1, kIntRaw = 2, kIntShort = 3 };
enum RealTag : std::uint8_t { kRealRaw = 0, kRealSpecial = 1, kRealRatio = 2, kRealNearLimit = 3 };

class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : at(data), end(data + size) {}

    bool Done() const { return at >= end; }

    std::uint8_t Byte() { return at < end ? *at++ : 0; }

    std::int32_t Int()
    {
        switch (Byte() % 4) {
        case kIntSmall:
            return Byte();
        case kIntSpecial:
            return kSpecialInts[Byte() % std::size(kSpecialInts)];
        case kIntRaw: {
            std::uint32_t v = 0;
            for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(Byte()) << (8 * k);
            return static_cast<std::int32_t>(v);
        }
        default: {
            const std::uint16_t v = static_cast<std::uint16_t>(Byte() | (Byte() << 8));
            return static_cast<std::int16_t>(v);
        }
        }
    }

    // reference: the source size the value will scale, for values near the
    // limit where a produced size turns 15, 16 or 17.
    double Real(std::int64_t reference = 1)
    {
        switch (Byte() % 4) {
        case kRealRaw: {
            std::uint64_t bits = 0;
            for (int k = 0; k < 8; ++k) bits |= static_cast<std::uint64_t>(Byte()) << (8 * k);
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        case kRealSpecial:
            return kSpecialReals[Byte() % std::size(kSpecialReals)];
        case kRealRatio: {
            const std::int16_t numerator =
                static_cast<std::int16_t>(static_cast<std::uint16_t>(Byte() | (Byte() << 8)));
            return static_cast<double>(numerator) / (1.0 + Byte());
        }
        default: {
            const double delta = static_cast<std::int8_t>(Byte()) / 8.0;
            return (16.0 + delta) / static_cast<double>(reference > 0 ? reference : 1);
        }
        }
    }

    RECT Rect()
    {
        RECT r;
        r.left = Int();
        r.top = Int();
        r.right = Int();
        r.bottom = Int();
        return r;
    }

private:
    const std::uint8_t* at;
    const std::uint8_t* end;
};

// Writes inputs that InputReader reads back as the given values.
class InputWriter {
public:
    InputWriter& Byte(std::uint8_t b)
    {
        bytes.push_back(b);
        return *this;
    }

    InputWriter& Int(std::int32_t v)
    {
        if (v >= 0 && v <= 255) return Byte(kIntSmall).Byte(static_cast<std::uint8_t>(v));
        Byte(kIntRaw);
        const std::uint32_t u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) Byte(static_cast<std::uint8_t>(u >> (8 * k)));
        return *this;
    }

    InputWriter& Real(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Byte(kRealRaw);
        for (int k = 0; k < 8; ++k) Byte(static_cast<std::uint8_t>(bits >> (8 * k)));
        return *this;
    }

    InputWriter& Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        return Int(left).Int(top).Int(right).Int(bottom);
    }

    const std::vector<std::uint8_t>& Bytes() const { return bytes; }

private:
    std::vector<std::uint8_t> bytes;
};

}  // namespace zyp_fuzz
