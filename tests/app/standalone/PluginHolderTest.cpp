#include "BareProcessor.h"
#include "FakeAudioDevice.h"
#include "PluginHolder.h"
#include "face/MidiPanel.h"
#include "kit/StandaloneLink.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using kestruneamp::standalone::PluginHolder;

// Keeps what its last block received: the first input sample of each channel and the MIDI.
class RecordingProcessor final : public kestrune::testing::BareProcessor
{
public:
    RecordingProcessor()
        : BareProcessor (BusesProperties()
                             .withInput ("In", juce::AudioChannelSet::stereo())
                             .withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
    }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (int c = 0; c < 2; ++c)
            firstSample[static_cast<std::size_t> (c)] = buffer.getNumChannels() > c ? buffer.getSample (c, 0) : -1.0f;
        for (const auto event : midi)
            controllers.push_back (event.getMessage().getControllerValue());
    }
    bool acceptsMidi() const override { return true; }
    void getStateInformation (juce::MemoryBlock& block) override { block.append ("kept", 4); }
    void setStateInformation (const void*, int size) override { restoredSize = size; }

    std::array<float, 2> firstSample {};
    std::vector<int> controllers;
    int restoredSize = 0;
};

// A picker that puts a fixed value into every processor channel and notes what it was given.
class FixedPicker final : public kestruneamp::standalone::InputPicker
{
public:
    void aboutToStart (juce::AudioIODevice*) override { ++starts; }
    void pick (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples) override
    {
        ++picks;
        firstInput = numInputs > 0 && inputs[0] != nullptr ? inputs[0][0] : 0.0f;
        for (int c = 0; c < numOutputs; ++c)
            std::fill (outputs[c], outputs[c] + numSamples, 0.5f);
    }
    int starts = 0;
    int picks = 0;
    float firstInput = -1.0f;
};

class PluginHolderTest : public ::testing::Test
{
protected:
    PluginHolderTest()
    {
        settings = std::make_unique<juce::PropertiesFile> (
            juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Holder.settings"), juce::PropertiesFile::Options());
        startHolder();
        holder->setInputMuted (false);
    }

    // Starts, or starts again, the holder over the same settings.
    void startHolder()
    {
        holder = nullptr;
        holder = std::make_unique<PluginHolder> (
            settings.get(), [this] {
                auto made = std::make_unique<RecordingProcessor>();
                recorder = made.get();
                return made;
            },
            std::make_unique<kestrune::testing::FakeAudioDeviceType> (juce::StringArray { "Box 2" }));
    }

    // One block of the device: both inputs at 0.25.
    void playBlock (int numSamples)
    {
        std::vector<float> in (static_cast<std::size_t> (numSamples), 0.25f);
        std::vector<float> left (static_cast<std::size_t> (numSamples));
        std::vector<float> right (static_cast<std::size_t> (numSamples));
        const float* inputs[] = { in.data(), in.data() };
        float* outputs[] = { left.data(), right.data() };
        holder->audioCallback().audioDeviceIOCallbackWithContext (inputs, 2, outputs, 2, numSamples, {});
    }

    std::unique_ptr<juce::PropertiesFile> settings;
    RecordingProcessor* recorder = nullptr;
    std::unique_ptr<PluginHolder> holder;
};

TEST_F (PluginHolderTest, midiFromTheInputsReachesTheProcessBlock)
{
    ASSERT_NE (holder->deviceManager().getCurrentAudioDevice(), nullptr);
    auto message = juce::MidiMessage::controllerEvent (1, 7, 93);
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    holder->midiInput().handleIncomingMidiMessage (nullptr, message);
    playBlock (256);
    ASSERT_EQ (recorder->controllers.size(), 1u);
    EXPECT_EQ (recorder->controllers[0], 93);
}

TEST_F (PluginHolderTest, thePickerFeedsTheProcessorUnlessTheBlockOutgrowsThePickBuffer)
{
    FixedPicker picker;
    {
        const juce::ScopedLock lock (holder->deviceManager().getAudioCallbackLock());
        holder->setInputPicker (&picker);
    }
    playBlock (256);
    EXPECT_EQ (picker.picks, 1);
    EXPECT_FLOAT_EQ (picker.firstInput, 0.25f);
    EXPECT_FLOAT_EQ (recorder->firstSample[0], 0.5f);
    EXPECT_FLOAT_EQ (recorder->firstSample[1], 0.5f);

    playBlock (512); // the device's block is 256: the raw inputs go to the processor
    EXPECT_EQ (picker.picks, 1);
    EXPECT_FLOAT_EQ (recorder->firstSample[0], 0.25f);

    holder->deviceManager().closeAudioDevice();
    holder->deviceManager().restartLastAudioDevice();
    EXPECT_EQ (picker.starts, 1) << "a device start prepares the picker";
    holder->setInputPicker (nullptr);
}

TEST_F (PluginHolderTest, aMutedInputIsSilenceForThePickerAndTheProcessor)
{
    holder->setInputMuted (true);
    playBlock (256);
    EXPECT_EQ (recorder->firstSample[0], 0.0f);

    FixedPicker picker;
    holder->setInputPicker (&picker);
    playBlock (256);
    EXPECT_EQ (picker.firstInput, 0.0f);
    playBlock (1024);
    EXPECT_EQ (picker.picks, 1);
    EXPECT_EQ (recorder->firstSample[0], 0.0f) << "a longer block than the silence still gets none of the input";
    holder->setInputPicker (nullptr);

    EXPECT_TRUE (settings->getBoolValue ("shouldMuteInput", false));
}

TEST_F (PluginHolderTest, theProcessorStateTravelsAsBase64)
{
    holder->savePluginState();
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (settings->getValue ("filterState")));
    EXPECT_EQ (state.toString(), "kept");

