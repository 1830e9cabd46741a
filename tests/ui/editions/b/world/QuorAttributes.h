#pragma once

#include "windscreen/GlProgram.h"

// The attribute locations edition B's world programs are linked with, for the probes of the
// shader tests and benchmarks.
namespace kestrune::testing
{
inline const kestruneamp::tallowby::AttributeBindings& quorAttributes()
{
    static const kestruneamp::tallowby::AttributeBindings bindings { { "aGrid", 0 }, { "aNrm", 1 }, { "aUV", 2 }, { "aAcross", 2 }, { "aCol", 3 }, { "aMat", 3 }, { "aKind", 4 }, { "aFlag", 4 }, { "aTex", 5 }, { "aI0", 6 }, { "aI1", 7 }, { "aR0", 6 }, { "aR1", 7 }, { "aE0", 1 }, { "aE1", 2 }, { "aE2", 3 }, { "aV0", 1 }, { "aV1", 2 }, { "aV2", 3 } };
    return bindings;
}
} // namespace kestrune::testing
