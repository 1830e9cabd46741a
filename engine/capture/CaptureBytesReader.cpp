#include "capture/CaptureBytesReader.h"

namespace wendmark::rigplayer
{
std::function<std::vector<std::byte> (const std::string&)> captureBytesReader (std::shared_ptr<const kestruneamp::device::DeviceLibrary::Pack> pack)
{
    return [pack = std::move (pack)] (const std::string& name) -> std::vector<std::byte> {
        if (pack == nullptr)
            return {};
        const auto block = kestruneamp::device::DeviceLibrary::readPackFile (*pack, juce::String::fromUTF8 (name.data(), static_cast<int> (name.size())));
        const auto* first = static_cast<const std::byte*> (block.getData());
        return first == nullptr ? std::vector<std::byte> {} : std::vector<std::byte> (first, first + block.getSize());
    };
}
} // namespace wendmark::rigplayer