    holder->resetToDefaultState();
    EXPECT_FALSE (settings->containsKey ("filterState"));
    holder->savePluginState();
    startHolder();
    EXPECT_EQ (recorder->restoredSize, 4);
}

TEST_F (PluginHolderTest, aStartWithoutAnyDeviceNamesWhatItFoundAndOneWithADeviceSaysNothing)
{
    EXPECT_TRUE (holder->audioDeviceProblem().isEmpty());
    PluginHolder silent (
        settings.get(), [] { return std::make_unique<RecordingProcessor>(); },
        std::make_unique<kestrune::testing::FakeAudioDeviceType> (juce::StringArray {}));
    EXPECT_EQ (silent.deviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (silent.audioDeviceProblem(), "BareProcessor: no audio device found (Fake); playing nothing until one is chosen under Options");
}

TEST_F (PluginHolderTest, aStoredDeviceThatCannotBeOpenedGivesWayToTheDefaultOneSaysSoAndStaysStored)
{
    struct Case
    {
        const char* storedDevice;
        juce::StringArray devices;
        juce::String playing; // empty: none
        juce::String line;
    };
    const Case cases[] = {
        { "Box 2", { "Box 2" }, "Box 2", "" },
        { "Box 9",
          { "Box 2" },
          "Box 2",
          "BareProcessor: could not open the audio device \"Box 9\" (Fake): No such device: Box 9; playing through \"Box 2\" (Fake) "
          "instead" },
        { "Box 9", {}, "", "BareProcessor: could not open the audio device \"Box 9\" (Fake): no Fake device found; playing nothing until one is chosen under Options" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.storedDevice + (" among " + c.devices.joinIntoString (", ")));
        holder = nullptr;
        juce::XmlElement stored ("DEVICESETUP");
        stored.setAttribute ("deviceType", "Fake");
        stored.setAttribute ("audioOutputDeviceName", c.storedDevice);
        stored.setAttribute ("audioInputDeviceName", c.storedDevice);
        settings->setValue ("audioSetup", &stored);

        PluginHolder started (
            settings.get(), [] { return std::make_unique<RecordingProcessor>(); },
            std::make_unique<kestrune::testing::FakeAudioDeviceType> (c.devices));
        auto* device = started.deviceManager().getCurrentAudioDevice();
        EXPECT_EQ (device != nullptr ? device->getName() : juce::String(), c.playing);
        EXPECT_EQ (started.audioDeviceProblem(), c.line);

        started.saveAudioDeviceState(); // as the audio settings' closing does
        const auto kept = settings->getXmlValue ("audioSetup");
        ASSERT_NE (kept, nullptr);
        EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), c.storedDevice);
    }
}

// The platform's two device types, ALSA then JACK, with the JACK server away at one start and back at
// the next: a stored JACK setup plays through ALSA's default device meanwhile, says why, and stays
// stored, so the next start with the server plays JACK again.
TEST_F (PluginHolderTest, aStoredJackSetupWithoutItsServerPlaysThroughAlsaAndStaysStoredForTheNextStart)
{
    holder = nullptr;
    juce::XmlElement stored ("DEVICESETUP");
    stored.setAttribute ("deviceType", "JACK");
    stored.setAttribute ("audioOutputDeviceName", "system");
    stored.setAttribute ("audioInputDeviceName", "system");
    settings->setValue ("audioSetup", &stored);

    const auto start = [this] (juce::StringArray jackDevices) {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        types.push_back (std::make_unique<kestrune::testing::FakeAudioDeviceType> (juce::StringArray { "hw:0 2" }, "ALSA"));
        types.push_back (std::make_unique<kestrune::testing::FakeAudioDeviceType> (std::move (jackDevices), "JACK"));
        return std::make_unique<PluginHolder> (
            settings.get(), [] { return std::make_unique<RecordingProcessor>(); }, std::move (types));
    };
    const auto playing = [] (PluginHolder& started) {
        auto* device = started.deviceManager().getCurrentAudioDevice();
        return device != nullptr ? device->getTypeName() + " " + device->getName() : juce::String ("nothing");
    };

    auto serverAway = start ({});
    EXPECT_EQ (playing (*serverAway), "ALSA hw:0 2");
    EXPECT_EQ (serverAway->audioDeviceProblem(), "BareProcessor: could not open the audio device \"system\" (JACK): no JACK server "
                                                 "found; playing through \"hw:0 2\" (ALSA) instead");
    serverAway->saveAudioDeviceState(); // while ALSA plays, as the audio settings' closing does
    serverAway = nullptr;
    const auto kept = settings->getXmlValue ("audioSetup");
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), "system");

    auto serverBack = start ({ "system" });
    EXPECT_EQ (playing (*serverBack), "JACK system");
    EXPECT_TRUE (serverBack->audioDeviceProblem().isEmpty()) << serverBack->audioDeviceProblem();
}

