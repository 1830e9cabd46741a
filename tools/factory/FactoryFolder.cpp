#include "FactoryFolder.h"

#include "CaptureTraining.h"

#include <fstream>
#include <stdexcept>

namespace kestruneamp::factory
{
namespace
{
void writeText (const std::filesystem::path& file, const std::string& text)
{
    std::ofstream stream (file, std::ios::binary | std::ios::trunc);
    stream.write (text.data(), static_cast<std::streamsize> (text.size()));
    stream.close();
    if (! stream)
        throw std::runtime_error ("cannot write " + file.string());
}
} // namespace

std::vector<RigCapture> writeFactoryFolder (const std::filesystem::path& folder,
                                            const std::function<void (const FactoryDevice&, const RigCapture&)>& onFit)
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
                const auto fitted = fitCapture (voice, position);
                RigCapture capture { &voice, position, captureFileName (voice, position), fitted.esr, fitted.epochs };
                writeText (rigFolder / capture.file, fitted.modelText);
                onFit (device, capture);
                captures.push_back (capture);
            }
        }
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
