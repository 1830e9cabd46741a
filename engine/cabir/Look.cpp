#include "cabir/Look.h"

namespace cabir
{
Look& Look::install()
{
    static Look look;
    return look;
}
} // namespace cabir
