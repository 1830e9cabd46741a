#pragma once

#include "capture/RigRecords.h"

#include <filesystem>

namespace kestruneamp::device
{
// The metadata of a single capture file as key to value text: for a ".nam" file every member of
// its top-level "metadata" object (strings as they stand, other values as compact JSON), for a
// ".vorm" file the container's catalog entries. Empty when the file cannot be read, is larger
// than a capture may be, or carries none.
wendmark::rigplayer::TextMap readCaptureMetadata (const std::filesystem::path& file);
} // namespace kestruneamp::device
