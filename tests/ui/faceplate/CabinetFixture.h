#pragma once

#include "../../engine/cabir/IrFileBytes.h"
#include "MessageLoop.h"
#include "TempHome.h"
#include "cabir/Cabinets.h"
#include "cabir/IrLibrary.h"
#include "faceplate/CabinetBlock.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kestrune::testing
{
// Edition A's record under a name of its own (fresh settings and cells), without its default
// drawn cabinet, on the given chain.
inline const kestruneamp::Product& cabinetProduct (std::int32_t chainKind)
{
    static std::deque<std::string> names;
    static std::deque<kestruneamp::Product> products;
    names.push_back ("TestCabinet" + std::to_string (names.size()));
    auto product = kestruneamp::editions::kestruneBass();
    product.name = names.back().c_str();
    product.defaultCabinet = nullptr;
    product.chainKind = chainKind;
    products.push_back (product);
    return products.back();
}

// A short decaying impulse response as WAV bytes; the length tells responses apart.
inline juce::MemoryBlock shortWav (int length = 64)
{
    std::vector<float> samples (static_cast<std::size_t> (length));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::pow (0.9f, static_cast<float> (i));
    return wavBytes (samples, { 24, false, 1, 48000.0 });
}

// A processor in a home of its own whose cabinet renders are a short stand-in response, and the
// cabinet block on it (built on demand, so a test may fill the user folder first). The tests run
// the timers themselves.
struct CabinetFixture
{
    explicit CabinetFixture (std::int32_t chainKind = 1)
    {
        kestruneamp::AmpProcessor::forgetDrawnCabs();
        // Descriptions render to responses of different lengths, so their content keys differ.
        kestruneamp::AmpProcessor::replaceCabRender ([] (const cabir::State& description, bool) {
            const auto length = 64 + static_cast<int> (std::hash<std::string> {}(cabir::State::writeToml (description)) % 512);
            return kestruneamp::CabRender { std::make_shared<juce::MemoryBlock> (shortWav (length)), nullptr };
        });
        processor = std::make_unique<kestruneamp::AmpProcessor> (cabinetProduct (chainKind));
        processor->stopTimer();
    }

    ~CabinetFixture()
    {
        block.reset();
        processor.reset();
        kestruneamp::AmpProcessor::replaceCabRender (nullptr);
        kestruneamp::AmpProcessor::forgetDrawnCabs();
    }

    kestruneamp::CabinetBlock& open (int width = 400, int height = 220)
    {
        block = std::make_unique<kestruneamp::CabinetBlock> (*processor);
        block->setBounds (0, 0, width, height);
        return *block;
    }

    juce::File userFolder() const
    {
        return kestruneamp::device::IrLibrary::userFolder (processor->getProduct().chainKind == 1 ? "Bass IRs" : "IRs");
    }

    // A response file in the user folder (a relative path may name sub-folders).
    juce::File addUserFile (const juce::String& relative, int length = 64)
    {
        auto file = userFolder().getChildFile (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (shortWav (length).getData(), shortWav (length).getSize());
        return file;
    }

    // Makes the description the processor's adopted drawn cabinet, as a finished render does.
    void adopt (const cabir::State& description)
    {
        settle();
        const auto generation = processor->requestedCabGeneration() + 1;
        processor->requestCabSynth (description, false);
        settle();
        ASSERT_EQ (processor->lastAppliedCabGeneration(), generation);
    }

    // Lets every queued render run and delivers its result.
    void settle()
    {
        for (int i = 0; i < 10000 && processor->cabSynthPool().getNumJobs() > 0; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        drainMessages();
    }

    const std::vector<kestruneamp::device::Cabinets::Cabinet>& featured() const
    {
        return kestruneamp::device::Cabinets::featured (1);
    }
    int featuredCount() const { return static_cast<int> (featured().size()); }

    ScopedTempHome home;
    std::unique_ptr<kestruneamp::AmpProcessor> processor;
    std::unique_ptr<kestruneamp::CabinetBlock> block;
};
} // namespace kestrune::testing
