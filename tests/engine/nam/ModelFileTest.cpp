#include "nam/ModelFile.h"

#include "nam/JsonText.h"
#include "nam/Version.h"

#include "ModelFixtures.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace
{
// A network that only remembers what the loader handed it.
class EchoDsp : public nam::DSP
{
public:
    EchoDsp (std::vector<float> w, double rate) : DSP (1, 1, rate), weights (std::move (w)), builtWithPrewarm (GetPrewarmOnReset()) {}

    std::vector<float> weights;
    bool builtWithPrewarm;
};

// "TestEcho": its config names the weight count it needs, as every architecture checks its count.
class EchoConfig : public nam::ModelConfig
{
public:
    explicit EchoConfig (size_t n) : needed (n) {}

    std::unique_ptr<nam::DSP> create (std::vector<float> weights, double sampleRate) override
    {
        if (weights.size() != needed)
            throw std::runtime_error ("TestEcho: expected " + std::to_string (needed) + " weights");
        return std::make_unique<EchoDsp> (std::move (weights), sampleRate);
    }

    size_t needed;
};

const bool echoRegistered = [] {
    nam::ConfigParserRegistry::instance().register_parser ("TestEcho", [] (const nlohmann::json& config, double) {
        return std::make_unique<EchoConfig> (config.at ("needed").get<size_t>());
    });
    return true;
}();

nlohmann::json echoModel (std::vector<float> weights = { 0.5f, -0.25f, 2.0f })
{
    return { { "version", "0.5.4" },
             { "architecture", "TestEcho" },
             { "config", { { "needed", weights.size() } } },
             { "weights", weights },
             { "sample_rate", 44100 } };
}

EchoDsp& echo (const std::unique_ptr<nam::DSP>& dsp) { return dynamic_cast<EchoDsp&> (*dsp); }

std::string failureOf (const std::function<void()>& load)
{
    try
    {
        load();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "accepted";
}

std::filesystem::path writeText (const std::filesystem::path& folder, const std::string& name, const std::string& text)
{
    const auto path = folder / name;
    std::ofstream (path, std::ios::binary) << text;
    return path;
}
} // namespace

TEST (ModelFile, loadsAModelObjectWithItsWeightsRateAndMetadata)
{
    ASSERT_TRUE (echoRegistered);
    auto model = echoModel();
    model["metadata"] = { { "loudness", -18.5 }, { "input_level_dbu", 12.3 }, { "output_level_dbu", 4 }, { "gear_type", "amp" } };
    model["extra"] = { 1, 2, 3 };

    const auto dsp = nam::get_dsp (model);
    EXPECT_EQ (echo (dsp).weights, (std::vector<float> { 0.5f, -0.25f, 2.0f }));
    EXPECT_EQ (dsp->GetExpectedSampleRate(), 44100.0);
    EXPECT_EQ (dsp->GetLoudness(), -18.5);
    EXPECT_EQ (dsp->GetInputLevel(), static_cast<double> (12.3f));
    EXPECT_EQ (dsp->GetOutputLevel(), 4.0);
}

TEST (ModelFile, metadataGivesOnlyTheNumbersItHolds)
{
    struct Case
    {
        const char* name;
        nlohmann::json metadata; // discarded value: no "metadata" member
        bool loudness, input, output;
    };
    const Case cases[] = {
        { "absent", nlohmann::json::value_t::discarded, false, false, false },
        { "null", nullptr, false, false, false },
        { "array", { -18.0, 1.0 }, false, false, false },
        { "empty object", nlohmann::json::object(), false, false, false },
        { "null loudness", { { "loudness", nullptr } }, false, false, false },
        { "loudness only", { { "loudness", -20 } }, true, false, false },
        { "levels only", { { "input_level_dbu", 18 }, { "output_level_dbu", nullptr } }, false, true, false },
        { "all three", { { "loudness", 1 }, { "input_level_dbu", 2 }, { "output_level_dbu", 3 } }, true, true, true },
    };

    for (const auto& c : cases)
    {
        auto model = echoModel();
        model.erase ("sample_rate");
        if (! c.metadata.is_discarded())
            model["metadata"] = c.metadata;

        const auto dsp = nam::get_dsp (model);
        EXPECT_EQ (dsp->HasLoudness(), c.loudness) << c.name;
        EXPECT_EQ (dsp->HasInputLevel(), c.input) << c.name;
        EXPECT_EQ (dsp->HasOutputLevel(), c.output) << c.name;
        EXPECT_EQ (dsp->GetExpectedSampleRate(), -1.0) << c.name;
    }
}

TEST (ModelFile, versionsAreCheckedWithThePartialWarningOncePerCheck)
{
    auto model = echoModel();

    model["version"] = "0.7.0";
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW (nam::get_dsp (model));
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");

    // A model read from JSON is checked while it is read and again while it is built.
    model["version"] = "0.7.1";
    const std::string warning = "Model config is a partially-supported version 0.7.1. Continuing with partial support.\n";
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW (nam::get_dsp (model));
    EXPECT_EQ (testing::internal::GetCapturedStderr(), warning + warning);

    model["version"] = "0.8.0";
    EXPECT_EQ (failureOf ([&] { nam::get_dsp (model); }), "Model config is an unsupported version 0.8.0.");
}

TEST (ModelFile, theRegistryRefusesUnknownAndDoubleNames)
{
    auto model = echoModel();
    model["architecture"] = "testecho";
    EXPECT_EQ (failureOf ([&] { nam::get_dsp (model); }), "No config parser registered for architecture: testecho");
    EXPECT_EQ (failureOf ([&] { nam::parse_model_config_json ("WaveNet ", {}, 48000.0); }),
               "No config parser registered for architecture: WaveNet ");

    EXPECT_EQ (failureOf ([] { nam::ConfigParserRegistry::instance().register_parser ("TestEcho", {}); }),
               "Config parser already registered for: TestEcho");
    // The first registration still stands.
    EXPECT_NO_THROW (nam::get_dsp (echoModel()));
}

TEST (ModelFile, thePiecesOfAModelBuildAsTheWholeDoes)
{
    const auto model = echoModel ({ 1.0f, 2.0f });
    EXPECT_EQ (nam::get_sample_rate_from_nam_file (model), 44100.0);
    EXPECT_EQ (nam::get_sample_rate_from_nam_file (nlohmann::json::array()), -1.0);
    EXPECT_EQ (nam::GetWeights (model), (std::vector<float> { 1.0f, 2.0f }));
    EXPECT_EQ (failureOf ([] { nam::GetWeights (nlohmann::json::object()); }), "Corrupted model file is missing weights.");

    nam::ModelMetadata metadata;
    metadata.sample_rate = 96000.0;
    metadata.loudness = -7.0;
    metadata.output_level = 3.0;
    const auto dsp = nam::create_dsp (nam::parse_model_config_json ("TestEcho", model["config"], 96000.0), { 1.0f, 2.0f }, metadata);
    EXPECT_EQ (dsp->GetExpectedSampleRate(), 96000.0);
    EXPECT_EQ (dsp->GetLoudness(), -7.0);
    EXPECT_FALSE (dsp->HasInputLevel());
    EXPECT_EQ (dsp->GetOutputLevel(), 3.0);
}

TEST (ModelFile, weightsTakeBooleansAsNumbersAndMayBeEmpty)
{
    auto model = echoModel();
    model["weights"] = { true, false, 0.5 };
    EXPECT_EQ (echo (nam::get_dsp (model)).weights, (std::vector<float> { 1.0f, 0.0f, 0.5f }));

    const auto dsp = nam::get_dsp (echoModel ({}));
    EXPECT_TRUE (echo (dsp).weights.empty());
}

TEST (ModelFile, thePrewarmOptionHoldsWhileBuildingOnly)
{
    const auto withOption = nam::get_dsp (echoModel(), nam::DspLoadOptions { false });
    EXPECT_FALSE (echo (withOption).builtWithPrewarm);
    EXPECT_TRUE (withOption->GetPrewarmOnReset()); // the default from before the call

    nam::ScopedPrewarmOnResetDefault scope (false);
    const auto inScope = nam::get_dsp (echoModel(), nam::DspLoadOptions { true });
    EXPECT_TRUE (echo (inScope).builtWithPrewarm);
    EXPECT_FALSE (inScope->GetPrewarmOnReset());
    EXPECT_FALSE (nam::ScopedPrewarmOnResetDefault::current());
}

TEST (ModelFile, loadsFromAPathAndKeepsWhatItRead)
{
    kestrune::testing::ScopedTempHome home;
    EXPECT_EQ (failureOf ([&] { nam::get_dsp (home.root() / "missing.nam"); }), "Config file doesn't exist!\n");

    // Text after the model object is not read.
    const auto path = writeText (home.root(), "echo.nam", echoModel().dump (2) + "\n]]] trailing {{ text");
    nam::dspData data;
    const auto dsp = nam::get_dsp (path, data);
    EXPECT_EQ (echo (dsp).weights.size(), 3u);
    EXPECT_EQ (data.weights, (std::vector<float> { 0.5f, -0.25f, 2.0f }));
    EXPECT_EQ (data.version, "0.5.4");
    EXPECT_EQ (data.architecture, "TestEcho");
    EXPECT_TRUE (data.metadata.is_null());
    EXPECT_EQ (data.expected_sample_rate, 44100.0);
}

TEST (ModelFile, textNested128LevelsDeepLoadsAnd129IsRefused)
{
    kestrune::testing::ScopedTempHome home;
    const auto nested = [] (int levels) {
        // The model object is the first level; the rest are arrays in "metadata".
        auto text = echoModel().dump();
        text.pop_back();
        return text + ",\"metadata\":" + std::string (static_cast<size_t> (levels - 1), '[')
               + std::string (static_cast<size_t> (levels - 1), ']') + "}";
    };

    EXPECT_NO_THROW (nam::get_dsp (writeText (home.root(), "128.nam", nested (128))));
    EXPECT_EQ (failureOf ([&] { nam::get_dsp (writeText (home.root(), "129.nam", nested (129))); }),
               "Model file is nested deeper than 128 levels");

    // Brackets inside strings do not count; an escaped quote does not end a string.
    EXPECT_TRUE (nam::json_nesting_within_limit ("{\"a\":\"" + std::string (500, '[') + "\\\"" + std::string (500, '{') + "\"}"));
    EXPECT_FALSE (nam::json_nesting_within_limit (std::string (129, '[')));
    EXPECT_TRUE (nam::json_nesting_within_limit (std::string (1000, ']') + std::string (128, '[')));
}

TEST (ModelFile, malformedFilesAreRefusedWithAMessage)
{
    using nam::testing::Malformation;
    const nam::testing::ModelFixture fixture { echoModel(), {} };

    struct Case
    {
        Malformation malformation;
        const char* message; // a part of the message
    };
    const Case cases[] = {
        { Malformation::NotJson, "parse_error" },
        { Malformation::Truncated, "parse_error" },
        { Malformation::TopLevelArray, "type_error" },
        { Malformation::NestedTooDeep, "nested deeper than 128 levels" },
        { Malformation::MissingVersion, "key 'version' not found" },
        { Malformation::VersionNotText, "type_error" },
        { Malformation::UnsupportedVersion, "Model config is an unsupported version 0.8.0." },
        { Malformation::MissingArchitecture, "key 'architecture' not found" },
        { Malformation::ArchitectureNotText, "type_error" },
        { Malformation::MissingConfig, "key 'config' not found" },
        { Malformation::MissingWeights, "Corrupted model file is missing weights." },
        { Malformation::WeightsNotArray, "type_error" },
        { Malformation::WeightIsText, "type_error" },
        { Malformation::WeightsEmpty, "TestEcho: expected 3 weights" },
        { Malformation::WeightsOneShort, "TestEcho: expected 3 weights" },
        { Malformation::WeightsOneLong, "TestEcho: expected 3 weights" },
        { Malformation::SampleRateText, "type_error" },
        { Malformation::LoudnessText, "type_error" },
    };
    ASSERT_EQ (std::size (cases), nam::testing::allMalformations().size());

    kestrune::testing::ScopedTempHome home;
    for (const auto& c : cases)
    {
        const auto name = nam::testing::malformationName (c.malformation);
        const auto path = writeText (home.root(), name + ".nam", nam::testing::malformedText (fixture, c.malformation));
        EXPECT_NE (failureOf ([&] { nam::get_dsp (path); }).find (c.message), std::string::npos)
            << name << ": " << failureOf ([&] { nam::get_dsp (path); });
    }
}
