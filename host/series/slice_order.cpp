#include "series/slice_order.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zyp_display {
namespace {

std::array<double, 3> Normal(const std::array<double, 6>& o)
{
    return {o[1] * o[5] - o[2] * o[4], o[2] * o[3] - o[0] * o[5], o[0] * o[4] - o[1] * o[3]};
}

}  // namespace

const char* SliceOrderName(SliceOrder order)
{
    switch (order) {
    case SliceOrder::Position: return "position";
    case SliceOrder::InstanceNumber: return "instance number";
    case SliceOrder::FileName: return "file name";
    case SliceOrder::Frames: return "frames";
    }
    return "?";
}

std::size_t PositionGaps(const std::vector<Slice>& slices)
{
    if (slices.size() < 3) {
        return 0;
    }
    std::vector<double> steps;
    for (std::size_t i = 1; i < slices.size(); ++i) {
        const DicomAttributes* a = slices[i - 1].attributes.get();
        const DicomAttributes* b = slices[i].attributes.get();
        if (a == nullptr || b == nullptr || !a->imagePosition || !b->imagePosition) {
            return 0;
        }
        const std::array<double, 3>& p = *a->imagePosition;
        const std::array<double, 3>& q = *b->imagePosition;
        steps.push_back(std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                  (q[2] - p[2]) * (q[2] - p[2])));
    }
    std::vector<double> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    if (!(median > 0.0)) {
        return 0;
    }
    return static_cast<std::size_t>(
        std::count_if(steps.begin(), steps.end(), [&](double step) { return step > 1.5 * median; }));
}

bool NaturalLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Leading zeros skipped, then the longer run is the larger number.
            std::size_t ia = i;
            std::size_t jb = j;
            while (ia < a.size() && a[ia] == '0') ++ia;
            while (jb < b.size() && b[jb] == '0') ++jb;
            std::size_t ea = ia;
            std::size_t eb = jb;
            while (ea < a.size() && digit(a[ea])) ++ea;
            while (eb < b.size() && digit(b[eb])) ++eb;
            if (ea - ia != eb - jb) {
                return ea - ia < eb - jb;
            }
            const int c = a.compare(ia, ea - ia, b, jb, eb - jb);
            if (c != 0) {
                return c < 0;
            }
            i = ea;
            j = eb;
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j];
        }
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) {
        return a.size() - i < b.size() - j;
    }
    return a < b;  // equal as numbers ("01" and "1"): still one order
}

SliceOrder SortSlices(std::vector<Slice>& slices)
{
    const bool positions = std::all_of(slices.begin(), slices.end(), [](const Slice& s) {
        return s.attributes && s.attributes->imagePosition && s.attributes->imageOrientation;
    });
    const bool numbers = std::all_of(slices.begin(), slices.end(),
                                     [](const Slice& s) { return s.attributes && s.attributes->instanceNumber; });
    // Ties (and every other rule's leftovers) fall to the instance number
    // when every slice has one, then to the name: a strict order either way.
    auto byNumberThenName = [numbers](const Slice& a, const Slice& b) {
        if (numbers && *a.attributes->instanceNumber != *b.attributes->instanceNumber) {
            return *a.attributes->instanceNumber < *b.attributes->instanceNumber;
        }
        if (a.key.path != b.key.path) {
            return NaturalLess(a.key.path, b.key.path);
        }
        return a.key.frame < b.key.frame;
    };
    if (positions && !slices.empty()) {
        // One normal for the series, the first slice's by instance number and
        // name (not by the order the files were listed in, so that the same
        // files sort alike wherever they are read): the distance along it
        // orders parallel slices whatever their tilt.
        const Slice& first = *std::min_element(slices.begin(), slices.end(), byNumberThenName);
        const std::array<double, 3> n = Normal(*first.attributes->imageOrientation);
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 1e-6) {
            // Distances in whole micrometres: positions that differ by
            // rounding alone are one place, and the order stays strict.
            std::vector<std::pair<long long, std::size_t>> keys(slices.size());
            for (std::size_t i = 0; i < slices.size(); ++i) {
                const std::array<double, 3>& p = *slices[i].attributes->imagePosition;
                const double along = (p[0] * n[0] + p[1] * n[1] + p[2] * n[2]) / length;
                keys[i] = {std::llround(std::clamp(along, -1e12, 1e12) * 1000.0), i};
            }
            std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
                if (a.first != b.first) {
                    return a.first < b.first;
                }
                return byNumberThenName(slices[a.second], slices[b.second]);
            });
            std::vector<Slice> sorted;
            sorted.reserve(slices.size());
            for (const auto& key : keys) {
                sorted.push_back(std::move(slices[key.second]));
            }
            slices = std::move(sorted);
            return SliceOrder::Position;
        }
    }
    std::sort(slices.begin(), slices.end(), byNumberThenName);
    return numbers ? SliceOrder::InstanceNumber : SliceOrder::FileName;
}

}  // namespace zyp_display
