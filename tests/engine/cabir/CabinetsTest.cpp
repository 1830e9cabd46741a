#include "cabir/Cabinets.h"
#include "cabir/DrawnCabinetLabel.h"

#include "BinaryData.h"
#include "GuitarCabData.h"
#include "TempHome.h"
#include "platform/FilePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace Cabinets = kestruneamp::device::Cabinets;
using cabir::State;

namespace
{
const std::string middleDot = "\xc2\xb7";

std::vector<std::string> namesOf (const std::vector<Cabinets::Cabinet>& list)
{
    std::vector<std::string> names;
    for (const auto& cabinet : list)
        names.push_back (cabinet.name.toStdString());
    return names;
}

// Preset texts that replace the embedded ones while a test runs, by file name ("" for a missing
// resource); every other file name goes to the lookup they replace.
struct ReplacedPresets
{
    static inline std::map<std::string, std::string, std::less<>> texts;
    static inline Cabinets::PresetBytes original = nullptr;

    ReplacedPresets (std::initializer_list<std::pair<const std::string, std::string>> replaced)
    {
        texts = replaced;
        original = Cabinets::replacePresetBytesForTesting (&lookup);
    }
    ReplacedPresets (const ReplacedPresets&) = delete;
    ReplacedPresets& operator= (const ReplacedPresets&) = delete;
    ~ReplacedPresets() { Cabinets::replacePresetBytesForTesting (original); }

    static std::string_view lookup (std::int32_t kind, std::string_view fileName)
    {
        const auto found = texts.find (fileName);
        return found != texts.end() ? std::string_view (found->second) : original (kind, fileName);
    }
};

std::string presetWithBox (const std::string& box, const std::string& nameLine = {})
{
    return nameLine + "cabir = 1\nbox = \"" + box + "\"\n";
}

void writeFile (const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories (path.parent_path());
    std::ofstream (path, std::ios::binary) << text;
}
} // namespace

TEST (CabinetCatalog, theFeaturedListsShowTheirNamesAfterTheirNumbers)
{
    const std::vector<std::string> bass = { "1: 8x10 STACK", "2: 6x10 WALL", "3: 4x10 CRUNCH", "4: 4x10 SHEEN", "5: 2x12 TORQUE",
                                            "6: 2x10 GUTTER", "7: 1x15 THUMP", "8: 1x15 EXTENDED", "9: 1x12 SQUAT", "10: 1x12 CLUB",
                                            "11: 4x6 BOX", "12: 4x6 NEO" };
    const std::vector<std::string> guitar = { "1: 4x12 SELFISH GENE", "2: 4x12 ANCESTOR'S TALE", "3: 4x12 GREEN MARS", "4: 4x12 MOONBOW",
                                              "5: 4x12 NEPTUNE'S ARCS", "6: 2x12 RED SPOT", "7: 1x12 TIKTAALIK", "8: 1x10 BEAGLE 2",
                                              "9: 4x12 TITAN LAKES", "10: 4x12 KUIPER BELT", "11: 4x12 QUANTUM LEAP", "12: 4x12 SUPERSTRING" };
    EXPECT_EQ (namesOf (Cabinets::featured (1)), bass);
    EXPECT_EQ (namesOf (Cabinets::featured (2)), guitar);
    EXPECT_EQ (&Cabinets::featured (3), &Cabinets::featured (1));
    EXPECT_EQ (&Cabinets::featured (0), &Cabinets::featured (1));

    const auto& first = Cabinets::featured (1).front();
    EXPECT_EQ (first.state.box, "8x10-classic");
    EXPECT_TRUE (first.file.isEmpty());
    EXPECT_TRUE (first.style.isEmpty());
}

