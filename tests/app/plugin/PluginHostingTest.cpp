// Each edition's built plug-in, loaded from its bundle by the framework's hosting classes: its
// name, its parameters, one processed block and its state traveling out and back in; as LV2 also
// the values it reports to the host and its bypass; and the classes each VST3 factory offers.
#include "MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <cmath>
#include <dlfcn.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
struct Edition
{
    const char* name;
    int parameters;   // the edition's own and "bypass"
    const char* code; // the plug-in code
};

constexpr Edition editions[] { { "KestruneBass", 117, "Kzex" }, { "QuorvaleBass", 119, "Qvxa" }, { "MarluneBass", 118, "Mtwp" }, { "CindralBass", 118, "Cqlm" } };

const juce::File pluginFolder (KESTRUNE_PLUGIN_DIR);

// Keeps a plug-in's binary loaded after its host lets go of it, as most hosts do: its
// process-wide tables then stay reachable, and a leak checker sees only what is really lost.
void keepLoaded (const juce::File& binary)
{
    ASSERT_NE (dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NODELETE), nullptr) << dlerror();
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

enum class Format
{
    vst3,
    lv2
};

// The values the plug-in reports to the host: the framework's LV2 host announces each report to
// the parameter's listeners. The host's own switch for the plug-in's "enabled" port is no
// parameter of the plug-in and is left out.
struct HeardReports : juce::AudioProcessorParameter::Listener
{
    explicit HeardReports (juce::AudioPluginInstance& hosted) : instance (hosted)
    {
        for (auto* parameter : instance.getParameters())
            if (parameter != instance.getBypassParameter())
            {
                parameter->addListener (this);
                ++parameters;
            }
    }

