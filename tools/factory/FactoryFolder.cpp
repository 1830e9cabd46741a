#include "FactoryFolder.h"

#include "CaptureTraining.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestruneamp::factory
{
namespace
{
std::string readText (const std::filesystem::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    if (! stream || text.str().empty())
        throw std::runtime_error ("cannot read the checked-in capture " + file.string()
                                  + " (cmake --build <build> --target factory_captures remakes the captures)");
    return text.str();
}

void writeText (const std::filesystem::path& file, const std::string& text)
{
    std::ofstream stream (file, std::ios::binary | std::ios::trunc);
    stream.write (text.data(), static_cast<std::streamsize> (text.size()));
    stream.close();
    if (! stream)
        throw std::runtime_error ("cannot write " + file.string());
}

// The error the fit recorded in the capture's metadata; measured again on the held-out signal when
// the capture records none.
double fitError (const DeviceSpec& voice, int position, const std::string& modelText)
{
    const auto model = nlohmann::json::parse (modelText, nullptr, false);
    if (model.is_object() && model.contains ("metadata") && model["metadata"].is_object())
        if (const auto& esr = model["metadata"]["esr"]; esr.is_number())
            return esr.get<double>();
    return heldOutEsr (voice, position, modelText);
}
} // namespace

std::vector<RigCapture> writeFactoryFolder (const std::filesystem::path& folder,
                                            const std::function<void (const FactoryDevice&, const RigCapture&)>& onCapture)
{
    std::vector<RigCapture> all;
    for (const auto& device : factoryDevices())
    {
        const auto rigFolder = folder / device.folder;
        std::filesystem::create_directories (rigFolder);

        std::vector<RigCapture> captures;
        for (const auto& voice : deviceSpecs())
        {
            if (voice.id != device.id)
                continue;
            for (const int position : voice.gainPositions)
            {
                const auto file = captureFileName (voice, position);
                const auto text = readText (checkedInCaptures() / file);
                const RigCapture capture { &voice, position, file, fitError (voice, position, text) };
                writeText (rigFolder / file, text);
                onCapture (device, capture);
                captures.push_back (capture);
            }
        }
        if (captures.empty())
            throw std::runtime_error ("the capture trainer has no voice of the factory device " + device.id);
        writeText (rigFolder / "rig.json", rigDescription (device, captures));
        all.insert (all.end(), captures.begin(), captures.end());
    }

    std::filesystem::create_directories (folder / "sets");
    for (const auto& list : setLists())
    {
        std::string text;
        for (const auto& entry : list.folders)
            text += entry + "\n";
        writeText (folder / "sets" / (list.product + ".txt"), text);
    }
    return all;
}
} // namespace kestruneamp::factory