TEST (CabinetCatalog, aPresetThatFailsIsLeftOutAndTheNumbersStayConsecutive)
{
    {
        ReplacedPresets broken ({ { "rock-08-4x10-crunch.toml", "" } });
        const auto list = Cabinets::readFeatured (1);
        ASSERT_EQ (list.size(), 11u);
        EXPECT_EQ (list[1].name, "2: 6x10 WALL");
        EXPECT_EQ (list[2].name, "3: 4x10 SHEEN");
        EXPECT_EQ (list.back().name, "11: 4x6 NEO");
    }
    {
        // A box no vocabulary holds, a microphone of the other kind, a text that does not parse.
        ReplacedPresets broken ({ { "rock-03-8x10-stack.toml", presetWithBox ("9x9-none") },
                                  { "rock-09-6x10-wall.toml", presetWithBox ("6x10-classic") + "[mic.a]\nmodel = \"e906\"\n" },
                                  { "rock-08-4x10-crunch.toml", "cabir = 1\nbox =\n" } });
        const auto list = Cabinets::readFeatured (3);
        ASSERT_EQ (list.size(), 9u);
        EXPECT_EQ (list.front().name, "1: 4x10 SHEEN");
    }
}

TEST (CabinetCatalog, aFeaturedNameWithoutMiddleDotFallsBackToTheColonOrTheWholeName)
{
    ReplacedPresets renamed ({ { "top12-01-4x12-selfish-gene.toml", presetWithBox ("4x12-closed", "name = \"TOP 12: 4x12 MOONBOW\"\n") },
                               { "top12-02-4x12-ancestors-tale.toml", presetWithBox ("4x12-closed", "name = \"PLAIN NAME\"\n") },
                               { "top12-03-4x12-green-mars.toml", presetWithBox ("4x12-closed", "name = \"A \xc2\xb7   B: C  \"\n") },
                               { "top12-04-4x12-moonbow.toml", presetWithBox ("4x12-closed") } });
    const auto list = Cabinets::readFeatured (2);
    ASSERT_EQ (list.size(), 12u);
    EXPECT_EQ (list[0].name, "1: 4x12 MOONBOW");
    EXPECT_EQ (list[1].name, "2: PLAIN NAME");
    EXPECT_EQ (list[2].name, "3: B: C");
    EXPECT_EQ (list[3].name, "4: ");
}

TEST (CabinetCatalog, presetTextIsEmptyForAMissingEmptyOrZeroLeadingResource)
{
    EXPECT_TRUE (Cabinets::presetText (1, "rock-03-8x10-stack").startsWith ("name = \"ROCK \xc2\xb7 8x10 STACK\"\n"));
    EXPECT_TRUE (Cabinets::presetText (2, "rock-03-8x10-stack").isEmpty()); // not a guitar preset
    EXPECT_TRUE (Cabinets::presetText (7, "top12-01-4x12-selfish-gene").isEmpty());
    EXPECT_TRUE (Cabinets::presetText (2, "top12-01-4x12-selfish-gene").isNotEmpty());
    EXPECT_TRUE (Cabinets::presetText (1, "cabinets").isEmpty());
    EXPECT_TRUE (Cabinets::presetText (1, "").isEmpty());

    ReplacedPresets odd ({ { "empty.toml", "" }, { "zero.toml", std::string ("\0cabir = 1\n", 11) } });
    EXPECT_TRUE (Cabinets::presetText (1, "empty").isEmpty());
    EXPECT_TRUE (Cabinets::presetText (1, "zero").isEmpty());
}