    ~HeardReports() override
    {
        for (auto* parameter : instance.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override
    {
        heard.insert (index);
        ++count;
    }
    void parameterGestureChanged (int, bool) override {}

    bool all() const { return heard.size() == parameters; }
    void clear()
    {
        heard.clear();
        count = 0;
    }

    juce::AudioPluginInstance& instance;
    std::set<int> heard;
    std::size_t parameters = 0;
    int count = 0;
};

// The output trim, in dB, of the processor state that a VST3 state (the framework host's
// XML with the component's state in base 64) carries; NaN when it carries none.
float vst3Trim (const juce::MemoryBlock& state)
{
    const auto head = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    const auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock blob;
    if (component == nullptr || ! blob.fromBase64Encoding (component->getAllSubText()))
        return NAN;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    if (xml == nullptr)
        return NAN;
    const auto live = juce::ValueTree::fromXml (*xml).getChildWithName ("Live").getChild (0);
    const auto trim = live.getChildWithProperty ("id", "out_trim");
    return trim.isValid() ? static_cast<float> (trim.getProperty ("value")) : NAN;
}

// An LV2 state (the host's preset text) whose processor state has "out_trim" set to the value:
// the processor's blob travels in it as the framework's base-64 text.
juce::MemoryBlock withLv2Trim (const juce::MemoryBlock& state, float trim)
{
    auto text = state.toString();
    const auto marker = juce::String (":StateString> \"");
    const auto start = text.indexOf (marker) + marker.length();
    const auto end = text.indexOf (start, "\"");
    if (start < marker.length() || end < start)
        return {};

    juce::MemoryBlock blob;
    blob.fromBase64Encoding (text.substring (start, end));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    auto live = tree.getChildWithName ("Live").getChild (0);
    live.getChildWithProperty ("id", "out_trim").setProperty ("value", trim, nullptr);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), edited);
    text = text.substring (0, start) + edited.toBase64Encoding() + text.substring (end);
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// The host's switch for the plug-in's "enabled" port and the plug-in's own "bypass" each bypass:
// the plug-in then plays its input delayed by the latency it reports.
void checkLv2Bypass (juce::AudioPluginInstance& instance, int block)
{
    auto* hostSwitch = instance.getBypassParameter();
    ASSERT_NE (hostSwitch, nullptr);
    juce::AudioProcessorParameter* bypass = nullptr;
    for (auto* parameter : instance.getParameters())
        if (parameter != hostSwitch && parameter->getName (100) == "Bypass")
            bypass = parameter;
    ASSERT_NE (bypass, nullptr);

    std::vector<float> tone;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    auto bypassedAfter = [&] (int blocks) {
        bool bypassed = false;
        for (int b = 0; b < blocks; ++b)
        {
            const auto start = tone.size();
            for (int i = 0; i < block; ++i)
                tone.push_back (0.25f * std::sin (0.0144f * static_cast<float> (start + static_cast<std::size_t> (i))));
            for (int c = 0; c < 2; ++c)
                std::copy_n (tone.data() + start, block, buffer.getWritePointer (c));
            instance.processBlock (buffer, midi);
            const auto latency = static_cast<std::size_t> (instance.getLatencySamples());
            bypassed = true;
            for (std::size_t i = 0; i < static_cast<std::size_t> (block); ++i)
                if (start + i >= latency)
                    bypassed = bypassed && std::abs (buffer.getSample (0, static_cast<int> (i)) - tone[start + i - latency]) < 1e-6f;
        }
        return bypassed;
    };

    EXPECT_FALSE (bypassedAfter (20));
    for (auto* control : { hostSwitch, bypass })
    {
        SCOPED_TRACE (control == hostSwitch ? "the host's switch" : "the plug-in's bypass");
        control->setValue (1.0f);
        EXPECT_TRUE (bypassedAfter (10));
        control->setValue (0.0f);
        EXPECT_FALSE (bypassedAfter (10));
    }
}

// The LV2 host adds a switch of its own for the plug-in's "enabled" port; the VST3 wrapper adds a
// parameter per MIDI channel and controller (130 with aftertouch and pitch bend), through which
// VST3 hosts send control changes.
constexpr int vst3MidiControllerParameters = 16 * 130;

void checkInstance (juce::AudioPluginInstance& instance, const Edition& edition, Format format)
{
    EXPECT_EQ (instance.getName(), edition.name);
    EXPECT_EQ (instance.getParameters().size(), edition.parameters + (format == Format::lv2 ? 1 : vst3MidiControllerParameters));

    // A sine through the plug-in comes back as finite samples with sound in them. Without a
    // device the amp block has no capture to play and stays silent, so it is switched off, after
    // the preparation: the framework's LV2 host prepares by building a new plug-in instance and
    // handing it the old one's state, which the plug-in applies on its own message thread. A
    // parameter change the host sends with the first block can land before that restore and be
    // undone by it, so the switch is sent with every block until a block comes back with sound.
    constexpr int block = 512;
    std::optional<HeardReports> reports;
    if (format == Format::lv2)
        reports.emplace (instance);
    instance.setPlayConfigDetails (2, 2, 48000.0, block);
    instance.prepareToPlay (48000.0, block);
    auto* amp = parameterNamed (instance, "Amp");
    ASSERT_NE (amp, nullptr);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    bool finite = true;
    const bool sounded = kestrune::testing::runMessagesUntil ([&] {
        amp->setValue (0.0f);
        for (int i = 0; i < block; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.25f * std::sin (0.0072f * static_cast<float> (i)));
        instance.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                finite = finite && std::isfinite (buffer.getSample (c, i));
        return buffer.getMagnitude (0, block) > 0.0f;
    },
                                                              5000);
    EXPECT_TRUE (finite);
    EXPECT_TRUE (sounded) << "every block with the amp switched off came back silent";

    // An LV2 plug-in reports every value it holds after its instantiation.
    auto runBlock = [&] { instance.processBlock (buffer, midi); };
    if (reports)
    {
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { runBlock(); return reports->all(); }, 5000))
            << reports->heard.size() << " of " << reports->parameters << " values reported";
    }

    // The state carries a changed trim out and back in: a state with the trim at 12 dB is taken,
    // the trim moved, the state handed back, and the trim must return. The plug-in applies states
    // and keeps its own state ready on its message thread, and an LV2 host passes parameter
    // values with the audio, so blocks keep running while the test waits.
    auto* trim = parameterNamed (instance, "Output Trim");
    ASSERT_NE (trim, nullptr);

    juce::MemoryBlock saved;
    if (format == Format::vst3)
    {
        // Waits for the trim itself: the state may change for other reasons first (the plug-in's
        // own start-up settling), and such a state still holds the old trim.
        juce::MemoryBlock before;
        instance.getStateInformation (before);
        const auto trimBefore = vst3Trim (before);
        ASSERT_FALSE (std::isnan (trimBefore));
        trim->setValueNotifyingHost (0.75f);

        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] {
            runBlock();
            instance.getStateInformation (saved);
            return vst3Trim (saved) != trimBefore;
        },
                                                          5000))
            << "the state never carried the changed trim";
    }
    else
    {
        instance.getStateInformation (saved);
        saved = withLv2Trim (saved, 12.0f);
        ASSERT_FALSE (saved.isEmpty());
    }

    trim->setValueNotifyingHost (0.25f);
    runBlock();
    if (reports)
        reports->clear();
    instance.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { runBlock(); return std::abs (trim->getValue() - 0.75f) < 1e-4f; }, 5000))
        << "the restored trim reads " << trim->getValue();
    // It reports every value again after a restore, then nothing while the values rest.
    if (reports)
    {
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&] { runBlock(); return reports->all(); }, 5000))
            << reports->heard.size() << " of " << reports->parameters << " values reported after the restore";
        reports->clear();
        for (int i = 0; i < 50; ++i)
            runBlock();
        EXPECT_EQ (reports->count, 0) << "reports while the values rest";
    }

    if (format == Format::lv2)
        checkLv2Bypass (instance, block);
    instance.releaseResources();
}

