/*
 * Builds the one-line refusal for a broken limit, marking the amount as a lower bound when
 * counting stopped early.
 */
#include "reading/read_limits.h"

namespace zyp_display {

std::string OverLimit(const ReadLimit& limit, std::uint64_t amount, bool more)
{
    return std::string("refused, over the limit on ") + limit.name + ": " + (more ? "more than " : "") +
           std::to_string(amount) + " " + limit.unit + ", at most " + std::to_string(limit.most);
}

}  // namespace zyp_display