TEST (CabinetCatalog, theFullListsHoldEveryPresetWithItsNameAndStyle)
{
    const auto& bass = Cabinets::all (1);
    ASSERT_EQ (bass.size(), 70u);
    EXPECT_EQ (bass.front().name.toStdString(), "BLUES " + middleDot + " 1x15 FLIPTOP");
    EXPECT_EQ (bass.front().style, "Blues");
    EXPECT_EQ (bass[40].name.toStdString(), "1x12 CLOSED HORN -6 " + middleDot + " MD421+U47");
    EXPECT_EQ (bass[41].name.toStdString(), "1x12 OPEN NO HORN " + middleDot + " MD421+U47");
    EXPECT_EQ (bass[67].name.toStdString(), "8x10 CLOSED NO HORN " + middleDot + " MD421+U47");
    EXPECT_EQ (bass[19].name.toStdString(), "METAL " + middleDot + " 1x15 EXTENDED");
    EXPECT_EQ (&Cabinets::all (3), &bass);

    const auto& guitar = Cabinets::all (2);
    ASSERT_EQ (guitar.size(), 69u);
    EXPECT_EQ (guitar.front().name, "BLUES: 2x12 DELTA");
    EXPECT_EQ (guitar[40].name, "TOP 12: 4x12 SELFISH GENE");
    EXPECT_EQ (guitar[52].name, "1x10 OPEN: SM57+RIBBON");

    // Ten of each style, then the top twelve, then the typical boxes.
    const auto styles = [] (const std::vector<Cabinets::Cabinet>& list) {
        std::vector<std::string> runs;
        for (const auto& cabinet : list)
            if (runs.empty() || runs.back().rfind (cabinet.style.toStdString() + " ", 0) != 0)
                runs.push_back (cabinet.style.toStdString() + " 1");
            else
                runs.back() = cabinet.style.toStdString() + " " + std::to_string (std::stoi (runs.back().substr (cabinet.style.length() + 1)) + 1);
        return runs;
    };
    EXPECT_EQ (styles (bass), (std::vector<std::string> { "Blues 10", "Metal 10", "Punk 10", "Rock 10", "Typical 30" }));
    EXPECT_EQ (styles (guitar), (std::vector<std::string> { "Blues 10", "Metal 10", "Punk 10", "Rock 10", "Top 12 12", "Typical 17" }));
}

