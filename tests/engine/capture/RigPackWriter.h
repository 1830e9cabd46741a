#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Writes devices for the device library's tests: rig folders and zipped rig packs from a
// template rig, with tiny real captures from the model-file fixture writer, single capture
// files with metadata, and packed-container headers with a catalog.
//
//     auto rig = rigTemplate ({ .rigId = "b15", .name = "B-15", .slot = "amp" });
//     writeRigFolder (devices, "B-15", rig);                   // devices/B-15/rig.json + a.nam
//     writeRigZip (devices, "B-15.kestrunerig.zip", rig);      // the same, zipped
namespace kestrune::testing
{
struct RigSpec
{
    std::string rigId;
    std::string name;
    std::string family;
    std::string toneType;
    std::string slot = "amp";
    std::string model;                             // the plate's model
    std::vector<std::string> captures { "a.nam" }; // files of the one neural-capture unit
};

// A minimal accepted "rig.json": the header and one neural-capture unit with a gain control
// and one capture file per entry of captures.
nlohmann::json rigTemplate (const RigSpec& spec);

// The text of a tiny valid ".nam" capture (a short Linear model) with the given metadata.
std::string captureText (const nlohmann::json& metadata = nlohmann::json::object(), std::uint64_t seed = 1);

// The text of a small neural capture with random weights: "wavenet" (two layer arrays of a few
// channels and dilations) or "lstm" (one layer of eight cells); any other name gives the tiny
// Linear capture of captureText.
std::string networkCaptureText (const std::string& network, std::uint64_t seed);

// Files written into a pack besides "rig.json", by pack-relative name.
using PackFiles = std::vector<std::pair<std::string, std::string>>;

// The files a rig's capture units name, each a tiny capture; with networks (comma-separated
// names of networkCaptureText) the n-th file is a capture of the n-th name, in turns.
PackFiles capturesOf (const nlohmann::json& rig, const std::string& networks = {});

// parent / folderName holding "rig.json" (the rig's text, or rigText when given) and files;
// files defaults to the rig's captures.
std::filesystem::path writeRigFolder (const std::filesystem::path& parent, const std::string& folderName,
                                      const nlohmann::json& rig);
std::filesystem::path writeRigFolder (const std::filesystem::path& parent, const std::string& folderName,
                                      const std::string& rigText, const PackFiles& files);

// parent / fileName: a zip archive with "rig.json" at its root and the files, deflated.
std::filesystem::path writeRigZip (const std::filesystem::path& parent, const std::string& fileName, const nlohmann::json& rig);
std::filesystem::path writeRigZip (const std::filesystem::path& parent, const std::string& fileName, const PackFiles& entries);

// Makes the archive's central directory declare another uncompressed size for an entry, as a
// crafted archive would.
void declareEntrySize (const std::filesystem::path& archive, const std::string& entryName, std::uint32_t size);

// parent / fileName: a ".nam" capture with the metadata.
std::filesystem::path writeCapture (const std::filesystem::path& parent, const std::string& fileName,
                                    const nlohmann::json& metadata);

// The bytes of a packed-container file of the given version whose header extension holds
// catalogText, followed by an empty model.
std::string vormBytes (const std::string& catalogText, int version = 2);

std::filesystem::path writeFile (const std::filesystem::path& file, const std::string& bytes);

// Sets a file's or folder's modification time, sub-second part included.
void setModifiedMs (const std::filesystem::path& path, std::int64_t msSince1970);
} // namespace kestrune::testing
