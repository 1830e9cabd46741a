#include "CaptureTraining.h"

#include "LstmModel.h"
#include "ModelText.h"
#include "ReferenceCircuit.h"
#include "Trainer.h"
#include "TrainingSignals.h"
#include "WaveNetModel.h"

#include "nam/ModelFile.h"
#include "nam/JsonText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace kestruneamp::factory
{
namespace
{
std::string lowerCase (std::string text)
{
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char> (ch - 'A' + 'a');
    return text;
}

std::uint64_t seedOf (const DeviceSpec& device, int gainPosition)
{
    // FNV-1a over the id, the voice and the position: every capture trains from its own seed.
    std::uint64_t hash = 1469598103934665603ull;
    for (char ch : device.id + "/" + device.voice + "/" + std::to_string (gainPosition))
        hash = (hash ^ static_cast<unsigned char> (ch)) * 1099511628211ull;
    return hash;
}

std::unique_ptr<TrainableModel> modelFor (const DeviceSpec& device, std::uint64_t seed)
{
    if (device.architecture == Architecture::lstm)
        return std::make_unique<LstmModel> (16, seed);
    return std::make_unique<WaveNetModel> (8, 3, std::vector<int> { 1, 2, 4, 8, 16, 32, 64, 128, 256 }, seed);
}

TrainingPlan planFor (const DeviceSpec& device, std::uint64_t seed)
{
    TrainingPlan plan;
    plan.seed = seed;
    if (device.architecture == Architecture::lstm)
    {
        plan.steps = 600;
        plan.segments = 8;
        plan.length = 2048;
        plan.learningRate = 1e-2;
    }
    else
    {
        plan.steps = 600;
        plan.segments = 4;
        plan.length = 4096;
        plan.learningRate = 4e-3;
    }
    return plan;
}

const char* toneTypeOf (Circuit circuit)
{
    switch (circuit)
    {
        case Circuit::clean: return "clean";
        case Circuit::driven: return "crunch";
        case Circuit::fuzz: return "hi-gain";
    }
    return "clean";
}

double rmsDb (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double> (v) * v;
    return 10.0 * std::log10 (std::max (sum / static_cast<double> (std::max<size_t> (x.size(), 1)), 1e-20));
}

std::vector<float> runNetwork (const std::string& modelText, const std::vector<float>& input, bool prewarm)
{
    auto network = nam::get_dsp (nam::parse_model_json_text (modelText));
    constexpr int block = 512;
    network->SetPrewarmOnReset (prewarm);
    network->Reset (captureRate, block);
    std::vector<float> output (input.size());
    std::vector<float> in (block);
    for (size_t done = 0; done < input.size(); done += block)
    {
        const int n = static_cast<int> (std::min<size_t> (block, input.size() - done));
        std::copy_n (input.begin() + static_cast<std::ptrdiff_t> (done), n, in.begin());
        float* inputs[] = { in.data() };
        float* outputs[] = { output.data() + done };
        network->process (inputs, outputs, n);
    }
    return output;
}
} // namespace

std::filesystem::path checkedInCaptures() { return FACTORY_CAPTURES_DIR; }

FittedCapture checkedInCapture (const DeviceSpec& device, int gainPosition)
{
    const auto path = checkedInCaptures() / captureFileName (device, gainPosition);
    std::ifstream file (path, std::ios::binary);
    if (! file)
        throw std::runtime_error ("no checked-in capture " + path.string());
    FittedCapture result;
    result.modelText.assign (std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>());
    const auto metadata = nlohmann::json::parse (result.modelText).at ("metadata");
    if (! metadata.contains ("esr") || ! metadata.at ("esr").is_number())
        throw std::runtime_error ("the capture " + path.string() + " records no error-to-signal ratio");
    result.esr = metadata.at ("esr").get<double>();
    result.epochs = planFor (device, 0).steps;
    return result;
}

std::string captureFileName (const DeviceSpec& device, int gainPosition)
{
    std::string name = device.id;
    if (! device.voice.empty())
    {
        name += '-';
        name += lowerCase (device.voice);
    }
    name += "-gain-";
    name += std::to_string (gainPosition);
    name += ".nam";
    return name;
}

std::vector<float> referenceOutput (const DeviceSpec& device, int gainPosition, const std::vector<float>& input)
{
    return runCircuit (circuitDesign (device), gainPosition, input);
}

std::vector<float> playModel (const std::string& modelText, const std::vector<float>& input) { return runNetwork (modelText, input, false); }

double heldOutEsr (const DeviceSpec& device, int gainPosition, const std::string& modelText)
{
    const auto input = heldOutSignal();
    return errorToSignal (runNetwork (modelText, input, true), referenceOutput (device, gainPosition, input));
}

FittedCapture fitCapture (const DeviceSpec& device, int gainPosition)
{
    const auto seed = seedOf (device, gainPosition);
    const auto input = trainingSignal();
    const auto target = referenceOutput (device, gainPosition, input);
    auto model = modelFor (device, seed);
    const auto plan = planFor (device, seed);
    train (*model, input, target, plan);

    // The loudness is the capture's own output level on the held-out signal, so that the neural
    // stage plays every capture about as loud.
    const auto heldOut = heldOutSignal();
    std::string name = device.name;
    if (! device.voice.empty())
        name += " " + device.voice;
    const std::map<std::string, std::string> texts { { "name", name },
                                                     { "modeled_by", "Vashtrel factory trainer" },
                                                     { "gear_type", "amp" },
                                                     { "tone_type", toneTypeOf (device.circuit) } };
    const auto text = modelFileText (*model, texts, {});
    const double loudness = rmsDb (runNetwork (text, heldOut, true));

    FittedCapture result;
    result.esr = heldOutEsr (device, gainPosition, text);
    result.modelText = modelFileText (*model, texts, { { "loudness", loudness }, { "esr", result.esr } });
    result.epochs = plan.steps;
    return result;
}
} // namespace kestruneamp::factory
