/*
 * Turns raw header values into ones the host can show or act on, and judges whether the sizes a
 * header claims are acceptable. The functions keep no state and work only on their arguments.
 * SizeProblem builds on StoredFrameBytes, whose 0 means that the size is unusable, and compares
 * the results with the shared read limits.
 */
#include "reading/dicom_attributes.h"

#include "reading/read_limits.h"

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
        // The mark counts towards maxChars: "abcdefgh" cut to 5 gives "ab...". With maxChars 2 no
        // text is left and the mark itself is cut to "..".
        text.resize(maxChars > mark.size() ? maxChars - mark.size() : 0);
        text += mark.substr(0, maxChars - text.size());
    }
    return text;
}

std::optional<double> FileFrameRate(const DicomAttributes& attributes)
{
    // Rates outside this range are taken for broken values, not played.
    auto usable = [](double rate) { return std::isfinite(rate) && rate >= 0.1 && rate <= 1000.0; };
    // A rate that is present but unusable falls through to the next source instead of ending the
    // search.
    if (attributes.recommendedDisplayFrameRate && usable(*attributes.recommendedDisplayFrameRate)) {
        return attributes.recommendedDisplayFrameRate;
    }
    if (attributes.cineRate && usable(*attributes.cineRate)) {
        return attributes.cineRate;
    }
    // The sign is tested first so that a zero time is never divided by. 40 ms gives 25 frames per
    // second.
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

std::uint64_t StoredFrameBytes(const DicomAttributes& a)
{
    if (a.rows <= 0 || a.columns <= 0 || a.samplesPerPixel <= 0 || a.bitsAllocated <= 0) {
        return 0;
    }
    const std::uint64_t samples = std::uint64_t(a.rows) * std::uint64_t(a.columns) * std::uint64_t(a.samplesPerPixel);
    // One-bit samples are packed without padding between rows: 10 x 3 pixels are 30 bits, so 4
    // bytes. Other depths round up to whole bytes per sample, so 12 bits take 2.
    return a.bitsAllocated == 1 ? (samples + 7) / 8 : samples * ((std::uint64_t(a.bitsAllocated) + 7) / 8);
}

std::string SizeProblem(const DicomAttributes& a)
{
    const std::uint64_t frame = StoredFrameBytes(a);
    if (frame == 0) {
        return {};  // the reader names what is missing
    }
    // Rows and Columns are 16-bit and samples at most 32 bits, so a frame is
    // below 2^32 x 12 bytes and the products here do not overflow 64 bits
    // for any frame count an int32 holds.
    const auto frames = static_cast<std::uint64_t>(a.numberOfFrames > 0 ? a.numberOfFrames : 1);
    const std::uint64_t samples = std::uint64_t(a.rows) * std::uint64_t(a.columns) * std::uint64_t(a.samplesPerPixel);
    const std::string size = "a frame of " + std::to_string(a.columns) + " x " + std::to_string(a.rows) + ": ";
    // Samples are limited apart from bytes because a 1-bit frame holds eight of them in each byte.
    if (samples > kFrameSamplesLimit.most) {
        return size + OverLimit(kFrameSamplesLimit, samples);
    }
    if (frame > kFrameBytesLimit.most) {
        return size + OverLimit(kFrameBytesLimit, frame);
    }
    if (frame * frames > kDecodedLimit.most) {
        return std::to_string(frames) + " frames of " + std::to_string(a.columns) + " x " + std::to_string(a.rows) +
               ": " + OverLimit(kDecodedLimit, frame * frames);
    }
    // More fragments than frames is accepted, as one compressed frame may be split over several.
    if (a.encapsulated && a.fragments < frames) {
        return std::to_string(frames) + " frames but " + std::to_string(a.fragments) + " compressed fragments";
    }
    return {};
}

}  // namespace zyp_display
