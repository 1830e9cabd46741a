#include "nam/ModelFile.h"

#include "FailureMessage.h"

#include <gtest/gtest.h>

// The registry knows exactly the architectures a model file may name: each parses (or fails on
// its config), anything else is unknown. The slimmable WaveNet has no name of its own.
TEST (BuiltInArchitectures, theRegistryHoldsEveryArchitectureByItsExactName)
{
    const std::string unknown = "No config parser registered for architecture: ";
    for (const char* name : { "WaveNet", "ConvNet", "Linear", "LSTM", "SlimmableContainer" })
    {
        const auto failure = nam::testing::failureMessage ([&] { nam::parse_model_config_json (name, nlohmann::json::object(), 48000.0); });
        EXPECT_EQ (failure.find (unknown), std::string::npos) << name << ": " << failure;
    }
    for (const char* name : { "SlimmableWavenet", "SlimmableWaveNet", "Container", "lstm", "CatLSTM" })
        EXPECT_EQ (nam::testing::failureMessage ([&] { nam::parse_model_config_json (name, nlohmann::json::object(), 48000.0); }),
                   unknown + name);
}
