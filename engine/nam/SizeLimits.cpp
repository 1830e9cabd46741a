#include "nam/SizeLimits.h"

#include <algorithm>

namespace nam::detail
{
std::int64_t saturating_product (std::int64_t a, std::int64_t b)
{
    a = std::max<std::int64_t> (a, 0);
    b = std::max<std::int64_t> (b, 0);
    if (a != 0 && b > countLimit / a)
        return countLimit;
    return std::min (countLimit, a * b);
}

std::int64_t saturating_sum (std::int64_t a, std::int64_t b)
{
    return std::min (countLimit, std::max<std::int64_t> (a, 0) + std::max<std::int64_t> (b, 0));
}
} // namespace nam::detail