TEST (CabinetCatalog, quotedValueIsAPlainSearchForTheFirstKeyPattern)
{
    const std::pair<std::string, std::string> cases[] = {
        { "name = \"First\"\nname = \"Second\"\n", "First" },
        { "cabir = 1\nname = \"Runs to the end", "Runs to the end" },
        { "nickname = \"Inner\"\nname = \"Outer\"\n", "Inner" },
        { "Name = \"Capital\"\n", "" },
        { "name=\"Tight\"\n", "" },
        { "name = \"\"\n", "" },
        { "", "" },
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (Cabinets::quotedValue (text, "name"), juce::String (value)) << text;
}

TEST (CabinetCatalog, userPresetsListTheKindsValidFilesOfTheFolderInNaturalOrder)
{
    kestrune::testing::ScopedTempHome home;
    const auto folder = home.root() / "presets";
    const auto bassText = presetWithBox ("4x10-classic");

    writeFile (folder / "My Cab.toml", bassText);
    writeFile (folder / "closed.toml", presetWithBox ("4x12-closed", "name = \"Closed Four\"\n"));
    writeFile (folder / "notes.txt", bassText);
    writeFile (folder / "inner" / "deep.toml", bassText);
    writeFile (folder / "ten.toml", presetWithBox ("2x10-neo", "name = \"Cab 10\"\nstyle = \"Rock\"\n"));
    writeFile (folder / "nine.toml", presetWithBox ("2x10-neo", "name = \"cab 9\"\n"));
    writeFile (folder / "broken.toml", "cabir = 1\nbox = \"4x10-classic\"\nblend = 2\n");
    writeFile (folder / "stranger.toml", presetWithBox ("9x9-none"));

    // The largest file that is read, and one byte more.
    const auto padded = [&bassText] (std::size_t size) { return bassText + "#" + std::string (size - bassText.size() - 2, ' ') + "\n"; };
    writeFile (folder / "largest.toml", padded (1048576));
    writeFile (folder / "too large.toml", padded (1048577));

    const auto bass = Cabinets::userPresets (1, wendmark::platform::fileOf (folder));
    EXPECT_EQ (namesOf (bass), (std::vector<std::string> { "cab 9", "Cab 10", "largest", "My Cab" }));
    ASSERT_EQ (bass.size(), 4u);
    EXPECT_EQ (bass[3].file, wendmark::platform::fileOf (folder / "My Cab.toml").getFullPathName());
    EXPECT_EQ (bass[3].state.box, "4x10-classic");
    EXPECT_TRUE (bass[1].style.isEmpty());

    EXPECT_EQ (namesOf (Cabinets::userPresets (3, wendmark::platform::fileOf (folder))), namesOf (bass));
    EXPECT_EQ (namesOf (Cabinets::userPresets (2, wendmark::platform::fileOf (folder))), (std::vector<std::string> { "Closed Four" }));
    EXPECT_TRUE (Cabinets::userPresets (1, wendmark::platform::fileOf (folder / "missing")).empty());
}

TEST (CabinetCatalog, theBuilderFoldersLieInTheUsersDocumentsPerKind)
{
    kestrune::testing::ScopedTempHome home;
    EXPECT_TRUE (Cabinets::builderPresetFolder (1).empty());

    const auto maker = home.home() / "Documents" / "Vashtrel";
    writeFile (maker / "Kestrune Bass Cab Builder" / "Presets" / "low.toml", presetWithBox ("8x10-plain"));
    writeFile (maker / "Kestrune Guitar Cab Builder" / "Presets" / "high.toml", presetWithBox ("1x12-open"));
    writeFile (maker / "Kestrune Guitar Cab Builder" / "Presets" / "bass here.toml", presetWithBox ("8x10-plain"));

    EXPECT_EQ (namesOf (Cabinets::builderPresetFolder (1)), (std::vector<std::string> { "low" }));
    EXPECT_EQ (namesOf (Cabinets::builderPresetFolder (5)), (std::vector<std::string> { "low" }));
    EXPECT_EQ (namesOf (Cabinets::builderPresetFolder (2)), (std::vector<std::string> { "high" }));
}

TEST (CabinetCatalog, everyFactoryPresetIsAValidDescriptionOfItsKindInTheWritersLayout)
{
    struct Set
    {
        std::int32_t kind;
        int count;
        const char** fileNames;
        const char** identifiers;
        const char* (*bytes) (const char*, int&);
        const Cabinets::Vocabulary& vocabulary;
        std::size_t presets;
    };
    const Set sets[] = {
        { 1, BinaryData::namedResourceListSize, BinaryData::originalFilenames, BinaryData::namedResourceList, &BinaryData::getNamedResource,
          Cabinets::bassVocabulary(), 70 },
        { 2, GuitarCabData::namedResourceListSize, GuitarCabData::originalFilenames, GuitarCabData::namedResourceList,
          &GuitarCabData::getNamedResource, Cabinets::guitarVocabulary(), 69 },
    };

    for (const auto& set : sets)
    {
        std::size_t presets = 0;
        for (int i = 0; i < set.count; ++i)
        {
            const std::string fileName = set.fileNames[i];
            if (! fileName.ends_with (".toml"))
                continue;
            SCOPED_TRACE (fileName);
            ++presets;

            int size = 0;
            const char* data = set.bytes (set.identifiers[i], size);
            const std::string text (data, static_cast<std::size_t> (size));
            const auto state = State::parseValidated (text);
            ASSERT_TRUE (state.has_value());
            EXPECT_GE (set.vocabulary.boxIndex (state->box), 0);

            // The name carries the box's size, and the text is the writer's after the name and style.
            const auto name = Cabinets::quotedValue (juce::String::fromUTF8 (data, size), "name").toStdString();
            const auto style = Cabinets::quotedValue (juce::String::fromUTF8 (data, size), "style").toStdString();
            EXPECT_NE (name.find (state->box.substr (0, state->box.find ('-')) + " "), std::string::npos) << name;
            EXPECT_EQ (text, "name = \"" + name + "\"\nstyle = \"" + style + "\"\n" + State::writeToml (*state));

            // The horn sounds only on a box that has one.
            const auto& box = set.vocabulary.boxes[static_cast<std::size_t> (set.vocabulary.boxIndex (state->box))];
            EXPECT_TRUE (! state->horn || box.hasHorn);
        }
        EXPECT_EQ (presets, set.presets);
    }
}

TEST (CabinetCatalog, aDrawnCabinetShowsItsCatalogNameElseItsDrawnLabel)
{
    namespace Cabinets = kestruneamp::device::Cabinets;
    const auto& featured = Cabinets::featured (1);
    ASSERT_FALSE (featured.empty());
    EXPECT_EQ (Cabinets::shownName (featured.front().state, 1), featured.front().name);
    auto moved = featured.front().state;
    moved.micA.x += 0.123;
    EXPECT_EQ (Cabinets::shownName (moved, 1), kestruneamp::drawnCabinetLabel (moved));
    EXPECT_TRUE (Cabinets::shownName (moved, 1).isNotEmpty());
}