// The identifiers of the MIDI inputs the stored audio device state switches on.
juce::StringArray storedMidiInputs (juce::PropertiesFile& settings)
{
    juce::StringArray identifiers;
    if (const auto state = settings.getXmlValue ("audioSetup"))
        for (auto* input : state->getChildWithTagNameIterator ("MIDIINPUT"))
            identifiers.add (input->getStringAttribute ("identifier"));
    return identifiers;
}

TEST_F (PluginHolderTest, theMidiPanelsInputChoiceSurvivesTheHoldersSaveAndRestoreWhileTheInputIsAway)
{
    // What the panel's click left stored while the keyboard was plugged in.
    auto& devices = holder->deviceManager();
    auto setup = devices.getAudioDeviceSetup();
    const double firstRate = setup.sampleRate;
    setup.sampleRate = firstRate == 48000.0 ? 44100.0 : 48000.0;
    ASSERT_TRUE (devices.setAudioDeviceSetup (setup, true).isEmpty());
    auto state = devices.createStateXml();
    ASSERT_NE (state, nullptr);
    auto* keys = state->createNewChildElement ("MIDIINPUT");
    keys->setAttribute ("name", "Keys");
    keys->setAttribute ("identifier", "keys-1");
    settings->setValue ("audioSetup", state.get());

    // The editions' way into the holder, as a standalone console reaches it.
    struct LinkedHolder
    {
        LinkedHolder()
        {
            using kestruneamp::standalone::Holder;
            kestruneamp::standaloneLink::Hooks hooks;
            hooks.holderExists = [] { return Holder::current() != nullptr; };
            hooks.deviceManager = []() -> juce::AudioDeviceManager* {
                return Holder::current() != nullptr ? &Holder::current()->deviceManager() : nullptr;
            };
            hooks.saveAudioDeviceState = [] {
                if (auto* current = Holder::current())
                    current->saveAudioDeviceState();
            };
            kestruneamp::standaloneLink::install (std::move (hooks));
        }
        ~LinkedHolder() { kestruneamp::standaloneLink::install (previous); }
        const kestruneamp::standaloneLink::Hooks previous = kestruneamp::standaloneLink::hooks();
    } linked;

    startHolder(); // the keyboard is away (no MIDI input exists here)
    ASSERT_NE (holder->deviceManager().getCurrentAudioDevice(), nullptr);
    kestruneamp::face::MidiPanel panel ("Holder", "MIDI\n");
    panel.poll();
    EXPECT_TRUE (panel.inputs.empty());
    EXPECT_EQ (panel.getWidth(), 720); // the inputs half beside the sheet: a holder exists

    // The saves the panel's clicks and the device settings make while it is away, and two more
    // starts: the choice stays stored for when the keyboard comes back.
    kestruneamp::standaloneLink::saveAudioDeviceState();
    EXPECT_EQ (storedMidiInputs (*settings), juce::StringArray ({ "keys-1" }));
    setup = holder->deviceManager().getAudioDeviceSetup();
    setup.sampleRate = firstRate;
    EXPECT_TRUE (holder->deviceManager().setAudioDeviceSetup (setup, true).isEmpty());
    holder->saveAudioDeviceState();
    startHolder();
    holder->setInputMuted (true);
    startHolder();
    EXPECT_EQ (storedMidiInputs (*settings), juce::StringArray ({ "keys-1" }));
    EXPECT_EQ (holder->deviceManager().getAudioDeviceSetup().sampleRate, firstRate);
}

TEST (PluginHolderLine, namesTheDeviceItsTypeAndTheError)
{
    EXPECT_EQ (PluginHolder::noDeviceLine ("KestruneBass", "hw:1", "ALSA", "Device or resource busy"),
               "KestruneBass: could not open the audio device \"hw:1\" (ALSA): Device or resource busy; playing nothing until "
               "one is chosen under Options");
    EXPECT_EQ (PluginHolder::noDeviceLine ("KestruneBass", "hw:1", {}, {}),
               "KestruneBass: could not open the audio device \"hw:1\"; playing nothing until one is chosen under Options");
}
} // namespace
