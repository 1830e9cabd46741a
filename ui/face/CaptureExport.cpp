#include "CaptureExport.h"

#include "capture/Vorm.h"

#include <cmath>

namespace kestruneamp::face
{
namespace
{
const wendmark::rigplayer::RigUnit* neuralUnit (const device::DeviceLibrary::Pack& pack)
{
    for (const auto& unit : pack.rig.chain)
        if (unit.kind == wendmark::rigplayer::RigUnit::nam)
            return &unit;
    return nullptr;
}

bool isPlainNumber (const std::string& text)
{
    return ! text.empty() && text.find_first_not_of ("0123456789.") == std::string::npos;
}
} // namespace

double captureClock (const wendmark::rigplayer::RigUnit& unit, const std::string& name)
{
    if (unit.blend.empty())
        return 0.0;
    const auto& dial = unit.blend.front();
    if (dial.sweep < 1)
        return 0.0;

    for (const auto& record : unit.captures.files)
    {
        if (record.file != name || std::abs (record.input_db) > 0.0005)
            continue;
        const auto setting = record.settings.find (dial.name);
        if (setting == record.settings.end() || ! isPlainNumber (setting->second))
            continue;
        const auto value = juce::String (setting->second).getDoubleValue();
        const auto clock = std::fmod ((value - dial.sweep * 0.5) / 30.0 + 12.0, 12.0);
        return clock > 0.0 ? clock : clock + 12.0;
    }
    return 0.0;
}

juce::String clockPart (double clock)
{
    if (! (clock > 0.0))
        return {};
    const auto minutes = static_cast<int> (std::lround (clock * 60.0));
    const auto hour = ((minutes / 60) + 11) % 12 + 1;
    const auto rest = minutes % 60;
    auto text = "-" + juce::String (hour) + "h";
    if (rest >= 1)
        text << juce::String (rest).paddedLeft ('0', 2);
    return text;
}

std::optional<CaptureExport> captureToExport (const juce::Array<device::DeviceLibrary::Pack>& devices, int selected, int first,
                                              int second, double position, const juce::String& productName)
{
    if (devices.isEmpty())
        return std::nullopt;
    const auto& device = devices.getReference (selected >= 0 && selected < devices.size() ? selected : 0);
    const auto* unit = neuralUnit (device);
    if (unit == nullptr || unit->blend.empty())
        return std::nullopt;
    const auto index = position > 0.5 ? second : first;
    if (index < 0 || index >= static_cast<int> (unit->captures.files.size()))
        return std::nullopt;
    const auto& name = unit->captures.files[static_cast<size_t> (index)].file;

    auto data = device::DeviceLibrary::readPackFile (device, juce::String (name));
    if (vorm::isVorm (data.getData(), data.getSize()))
    {
        const auto text = vorm::unpack (data.getData(), data.getSize(), vorm::maxUnpackedTextBytes);
        data = juce::MemoryBlock (text.data(), text.size());
    }
    if (data.isEmpty())
        return std::nullopt;

    const auto legal = juce::File::createLegalFileName (juce::String (name));
    const auto base = legal.containsChar ('.') ? legal.upToLastOccurrenceOf (".", false, false) : legal;
    return CaptureExport { std::move (data), productName + "-NamA2-" + base + clockPart (captureClock (*unit, name)) + ".nam" };
}
} // namespace kestruneamp::face
