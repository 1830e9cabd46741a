#include "RigPackWriter.h"

#include "ModelFixtures.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace kestrune::testing
{
nlohmann::json rigTemplate (const RigSpec& spec)
{
    nlohmann::json values = nlohmann::json::array();
    nlohmann::json files = nlohmann::json::array();
    for (std::size_t i = 0; i < spec.captures.size(); ++i)
    {
        values.push_back (std::to_string (i));
        files.push_back ({ { "file", spec.captures[i] }, { "settings", { { "Gain", std::to_string (i) } } } });
    }

    nlohmann::json unit = { { "kind", "nam" },
                            { "slot", spec.slot },
                            { "tone_type", spec.toneType },
                            { "gear", { { "model", spec.model } } },
                            { "controls", { { { "name", "Gain" }, { "role", "gain" }, { "values", values } } } },
                            { "files", files } };

    return { { "format", "kestrunerig" }, { "schema", 1 }, { "rig_id", spec.rigId }, { "name", spec.name }, { "family_id", spec.family }, { "chain", { unit } } };
}

std::string captureText (const nlohmann::json& metadata, std::uint64_t seed)
{
    nam::testing::FileSpec file;
    file.metadata = metadata;
    return nam::testing::makeLinear ({ .receptiveField = 4 }, seed, file).text();
}

std::string networkCaptureText (const std::string& network, std::uint64_t seed)
{
    if (network == "wavenet")
    {
        nam::testing::WaveNetSpec spec;
        spec.layers = { { .channels = 4, .headSize = 2, .dilations = { 1, 2, 4, 8 } },
                        { .inputSize = 4, .channels = 2, .headSize = 1, .dilations = { 1, 2, 4, 8 } } };
        spec.headScale = 0.5f;
        return nam::testing::makeWaveNet (spec, seed).text();
    }
    if (network == "lstm")
        return nam::testing::makeLstm ({ .hiddenSize = 8 }, seed).text();
    return captureText (nlohmann::json::object(), seed);
}

PackFiles capturesOf (const nlohmann::json& rig, const std::string& networks)
{
    std::vector<std::string> names;
    for (std::size_t from = 0; from < networks.size();)
    {
        const auto comma = std::min (networks.find (',', from), networks.size());
        names.push_back (networks.substr (from, comma - from));
        from = comma + 1;
    }
    PackFiles files;
    std::uint64_t seed = 1;
    for (const auto& unit : rig.value ("chain", nlohmann::json::array()))
        if (unit.is_object() && unit.value ("kind", "") == "nam")
            for (const auto& capture : unit.value ("files", nlohmann::json::array()))
            {
                const auto& network = names.empty() ? std::string() : names[files.size() % names.size()];
                files.emplace_back (capture.value ("file", ""), names.empty() ? captureText (nlohmann::json::object(), seed) : networkCaptureText (network, seed));
                ++seed;
            }
    return files;
}

std::filesystem::path writeFile (const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories (file.parent_path());
    std::ofstream out (file, std::ios::binary | std::ios::trunc);
    out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    if (! out)
        throw std::runtime_error ("cannot write " + file.string());
    return file;
}

std::filesystem::path writeRigFolder (const std::filesystem::path& parent, const std::string& folderName,
                                      const nlohmann::json& rig)
{
    return writeRigFolder (parent, folderName, rig.dump (2), capturesOf (rig));
}

std::filesystem::path writeRigFolder (const std::filesystem::path& parent, const std::string& folderName,
                                      const std::string& rigText, const PackFiles& files)
{
    const auto folder = parent / folderName;
    writeFile (folder / "rig.json", rigText);
    for (const auto& [name, bytes] : files)
        writeFile (folder / name, bytes);
    return folder;
}

std::filesystem::path writeRigZip (const std::filesystem::path& parent, const std::string& fileName, const nlohmann::json& rig)
{
    auto entries = capturesOf (rig);
    entries.insert (entries.begin(), { "rig.json", rig.dump (2) });
    return writeRigZip (parent, fileName, entries);
}

std::filesystem::path writeRigZip (const std::filesystem::path& parent, const std::string& fileName, const PackFiles& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, bytes] : entries)
        builder.addEntry (new juce::MemoryInputStream (bytes.data(), bytes.size(), true), 6, juce::String::fromUTF8 (name.c_str()),
                          juce::Time::getCurrentTime());

    juce::MemoryOutputStream zipped;
    if (! builder.writeToStream (zipped, nullptr))
        throw std::runtime_error ("cannot build " + fileName);

    return writeFile (parent / fileName, std::string (static_cast<const char*> (zipped.getData()), zipped.getDataSize()));
}

void declareEntrySize (const std::filesystem::path& archive, const std::string& entryName, std::uint32_t size)
{
    std::ifstream in (archive, std::ios::binary);
    std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    // Central directory records: signature "PK\1\2", the name's length at 28, the name at 46.
    for (std::size_t at = bytes.find ("PK\x01\x02"); at != std::string::npos; at = bytes.find ("PK\x01\x02", at + 4))
    {
        const auto nameLength = static_cast<std::size_t> (static_cast<unsigned char> (bytes[at + 28]))
                                | static_cast<std::size_t> (static_cast<unsigned char> (bytes[at + 29])) << 8;
        if (bytes.compare (at + 46, nameLength, entryName) != 0)
            continue;
        for (int i = 0; i < 4; ++i)
            bytes[at + 24 + static_cast<std::size_t> (i)] = static_cast<char> ((size >> (8 * i)) & 0xff);
        writeFile (archive, bytes);
        return;
    }
    throw std::runtime_error ("no entry " + entryName);
}

std::filesystem::path writeCapture (const std::filesystem::path& parent, const std::string& fileName,
                                    const nlohmann::json& metadata)
{
    return writeFile (parent / fileName, captureText (metadata));
}

std::string vormBytes (const std::string& catalogText, int version)
{
    std::string bytes = "VORM";
    bytes += static_cast<char> (version);
    bytes += std::string (3, '\0'); // reserved, float32 encoding, no byte planes
    if (version >= 2)
    {
        bytes += static_cast<char> (catalogText.size() & 0xff);
        bytes += static_cast<char> ((catalogText.size() >> 8) & 0xff);
        bytes += catalogText;
    }
    const std::string model = "{}";
    bytes += std::string ({ static_cast<char> (model.size()), 0, 0, 0 });
    bytes += model;
    bytes += std::string (4, '\0'); // no tensors
    return bytes;
}

void setModifiedMs (const std::filesystem::path& path, std::int64_t msSince1970)
{
    const timespec time { static_cast<time_t> (msSince1970 / 1000), static_cast<long> (msSince1970 % 1000) * 1000000L };
    const timespec times[2] { time, time };
    if (utimensat (AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error ("cannot set the time of " + path.string());
}
} // namespace kestrune::testing
