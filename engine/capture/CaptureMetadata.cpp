#include "capture/CaptureMetadata.h"

#include "capture/DeviceLibrary.h"
#include "capture/PackFiles.h"
#include "capture/RigJson.h"
#include "capture/Vorm.h"
#include "nam/JsonText.h"

namespace kestruneamp::device
{
namespace
{
// Read the way the model loader reads the same file (one value from the start of the text,
// nesting limited), so a capture that plays is also a capture whose plate can be shown.
wendmark::rigplayer::TextMap namMetadata (const juce::MemoryBlock& bytes)
{
    wendmark::rigplayer::TextMap entries;
    try
    {
        const auto model = nam::parse_model_json_text (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
        const auto& metadata = wendmark::rigplayer::memberOf (model, "metadata");
        if (metadata.is_object())
            for (const auto& [key, value] : metadata.items())
                entries[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    catch (...)
    {
        entries.clear();
    }
    return entries;
}
} // namespace

wendmark::rigplayer::TextMap readCaptureMetadata (const std::filesystem::path& file)
{
    const auto bytes = readWholeFile (file, DeviceLibrary::maxCaptureBytes);
    if (! bytes)
        return {};

    if (fileOf (file).hasFileExtension ("vorm"))
        return vorm::readMeta (bytes->getData(), bytes->getSize());
    return namMetadata (*bytes);
}
} // namespace kestruneamp::device
