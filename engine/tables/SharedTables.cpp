#include "SharedTables.h"

namespace kestruneamp::tables
{
const SharedTables& shared()
{
    static const SharedTables tables;
    return tables;
}
} // namespace kestruneamp::tables
