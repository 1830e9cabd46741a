#include "windscreen/Drive.h"

namespace kestruneamp::tallowby
{
Drive::~Drive() = default;
} // namespace kestruneamp::tallowby
