#pragma once

#include "capture/DeviceLibrary.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wendmark::rigplayer
{
// The reader the device selection hands the background loader: given a capture file name (UTF-8)
// it returns that file's bytes from the selected device (the whole single capture file whatever
// the name, the entry of a zipped pack, or the file in a rig folder), empty when nothing can be
// read. It shares the constant device with its copies, owns nothing else and runs on any thread.
std::function<std::vector<std::byte> (const std::string&)> captureBytesReader (std::shared_ptr<const kestruneamp::device::DeviceLibrary::Pack> pack);
} // namespace wendmark::rigplayer
