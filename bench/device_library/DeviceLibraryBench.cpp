// A device scan of 100 rig packs, zipped and as folders, raced against the rig description
// reader alone on the same 100 texts in memory: the ratio is what finding, opening and reading
// the packs adds to parsing them. Every scan reads every "rig.json" again (nothing is cached).
#include "capture/DeviceLibrary.h"
#include "capture/RigReader.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using kestruneamp::device::DeviceLibrary;

constexpr int packCount = 100;
constexpr int capturesPerPack = 8;

// A rig of the size shipped packs have: a gain dial of eight captures, two tone sections and a blend.
std::string rigText (int index)
{
    nlohmann::json files = nlohmann::json::array();
    nlohmann::json values = nlohmann::json::array();
    for (int i = 0; i < capturesPerPack; ++i)
    {
        values.push_back (std::to_string (i));
        files.push_back ({ { "file", "gain" + std::to_string (i) + ".nam" },
                           { "settings", { { "Gain", std::to_string (i) } } },
                           { "clean_match", { { "lag_samples", 12 }, { "polarity", 1 }, { "allpass_hz", { 120.0, 800.0 } } } } });
    }

    nlohmann::json bassPositions = nlohmann::json::array();
    for (int p = 0; p <= 10; ++p)
    {
        std::vector<double> curve (64, 0.1 * p);
        bassPositions.push_back ({ { "value", std::to_string (p) }, { "norm", p / 10.0 }, { "db", curve } });
    }

    nlohmann::json unit = {
        { "kind", "nam" },
        { "slot", "amp" },
        { "tone_type", "crunch" },
        { "gear", { { "make", "Maker" }, { "model", "Model " + std::to_string (index) } } },
        { "controls", { { { "name", "Gain" }, { "role", "gain" }, { "values", values } } } },
        { "files", files },
        { "tone",
          { { { "name", "Bass" }, { "sweep", 10 }, { "reference", "5" }, { "grid", { { "points", 64 } } }, { "positions", bassPositions } },
            { { "name", "Treble" },
              { "sweep", 10 },
              { "reference", "5" },
              { "sections", { { { "type", "high_shelf" }, { "hz", 3000 }, { "q", 0.7 }, { "range_db", { -12, 12 } } } } } } } },
        { "blend",
          { { { "name", "Blend" },
              { "positions",
                { { { "value", "dry" }, { "dry_db", 0 }, { "wet_db", -120 } }, { { "value", "wet" }, { "dry_db", -120 }, { "wet_db", 0 } } } } } } },
    };

    return nlohmann::json ({ { "format", "kestrunerig" },
                             { "schema", 1 },
                             { "rig_id", "rig-" + std::to_string (index) },
                             { "family_id", "family-" + std::to_string (index % 10) },
                             { "name", "Rig " + std::to_string (index) },
                             { "chain", { unit } } })
        .dump (2);
}

// A capture-sized payload; the scan never reads it, but the archive must be walked past it.
const std::string& captureBytes()
{
    static const std::string bytes = [] {
        std::string text = R"({"version": "0.5.4", "architecture": "Linear", "config": {"receptive_field": 4096, "bias": true}, "weights": [)";
        for (int i = 0; i < 4096; ++i)
            text += (i == 0 ? "" : ", ") + std::to_string (0.001 * (i % 97));
        return text + "]}";
    }();
    return bytes;
}

void writeFile (const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary).write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
}

void writeZip (const std::filesystem::path& file, const std::string& rig)
{
    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (rig.data(), rig.size(), true), 6, "rig.json", juce::Time());
    for (int i = 0; i < capturesPerPack; ++i)
        builder.addEntry (new juce::MemoryInputStream (captureBytes().data(), captureBytes().size(), true), 6,
                          "gain" + juce::String (i) + ".nam", juce::Time());

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    writeFile (file, std::string (static_cast<const char*> (out.getData()), out.getDataSize()));
}

// The user folders of two products, one holding 100 zipped packs, the other 100 rig folders, in
// a temporary home that lives as long as the program.
struct Library
{
    std::filesystem::path root;
    std::vector<std::string> texts;

    Library()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "kestrune-bench-XXXXXX").string();
        root = mkdtemp (pattern.data());
        setenv ("HOME", root.c_str(), 1);
        setenv ("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv ("XDG_DATA_DIRS", (root / "machine").c_str(), 1);

        const auto maker = root / "data" / "Vashtrel";
        for (int i = 0; i < packCount; ++i)
        {
            texts.push_back (rigText (i));
            writeZip (maker / "Zipped" / "Devices" / ("Rig " + std::to_string (i) + ".kestrunerig.zip"), texts.back());

            const auto folder = maker / "Folders" / "Devices" / ("Rig " + std::to_string (i));
            writeFile (folder / "rig.json", texts.back());
            for (int c = 0; c < capturesPerPack; ++c)
                writeFile (folder / ("gain" + std::to_string (c) + ".nam"), captureBytes());
        }
    }

    ~Library()
    {
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }
};

Library& library()
{
    static Library instance;
    return instance;
}

void scanProduct (benchmark::State& state, const char* product)
{
    library();
    std::size_t found = 0;
    for (auto _ : state)
    {
        const auto list = DeviceLibrary::scan (product, DeviceLibrary::unspecified, true);
        found = static_cast<std::size_t> (list.size());
        benchmark::DoNotOptimize (list.getRawDataPointer());
    }
    if (found != packCount)
        state.SkipWithError ("the scan did not find every pack");
    state.SetItemsProcessed (state.iterations() * packCount);
}

void BM_ScanZippedPacks (benchmark::State& state)
{
    scanProduct (state, "Zipped");
}

void BM_ScanRigFolders (benchmark::State& state)
{
    scanProduct (state, "Folders");
}

// The reference: the same 100 rig descriptions read from memory.
void BM_ParseRigTexts (benchmark::State& state)
{
    const auto& texts = library().texts;
    for (auto _ : state)
    {
        for (const auto& text : texts)
        {
            bool ok = false;
            auto rig = wendmark::rigplayer::parseRig (text, ok);
            benchmark::DoNotOptimize (rig.chain.data());
        }
    }
    state.SetItemsProcessed (state.iterations() * packCount);
}
} // namespace

BENCHMARK (BM_ParseRigTexts)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScanZippedPacks)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScanRigFolders)->Unit (benchmark::kMillisecond);
