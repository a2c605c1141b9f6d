// The last-error text every operation object owns. A fixed inline buffer, so
// storing a text can never allocate or throw.
#pragma once

#include <cstddef>
#include <cstring>

namespace ZYP_image {

class TgbErrorText {
public:
    TgbErrorText() { text[0] = '\0'; }

    void Clear() { text[0] = '\0'; }

    // Texts longer than the buffer are cut; the fixed texts all fit.
    void Set(const char* value)
    {
        std::size_t n = std::strlen(value);
        if (n >= sizeof(text)) n = sizeof(text) - 1;
        std::memcpy(text, value, n);
        text[n] = '\0';
    }

    const char* Get() const { return text; }
    bool Empty() const { return text[0] == '\0'; }

private:
    char text[64];
};

inline constexpr const char* kTextInitializationError = "Initialization error";
inline constexpr const char* kTextMemoryAllocationError = "Memory allocation error";
inline constexpr const char* kTextDestinationTooSmall = "Destination buffer too small";

}  // namespace ZYP_image
