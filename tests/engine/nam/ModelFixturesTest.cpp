#include "ModelFixtures.h"

#include "nam/JsonText.h"
#include "nam/ModelFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace nam::testing;

namespace
{
// Blocks follow each other without gap or overlap and cover the whole list.
void expectContiguous (const ModelFixture& fixture, const std::string& name)
{
    size_t next = 0;
    for (const auto& block : fixture.blocks)
    {
        EXPECT_EQ (block.offset, next) << name << ": " << block.name;
        next = block.offset + block.count;
    }
    EXPECT_EQ (next, fixture.weightCount()) << name;
}

std::string readFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}
} // namespace

TEST (ModelFixtures, weightCountsMatchEachArchitecturesLayout)
{
    LayerArraySpec plain;
    plain.channels = 2;
    plain.dilations = { 1 };
    LayerArraySpec gated = plain;
    gated.gatingMode = "gated";
    LayerArraySpec film = plain;
    film.films = { { "conv_pre_film", {} }, { "head1x1_post_film", {} } }; // the second needs a head 1x1

    struct Case
    {
        const char* name;
        ModelFixture fixture;
        size_t count;
    };
    const Case cases[] = {
        // blocks of 8 + 4, 32 + 4, 32 + 4 and a head of 4 + 1
        { "convnet", makeConvNet ({ .channels = 4, .dilations = { 1, 2, 4 } }, 1), 89 },
        // the convolutions lose their bias and each block gains 4 × 4 + 1 normalisation values
        { "convnet batchnorm", makeConvNet ({ .channels = 4, .dilations = { 1, 2, 4 }, .batchnorm = true }, 1), 128 },
        { "convnet grouped", makeConvNet ({ .channels = 4, .dilations = { 1 }, .groups = 2, .inChannels = 2 }, 1), 2 * 4 * 2 / 2 + 4 + 5 },
        { "lstm", makeLstm ({ .numLayers = 1, .inputSize = 1, .hiddenSize = 24 }, 1), 2569 },
        { "lstm two layers", makeLstm ({ .numLayers = 2, .inputSize = 1, .hiddenSize = 8 }, 1), 905 },
        { "linear", makeLinear ({ .receptiveField = 32, .bias = true }, 1), 33 },
        { "linear without bias", makeLinear ({ .receptiveField = 32, .bias = false }, 1), 32 },
        // rechannel 2, conv 3 × 2 × 2 + 2, mixin 2, layer 1x1 4 + 2, head rechannel 2, head scale 1
        { "wavenet", makeWaveNet ({ .layers = { plain } }, 1), 27 },
        // the gated convolution and mixin produce 4 rows
        { "wavenet gated", makeWaveNet ({ .layers = { gated } }, 1), 43 },
        // the pre-convolution FiLM adds (2 × 2) × 1 + 4; the head stage has no head 1x1 and is left out
        { "wavenet film", makeWaveNet ({ .layers = { film } }, 1), 35 },
        // a post-stack head 1 → 4 (kernel 3) → 1 (kernel 1): 12 + 4 and 4 + 1
        { "wavenet head", makeWaveNet ({ .layers = { plain }, .head = PostStackHeadSpec { 4, 1, { 3, 1 }, "ReLU" } }, 1), 27 + 21 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.fixture.weightCount(), c.count) << c.name;
        expectContiguous (c.fixture, c.name);
    }
}

TEST (ModelFixtures, weightsFollowTheLayoutOrderAndTheSeed)
{
    const auto fixture = makeConvNet ({ .channels = 2, .dilations = { 1, 2 }, .batchnorm = true }, 42);
    const std::vector<std::string> order = {
        "blocks[0].conv.weight",
        "blocks[0].batchnorm.running_mean",
        "blocks[0].batchnorm.running_var",
        "blocks[0].batchnorm.weight",
        "blocks[0].batchnorm.bias",
        "blocks[0].batchnorm.eps",
        "blocks[1].conv.weight",
        "blocks[1].batchnorm.running_mean",
        "blocks[1].batchnorm.running_var",
        "blocks[1].batchnorm.weight",
        "blocks[1].batchnorm.bias",
        "blocks[1].batchnorm.eps",
        "head.weight",
        "head.bias",
    };
    ASSERT_EQ (fixture.blocks.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ (fixture.blocks[i].name, order[i]);
    for (const float variance : fixture.values ("blocks[1].batchnorm.running_var"))
        EXPECT_GT (variance, 0.0f);
    EXPECT_EQ (fixture.values ("blocks[0].batchnorm.eps"), std::vector<float> { 1.0e-5f });

    EXPECT_EQ (makeConvNet ({}, 42).weights(), makeConvNet ({}, 42).weights());
    EXPECT_NE (makeConvNet ({}, 42).weights(), makeConvNet ({}, 43).weights());

    const auto wavenet = makeWaveNet (standardWaveNetSpec(), 1);
    EXPECT_EQ (wavenet.blocks.front().name, "layers[0].rechannel.weight");
    EXPECT_EQ (wavenet.blocks.back().name, "head_scale");
    EXPECT_EQ (wavenet.values ("head_scale"), std::vector<float> { 0.02f });
    EXPECT_EQ (wavenet.model["config"]["head_scale"], 0.02f);
}

TEST (ModelFixtures, containersNestCompleteModels)
{
    const auto fixture = makeContainer ({ { { 0.5, makeLinear ({}, 1) }, { 1.0, makeLstm ({}, 2) } } });
    EXPECT_EQ (fixture.weightCount(), 0u);
    const auto& submodels = fixture.model["config"]["submodels"];
    ASSERT_EQ (submodels.size(), 2u);
    EXPECT_EQ (submodels[1]["max_value"], 1.0);
    EXPECT_EQ (submodels[1]["model"]["architecture"], "LSTM");

    // Weight faults go to the submodel the container plays.
    const auto shorter = nlohmann::json::parse (malformedText (fixture, Malformation::WeightsOneShort));
    EXPECT_EQ (shorter["config"]["submodels"][1]["model"]["weights"].size(), makeLstm ({}, 2).weightCount() - 1);
}

TEST (ModelFixtures, theBuildWritesTheStandardFilesIntoTheBuildTree)
{
    const std::filesystem::path folder (NAM_FIXTURE_DIR);
    const auto fixtures = standardFixtures();
    ASSERT_GE (fixtures.size(), 12u);
    for (const auto& [name, fixture] : fixtures)
    {
        const auto text = readFile (folder / (name + ".nam"));
        ASSERT_FALSE (text.empty()) << name;
        EXPECT_EQ (nlohmann::json::parse (text), fixture.model) << name;

        // The envelope is a valid model file; only the architecture itself is left to build.
        nam::dspData data;
        EXPECT_NO_THROW (nam::populate_dsp_data (nam::parse_model_json_text (text), data)) << name;
        EXPECT_EQ (data.weights.size(), fixture.weightCount()) << name;
        expectContiguous (fixture, name);
    }

    for (const auto malformation : allMalformations())
    {
        const auto path = folder / "malformed" / (malformationName (malformation) + ".nam");
        ASSERT_TRUE (std::filesystem::exists (path)) << path;
        EXPECT_ANY_THROW (nam::get_dsp (path)) << path;
    }
}
