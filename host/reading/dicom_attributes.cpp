#include "reading/dicom_attributes.h"

#include <cmath>

namespace zyp_display {

std::string SafeDisplayText(std::string_view raw, std::size_t maxChars)
{
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) {
        raw.remove_suffix(1);
    }
    std::string text;
    text.reserve(raw.size() < maxChars ? raw.size() : maxChars);
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(byte >= 0x20 && byte <= 0x7E ? c : '?');
    }
    if (text.size() > maxChars) {
        const std::string mark = "...";
        text.resize(maxChars > mark.size() ? maxChars - mark.size() : 0);
        text += mark.substr(0, maxChars - text.size());
    }
    return text;
}

std::optional<double> FileFrameRate(const DicomAttributes& attributes)
{
    // Rates outside this range are taken for broken values, not played.
    auto usable = [](double rate) { return std::isfinite(rate) && rate >= 0.1 && rate <= 1000.0; };
    if (attributes.recommendedDisplayFrameRate && usable(*attributes.recommendedDisplayFrameRate)) {
        return attributes.recommendedDisplayFrameRate;
    }
    if (attributes.cineRate && usable(*attributes.cineRate)) {
        return attributes.cineRate;
    }
    if (attributes.frameTime && *attributes.frameTime > 0.0 && usable(1000.0 / *attributes.frameTime)) {
        return 1000.0 / *attributes.frameTime;
    }
    return std::nullopt;
}

std::string RealValueUnit(const std::string& modality, const std::string& rescaleType)
{
    if (rescaleType == "US") {
        return {};
    }
    if (!rescaleType.empty()) {
        return rescaleType;
    }
    return modality == "CT" ? "HU" : std::string();
}

}  // namespace zyp_display
