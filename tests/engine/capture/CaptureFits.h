#pragma once

#include "capture/CapturedBlock.h"

#include <filesystem>
#include <memory>
#include <string>

// Captures whose alignment against the dry path is known, for the fit tests: Linear models that
// are a pure delay, saved as single-capture devices.
namespace capture::testing
{
// The text of a ".nam" capture that delays by delay samples and multiplies by gain.
std::string delayCaptureText (int delay, float gain);

// A single-capture device for the file at path.
std::shared_ptr<const kestruneamp::device::DeviceLibrary::Pack> singleFileDevice (const std::filesystem::path& path);

// A fit request for the one capture of a single-capture device.
kestruneamp::core::CapturedBlock::FitAsk fitAskFor (const std::filesystem::path& path, const std::string& name = "c.nam");
} // namespace capture::testing
