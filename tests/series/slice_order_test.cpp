// The slice order's rules and their fall-backs, on headers made in memory.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "series/slice_order.h"

namespace series_test {
namespace {

using zyp_display::DicomAttributes;
using zyp_display::Slice;
using zyp_display::SliceOrder;

// An empty instance or z stands for a header without that value, which is what pushes the order
// down to its next rule.
struct Made {
    std::string name;
    std::optional<int> instance;
    std::optional<double> z;  // position along the normal of an axial slice
};

// Builds one slice per entry, lets SortSlices reorder the vector in place, and reads the names
// back in their new order. The rule that was applied comes back through order, so the caller may
// compare it only after this call.
std::vector<std::string> Sorted(const std::vector<Made>& made, SliceOrder* order)
{
    std::vector<Slice> slices;
    for (const Made& m : made) {
        auto a = std::make_shared<DicomAttributes>();
        a->instanceNumber = m.instance;
        // Position and orientation are set together or both left out. The row (1,0,0) and column
        // (0,1,0) give the normal (0,0,1), and x and y are the same for every slice, so z alone
        // decides the place: 10, -5 and 0 sort as b, c, a in the first case.
        if (m.z) {
            a->imagePosition = std::array<double, 3>{1, 2, *m.z};
            a->imageOrientation = std::array<double, 6>{1, 0, 0, 0, 1, 0};
        }
        slices.push_back({{m.name, 1}, a, 0});
    }
    *order = zyp_display::SortSlices(slices);
    std::vector<std::string> names;
    for (const Slice& s : slices) {
        names.push_back(s.key.path);
    }
    return names;
}

TEST(SortSlices, PositionElseInstanceNumberElseName)
{
    struct Case {
        const char* what;
        std::vector<Made> slices;
        SliceOrder order;
        std::vector<std::string> names;
    };
    // In the third case im9 and im009b both hold the number 9, so the trailing b puts im009b
    // second, and 10 comes last though the character 1 is below 9. In the last case 5.0 and 5.0004
    // count as one place: plain positions would put a before b, but instance 1 beats 2. The rule
    // reported is still Position.
    const Case cases[] = {
        {"positions rule over instance numbers",
         {{"a", 1, 10.0}, {"b", 2, -5.0}, {"c", 3, 0.0}},
         SliceOrder::Position,
         {"b", "c", "a"}},
        {"one position missing: instance numbers",
         {{"a", 3, 10.0}, {"b", 1, std::nullopt}, {"c", 2, 0.0}},
         SliceOrder::InstanceNumber,
         {"b", "c", "a"}},
        {"one instance number missing too: names, numbers as numbers",
         {{"im10", 3, 10.0}, {"im9", std::nullopt, std::nullopt}, {"im009b", 2, 0.0}},
         SliceOrder::FileName,
         {"im9", "im009b", "im10"}},
        {"the same place twice: instance numbers decide",
         {{"a", 2, 5.0}, {"b", 1, 5.0004}, {"c", 3, 1.0}},
         SliceOrder::Position,
         {"c", "b", "a"}},
    };
    for (const Case& c : cases) {
        SliceOrder order{};
        // Sorted fills order, so this check has to come before the one on the rule.
        EXPECT_EQ(Sorted(c.slices, &order), c.names) << c.what;
        EXPECT_EQ(order, c.order) << c.what;
    }
}

// Slices not parallel to each other: the normal that orders them must not
// depend on which file was listed first.
TEST(SortSlices, TiltedSlicesSortAlikeInEveryListingOrder)
{
    auto slice = [](const char* name, std::array<double, 3> position, std::array<double, 6> orientation) {
        auto a = std::make_shared<DicomAttributes>();
        a->imagePosition = position;
        a->imageOrientation = orientation;
        return Slice{{name, 1}, a, 0};
    };
    // Along a's normal (z) the order is c b a, along b's (-y) b c a.
    const std::vector<Slice> listed = {slice("a", {0, 0, 10}, {1, 0, 0, 0, 1, 0}),
                                       slice("b", {0, 10, 5}, {1, 0, 0, 0, 0, 1}),
                                       slice("c", {0, 3, 0}, {1, 0, 0, 0, 0.7071, 0.7071})};
    std::vector<std::string> first;
    // Each of the three slices is listed first at least once, so a normal taken simply from the
    // first slice would change the result between rounds.
    for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}) {
        std::vector<Slice> slices;
        for (int i : order) {
            // Every round sorts a fresh copy, because SortSlices rearranges the vector it gets and
            // listed must keep its indices.
            slices.push_back(listed[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(zyp_display::SortSlices(slices), SliceOrder::Position);
        std::vector<std::string> names;
        for (const Slice& s : slices) {
            names.push_back(s.key.path);
        }
        // The first round supplies the reference and is compared with itself; the later ones must
        // match it.
        if (first.empty()) {
            first = names;
        }
        EXPECT_EQ(names, first);
    }
    // This is the order along a's normal: z is 0 for c, 5 for b and 10 for a. Along c's own
    // normal, about (0, -0.7071, 0.7071), it would be b, c, a, so agreement between the rounds
    // alone is not enough.
    EXPECT_EQ(first, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(NaturalLess, DigitRunsAsNumbers)
{
    // Listed in the expected order. 01 and 1 are equal as numbers, and the one with the leading
    // zero goes first, so no two different names tie.
    const std::vector<std::string> sorted = {"", "01", "1", "2", "10", "a", "a2", "a10", "a10b", "b"};
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        for (std::size_t j = 0; j < sorted.size(); ++j) {
            // Checking every pair both ways, and each name against itself, where the answer must
            // be false, covers the strict ordering that a sort relies on.
            EXPECT_EQ(zyp_display::NaturalLess(sorted[i], sorted[j]), i < j) << sorted[i] << " " << sorted[j];
        }
    }
}

}  // namespace
}  // namespace series_test
