#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes model files (".nam") of every architecture for tests: the config a spec describes and
// seeded random weights of exactly the count and in exactly the order the architecture consumes
// them, with every run of the weight list named so that a test can find a layer's weights. Also
// writes malformed variants of a model. Weights are deterministic for a seed on every platform.
//
//     auto fixture = nam::testing::makeConvNet ({ .channels = 4, .dilations = { 1, 2, 4 } }, 7);
//     fixture.weightCount();                    // 89
//     fixture.block ("head.bias");              // where the head's bias sits in the list
//     fixture.write (folder, "convnet");        // folder / "convnet.nam"
namespace nam::testing
{
// One named run of the flat weight list.
struct WeightBlock
{
    std::string name;
    std::size_t offset = 0;
    std::size_t count = 0;
};

struct ModelFixture
{
    nlohmann::json model;            // the whole model object; tests may change it freely
    std::vector<WeightBlock> blocks; // in weight-list order, covering it exactly

    // Throws std::out_of_range for a name that is not there.
    const WeightBlock& block (const std::string& name) const;
    std::vector<float> weights() const;
    std::size_t weightCount() const;
    // The values of one named block.
    std::vector<float> values (const std::string& name) const;

    std::string text() const;
    // Writes folder / (name + ".nam"), creating the folder; returns the path.
    std::filesystem::path write (const std::filesystem::path& folder, const std::string& name) const;
};

// The members every model file carries besides the architecture's own.
struct FileSpec
{
    std::string version = "0.5.4";
    std::optional<double> sampleRate = 48000.0;
    nlohmann::json metadata = { { "loudness", -18.0 }, { "input_level_dbu", 12.0 }, { "output_level_dbu", 6.0 } };
};

struct LinearSpec
{
    int receptiveField = 16;
    bool bias = true;
    int inChannels = 1;
    int outChannels = 1;
    std::optional<std::string> implementation; // "auto", "direct", "fft", …; absent by default
};

struct ConvNetSpec
{
    int channels = 4;
    std::vector<int> dilations { 1, 2, 4 };
    bool batchnorm = false;
    nlohmann::json activation = "Tanh";
    int groups = 1;
    int inChannels = 1;
    int outChannels = 1;
};

struct LstmSpec
{
    int numLayers = 1;
    int inputSize = 1;
    int hiddenSize = 8;
    int inChannels = 1;
    int outChannels = 1;
};

// One feature-wise modulation stage of a WaveNet layer array.
struct FilmSpec
{
    bool shift = true;
    int groups = 1;
};

// One WaveNet layer array. Keys are written only where they differ from what a file may leave
// out, so the defaults give a file in the legacy-compatible short form.
struct LayerArraySpec
{
    int inputSize = 1;
    int conditionSize = 1;
    int channels = 4;
    std::optional<int> bottleneck; // absent: channels
    int headSize = 1;
    int headKernelSize = 1;
    bool headBias = false;
    bool legacyHead = true; // "head_size" and "head_bias" instead of a "head" object (kernel 1 only)
    std::vector<int> dilations { 1, 2 };
    std::vector<int> kernelSizes { 3 }; // one entry: written as "kernel_size"; else "kernel_sizes"
    nlohmann::json activation = "Tanh"; // one activation, or an array with one per layer
    nlohmann::json gatingMode;          // null: absent; "none", "gated", "blended" or one per layer
    std::optional<bool> gated;          // the legacy key
    nlohmann::json secondaryActivation; // null: absent
    int groupsInput = 1;
    int groupsInputMixin = 1;
    bool layer1x1Active = true;
    int layer1x1Groups = 1;
    bool head1x1Active = false;
    int head1x1OutChannels = 1;
    int head1x1Groups = 1;
    // Active FiLM stages by key: "conv_pre_film", "conv_post_film", "input_mixin_pre_film",
    // "input_mixin_post_film", "activation_pre_film", "activation_post_film", "layer1x1_post_film",
    // "head1x1_post_film".
    std::map<std::string, FilmSpec> films;
    // Not empty: the array is slimmable by "slice_channels_uniform" with these channel counts.
    std::vector<int> slimmableChannels;
};

struct PostStackHeadSpec
{
    int channels = 4;
    int outChannels = 1;
    std::vector<int> kernelSizes { 1 };
    nlohmann::json activation = "ReLU";
};

struct WaveNetSpec
{
    std::vector<LayerArraySpec> layers { LayerArraySpec {} };
    float headScale = 0.02f; // written as the last weight and as "head_scale"
    int inChannels = 1;
    std::optional<PostStackHeadSpec> head;
    std::shared_ptr<const ModelFixture> conditionDsp; // written as "condition_dsp"
};

struct ContainerSpec
{
    std::vector<std::pair<double, ModelFixture>> submodels; // (max_value, model), in order
};

ModelFixture makeLinear (const LinearSpec& spec, std::uint64_t seed, const FileSpec& file = {});
ModelFixture makeConvNet (const ConvNetSpec& spec, std::uint64_t seed, const FileSpec& file = {});
ModelFixture makeLstm (const LstmSpec& spec, std::uint64_t seed, const FileSpec& file = {});
// Also writes slimmable WaveNets (see LayerArraySpec::slimmableChannels).
ModelFixture makeWaveNet (const WaveNetSpec& spec, std::uint64_t seed, const FileSpec& file = {});
// The container's own weight list is empty; every submodel carries its own.
ModelFixture makeContainer (const ContainerSpec& spec, const FileSpec& file = {});

// A two-array WaveNet of the shape captures commonly use, narrowed to 4 channels.
WaveNetSpec standardWaveNetSpec();
// The same shape at full width: 16 channels with a head of 8, then 8 channels with a head of 1,
// kernel 3, dilations 1 … 512 in each array (about 13.8 k weights).
WaveNetSpec fullWaveNetSpec();

// One model of every architecture and of the main WaveNet variants (gating, FiLM, grouped and
// 1x1 options, post-stack head, condition network, slimmable), each with its file name.
std::vector<std::pair<std::string, ModelFixture>> standardFixtures();

// Writes the standard fixtures into folder and, into folder / "malformed", every malformation of
// the standard WaveNet. The build writes them into the build tree; see nam_use_fixtures in
// tests/engine/nam/CMakeLists.txt, which hands a test the folder as NAM_FIXTURE_DIR.
void writeStandardFixtures (const std::filesystem::path& folder);

// Ways a model file can be wrong. The weight faults apply to the weights the architecture reads:
// the container's last submodel for a container.
enum class Malformation
{
    NotJson,
    Truncated,
    TopLevelArray,
    NestedTooDeep, // 129 levels of arrays and objects, the deepest inside "metadata"
    MissingVersion,
    VersionNotText,
    UnsupportedVersion,
    MissingArchitecture,
    ArchitectureNotText,
    MissingConfig,
    MissingWeights,
    WeightsNotArray,
    WeightIsText,
    WeightsEmpty,
    WeightsOneShort,
    WeightsOneLong, // refused by every architecture but LSTM, which ignores extra weights
    SampleRateText,
    LoudnessText,
};

const std::vector<Malformation>& allMalformations();
std::string malformationName (Malformation malformation);
// The file text of the fixture with the fault.
std::string malformedText (const ModelFixture& fixture, Malformation malformation);
} // namespace nam::testing
