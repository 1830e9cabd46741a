// Each edition's plug-ins take MIDI in both formats: the host sees a MIDI input, and a program
// change and a control change that the host sends reach the processor's MIDI record.
#include "MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <set>

namespace
{
constexpr const char* editions[] { "KestruneBass", "QuorvaleBass", "MarluneBass", "CindralBass" };

enum class Format
{
    vst3,
    lv2
};

// The plug-in bundles' folder of a format: the build's, or the one the environment names (the
// install check points these at an installed prefix).
juce::File pluginFolder (Format format)
{
    const auto* installed = std::getenv (format == Format::vst3 ? "KESTRUNE_VST3_FOLDER" : "KESTRUNE_LV2_FOLDER");
    if (installed != nullptr && *installed != '\0')
        return juce::File (installed);
    return juce::File (KESTRUNE_PLUGIN_DIR).getChildFile (format == Format::vst3 ? "VST3" : "LV2");
}

juce::File binaryIn (const juce::File& folder, Format format, const juce::String& name)
{
    return format == Format::vst3 ? folder.getChildFile (name + ".vst3/Contents/x86_64-linux/" + name + ".so")
                                  : folder.getChildFile (name + ".lv2/" + name + ".so");
}

// Loads a plug-in binary and keeps it loaded after its host lets go of it, as most hosts do (a
// leak checker then sees only what is really lost); the host's own load finds it loaded.
void* keepLoaded (const juce::File& binary)
{
    auto* handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NODELETE);
    EXPECT_NE (handle, nullptr) << dlerror();
    return handle;
}

// The framework's hosting classes for one format, its plug-ins taken from one folder. The LV2
// host also reads the system's LV2 folders first, where an installed plug-in of the same name
// would stand in for the one under test.
class Host
{
public:
    Host (Format formatToUse, const juce::File& folderToUse) : format (formatToUse), folder (folderToUse)
    {
        if (format == Format::lv2)
            lv2.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true, false);
    }

    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& name)
    {
        if (format == Format::lv2)
            for (const auto* system : { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2" })
                if (juce::File (system).getChildFile (name + ".lv2").exists())
                {
                    ADD_FAILURE() << "an installed " << name << " in " << system << " hides the one under test";
                    return nullptr;
                }

        auto& hosting = format == Format::vst3 ? static_cast<juce::AudioPluginFormat&> (vst3) : lv2;
        juce::OwnedArray<juce::PluginDescription> types;
        hosting.findAllTypesForFile (types, format == Format::vst3 ? folder.getChildFile (name + ".vst3").getFullPathName()
                                                                   : "https://vashtrel.com/plugins/" + name);
        if (types.size() != 1)
        {
            ADD_FAILURE() << name << ": " << types.size() << " plug-ins found in " << folder.getFullPathName();
            return nullptr;
        }

        juce::String error;
        auto instance = hosting.createInstanceFromDescription (*types[0], 48000.0, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static constexpr int block = 256;

private:
    Format format;
    juce::File folder;
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
};

struct FormatCase
{
    Format format;
    const char* name;
};

constexpr FormatCase formats[] { { Format::vst3, "VST3" }, { Format::lv2, "LV2" } };

void prepare (juce::AudioPluginInstance& instance)
{
    instance.setPlayConfigDetails (2, 2, 48000.0, Host::block);
    instance.prepareToPlay (48000.0, Host::block);
}
} // namespace

// What a host reads before it routes MIDI to a plug-in: an event input (VST3) or a control input
// that takes MIDI events (LV2). The VST3 wrapper maps every channel's controllers to parameters of
// its own, which must not take the ids of the edition's parameters.
TEST (PluginMidiInput, eachEditionOffersItsHostAMidiInputInBothFormats)
{
    for (const auto& [format, formatName] : formats)
    {
        SCOPED_TRACE (formatName);
        const auto folder = pluginFolder (format);
        for (const auto* name : editions)
            keepLoaded (binaryIn (folder, format, name));

        Host host (format, folder);
        for (const auto* name : editions)
        {
            SCOPED_TRACE (name);
            auto instance = host.load (name);
            ASSERT_NE (instance, nullptr);
            EXPECT_EQ (instance->getName(), name);
            EXPECT_TRUE (instance->acceptsMidi());
            EXPECT_FALSE (instance->producesMidi());

            std::set<juce::String> ids;
            for (auto* parameter : instance->getParameters())
            {
                if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                {
                    EXPECT_TRUE (ids.insert (withId->getParameterID()).second) << "two parameters share the id " << withId->getParameterID();
                }
            }

            // The binary runs: a block with MIDI in it comes back finite.
            prepare (*instance);
            juce::AudioBuffer<float> buffer (2, Host::block);
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::programChange (1, 1), 0);
            instance->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < Host::block; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
            instance->releaseResources();
        }
    }
}

// Each edition's plug-in, as test copies linked from the shipped plug-ins' objects with a probe that
// reads the MIDI record and the parameters of the processor the plug-in made (see MidiProbe.cmake).
// The host sends a program change and a control change on channels other than the first with one
// block, and opens no editor. Edition A's record shows both after that block, and nothing for a
// controller that was not sent; in the console editions the processor's own timer takes them from
// the record at once and the drive follows controller 23.
TEST (PluginMidiInput, programAndControlChangesFromTheHostReachTheProcessorsMidiRecord)
{
    const juce::File probes (KESTRUNE_MIDI_PROBE_DIR);
    for (const auto& [format, formatName] : formats)
    {
        SCOPED_TRACE (formatName);
        const auto folder = probes.getChildFile (formatName);
        Host host (format, folder);
        for (const auto* name : editions)
        {
            SCOPED_TRACE (name);
            auto* binary = keepLoaded (binaryIn (folder, format, name));
            ASSERT_NE (binary, nullptr);
            auto* program = reinterpret_cast<int (*)()> (dlsym (binary, "kestruneMidiProbeProgram"));
            auto* controller = reinterpret_cast<int (*) (int)> (dlsym (binary, "kestruneMidiProbeController"));
            auto* parameter = reinterpret_cast<float (*) (const char*)> (dlsym (binary, "kestruneMidiProbeParameter"));
            ASSERT_TRUE (program != nullptr && controller != nullptr && parameter != nullptr)
                << "not a probe copy: " << binaryIn (folder, format, name).getFullPathName();

            auto instance = host.load (name);
            ASSERT_NE (instance, nullptr);
            prepare (*instance);
            ASSERT_EQ (program(), -1) << "-2: no processor of this copy was made";
            ASSERT_EQ (controller (23), -1);

            juce::AudioBuffer<float> buffer (2, Host::block);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::programChange (3, 5), 17);
            midi.addEvent (juce::MidiMessage::controllerEvent (16, 23, 99), 40);
            buffer.clear();
            instance->processBlock (buffer, midi);

            if (juce::String (name) == "KestruneBass")
            {
                EXPECT_EQ (program(), 5);
                EXPECT_EQ (controller (23), 99);
            }
            else
            {
                // The drive's range snaps the normalised value to its steps of a hundredth.
                const auto taken = [&] { return program() == -1 && controller (23) == -1 && std::abs (parameter ("preamp_gain") - 99.0f / 127.0f) < 0.01f; };
                EXPECT_TRUE (kestrune::testing::runMessagesUntil (taken, 10000))
                    << program() << " " << controller (23) << " " << parameter ("preamp_gain");
            }
            EXPECT_EQ (controller (22), -1);
            instance->releaseResources();
        }
    }
}
