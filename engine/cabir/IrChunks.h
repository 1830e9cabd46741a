#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestruneamp
{
// Where the sample data of a WAV (RIFF or RF64) or AIFF (AIFF or AIFC) file held in memory lies,
// found by walking its chunks before any decoder sees them. A file is refused (nothing) when a
// chunk claims more bytes than the file holds after its header, when the sample data does not lie
// inside the file, or when it has no sample data at all: a decoder handed such a header would
// size its buffers by the claim rather than by the file.
struct IrChunks
{
    std::int64_t dataStart = 0;        // first byte of the sample frames
    std::int64_t dataBytes = 0;        // bytes of sample frames the file holds from there
    std::int64_t commonFrames = -1;    // AIFF: the frame count its common chunk claims; -1 for WAV
    std::int32_t commonFrameBytes = 0; // AIFF: channels * bits / 8 from the common chunk
};

std::optional<IrChunks> findIrChunks (const void* bytes, std::size_t size);
} // namespace kestruneamp
