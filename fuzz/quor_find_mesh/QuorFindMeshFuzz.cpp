// Arbitrary bytes as a find's ".mesh" file. A model that loads holds exactly 40 bytes a vertex of
// the file, its indices all name a vertex, and the file held every byte read. A crash, a sanitizer
// report or a model breaking these is a finding.
#include "editions/b/world/QuorFinds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto mesh = kestruneamp::quor::parseFindMesh ({ data, size });
    if (! mesh)
        return 0;
    if (mesh->vertices.size() != 40u * mesh->vertexCount || 16 + mesh->vertices.size() + 4 * mesh->indices.size() > size)
        std::abort();
    for (const auto index : mesh->indices)
        if (index >= mesh->vertexCount)
            std::abort();
    return 0;
}