void hostEach (juce::AudioPluginFormat& format, Format kind, const std::function<juce::String (const Edition&)>& identifier)
{
    for (const auto& edition : editions)
    {
        SCOPED_TRACE (edition.name);
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, identifier (edition));
        ASSERT_EQ (types.size(), 1);
        EXPECT_EQ (types[0]->name, edition.name);
        if (kind == Format::vst3) // the framework's LV2 host reads no version
        {
            EXPECT_EQ (types[0]->version, KESTRUNE_PROJECT_VERSION);
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        checkInstance (*instance, edition, kind);
    }
}
} // namespace

TEST (PluginHosting, eachEditionLoadsAsVst3WithItsParametersAudioAndState)
{
    for (const auto& e : editions)
        keepLoaded (pluginFolder.getChildFile ("VST3").getChildFile (juce::String (e.name) + ".vst3/Contents/x86_64-linux/" + e.name + ".so"));

    juce::VST3PluginFormat format;
    hostEach (format, Format::vst3, [] (const Edition& e) {
        return pluginFolder.getChildFile ("VST3").getChildFile (juce::String (e.name) + ".vst3").getFullPathName();
    });
}

TEST (PluginHosting, eachEditionLoadsAsLv2WithItsParametersAudioAndState)
{
    for (const auto& e : editions)
        keepLoaded (pluginFolder.getChildFile ("LV2").getChildFile (juce::String (e.name) + ".lv2/" + e.name + ".so"));

    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (pluginFolder.getChildFile ("LV2").getFullPathName()), true, false);
    hostEach (format, Format::lv2, [] (const Edition& e) { return "https://vashtrel.com/plugins/" + juce::String (e.name); });
}

// The VST3 class identifiers hosts keep in their sessions: the wrapper's two words for the class,
// the maker's code "Vshl" and the edition's plug-in code, each most significant byte first.
TEST (PluginHosting, eachVst3FactoryOffersItsEditionsComponentAndControllerUnderTheEditionsCode)
{
    const auto classId = [] (std::uint32_t first, std::uint32_t second, const char* code) {
        const std::uint32_t words[] { first, second, 0x5673686c, static_cast<std::uint32_t> (code[0] << 24 | code[1] << 16 | code[2] << 8 | code[3]) };
        std::vector<unsigned char> bytes;
        for (auto word : words)
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back (static_cast<unsigned char> (word >> shift));
        return bytes;
    };

    for (const auto& edition : editions)
    {
        SCOPED_TRACE (edition.name);
        const auto binary = pluginFolder.getChildFile ("VST3").getChildFile (juce::String (edition.name) + ".vst3/Contents/x86_64-linux/" + edition.name + ".so");
        auto* library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NODELETE);
        ASSERT_NE (library, nullptr) << dlerror();
        auto* entry = reinterpret_cast<Steinberg::IPluginFactory* (*) ()> (dlsym (library, "GetPluginFactory"));
        ASSERT_NE (entry, nullptr);
        auto* factory = entry();
        ASSERT_NE (factory, nullptr);

        ASSERT_EQ (factory->countClasses(), 2);
        std::map<std::string, std::vector<unsigned char>> classes;
        for (Steinberg::int32 i = 0; i < 2; ++i)
        {
            Steinberg::PClassInfo info {};
            ASSERT_EQ (factory->getClassInfo (i, &info), Steinberg::kResultOk);
            EXPECT_STREQ (info.name, edition.name);
            classes[info.category].assign (info.cid, info.cid + sizeof (info.cid));
        }
        EXPECT_EQ (classes["Audio Module Class"], classId (0xABCDEF01, 0x9182FAEB, edition.code));
        EXPECT_EQ (classes["Component Controller Class"], classId (0xABCDEF01, 0x1234ABCD, edition.code));
        factory->release();
        dlclose (library);
    }
}
