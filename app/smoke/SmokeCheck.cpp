// The product's first run: prints what the engine finds on this machine (its folders, edition A's
// machine settings and the embedded resources); then, for every edition, the factory folder, the
// default device it loaded and the default cabinet it staged; renders a generated bass phrase
// through each edition's default sound into a WAV file, plays edition A's once when the machine
// has an audio output, and ends with every edition's levels.
//
//     kestrune_smoke_check [folder for the WAV files; default: the program's own folder]
#include "BassPhrase.h"
#include "BinaryData.h"
#include "EditionSound.h"
#include "GuitarCabData.h"
#include "MessageLoop.h"
#include "QuorData.h"
#include "ShaderData.h"
#include "SignalLevels.h"
#include "cabir/CabIrChoice.h"
#include "cabir/Cabinets.h"
#include "editions/Products.h"
#include "platform/Folders.h"
#include "platform/MakerFolders.h"
#include "processor/ChannelMemory.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <iostream>

namespace
{
using kestruneamp::firstrun::EditionSound;
using kestruneamp::firstrun::SignalLevels;

// Below -120 dBFS a default sound counts as silent.
constexpr double silentDb = -120.0;

// A level as text without the process locale, one decimal.
std::string dbText (double db)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), db, std::chars_format::fixed, 1).ptr;
    return std::string (text, end) + " dBFS";
}

// Whether the product's set list names factory devices that are installed.
bool factoryDevicesInstalled (const juce::String& productName)
{
    using kestruneamp::device::DeviceLibrary;
    const auto devices = DeviceLibrary::scan (productName, DeviceLibrary::unspecified, true);
    return std::any_of (devices.begin(), devices.end(), [] (const DeviceLibrary::Pack& device) { return device.factory; });
}

bool writeWav (const juce::File& file, const std::vector<float>& signal)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), EditionSound::rate, 1, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    const float* channels[] { signal.data() };
    return writer->writeFromFloatArrays (channels, 1, static_cast<int> (signal.size()));
}

// Plays a mono signal once on the machine's default output at 48 kHz; false when there is none.
bool playOnce (const std::vector<float>& signal)
{
    struct Player : juce::AudioIODeviceCallback
    {
        const std::vector<float>& signal;
        std::atomic<std::size_t> position { 0 };

        explicit Player (const std::vector<float>& s) : signal (s) {}

        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int outputCount, int n,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            auto at = position.load();
            for (int i = 0; i < n; ++i, ++at)
            {
                const float x = at < signal.size() ? signal[at] : 0.0f;
                for (int channel = 0; channel < outputCount; ++channel)
                    if (outputs[channel] != nullptr)
                        outputs[channel][i] = x;
            }
            position.store (at);
        }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
    };

    juce::AudioDeviceManager devices;
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.sampleRate = EditionSound::rate;
    devices.initialise (0, 2, nullptr, true, {}, &setup);
    if (devices.getCurrentAudioDevice() == nullptr)
        return false;

    Player player (signal);
    devices.addAudioCallback (&player);
    const auto seconds = static_cast<double> (signal.size()) / devices.getCurrentAudioDevice()->getCurrentSampleRate();
    juce::Thread::sleep (static_cast<int> (seconds * 1000.0) + 300);
    devices.removeAudioCallback (&player);
    return true;
}

// The device as the editors' device menus name it: its item's title, with the channel's label when
// the item holds several.
juce::String shownDevice (const kestruneamp::AmpProcessor& processor, const kestruneamp::device::DeviceLibrary::Pack& device)
{
    const auto tree = kestruneamp::device::DeviceLibrary::buildFolders (processor.capturedBlock().devices());
    const int index = kestruneamp::currentDeviceIndex (processor);
    const auto* item = kestruneamp::findMenuItem (tree, index);
    if (item == nullptr)
        return device.displayName();
    const int k = item->devices.indexOf (index);
    return item->devices.size() > 1 && k >= 0 && k < item->labels.size() ? item->title + " " + item->labels[k] : item->title;
}

// The cabinet as the editors name it: a drawn cabinet by its catalog name or drawn label, a file by
// its name.
juce::String shownCabinet (const kestruneamp::AmpProcessor& processor)
{
    const auto choice = processor.currentCabIr();
    if (choice.embedded == nullptr)
        return "none";
    const auto parsed = cabir::State::fromText (choice.from.toRawUTF8());
    return parsed.ok ? kestruneamp::device::Cabinets::shownName (parsed.state, processor.getProduct().chainKind == 1 ? 1 : 2)
                     : choice.name;
}

struct EditionResult
{
    juce::String name;
    SignalLevels levels;
    bool checked = false; // factory devices are installed for it: its sound must not be silent
};

// One edition's first run: what it loaded and staged, and its phrase rendered into the folder.
EditionResult runEdition (const kestruneamp::Product& product, const juce::File& wavFolder, std::vector<float>& rendered)
{
    EditionResult result;
    EditionSound sound (product, kestrune::testing::pumpMessages);
    result.name = sound.processor().getName();
    result.checked = factoryDevicesInstalled (result.name);

    std::cout << result.name << '\n'
              << "  factory folder: " << wendmark::platform::factoryFolder().getFullPathName() << '\n';
    if (! result.checked)
        std::cout << "  no factory devices installed yet: a silent default sound is not checked\n";
    else if (! sound.settle (30000))
    {
        std::cout << "  the default sound did not settle within 30 s\n";
    }

    if (const auto* device = sound.device())
    {
        std::cout << "  default device: " << shownDevice (sound.processor(), *device) << " (id " << device->id;
        const auto& settings = sound.processor().capturedBlock().player().controlValues().settings;
        for (const auto& selector : sound.processor().capturedBlock().selectors())
            if (const auto value = settings.find (selector.name.toStdString()); value != settings.end())
                std::cout << ", " << selector.name << " " << value->second;
        std::cout << "), capture " << (sound.captureLive() ? "live" : "not live") << '\n';
    }
    else
        std::cout << "  default device: none\n";
    std::cout << "  default cabinet: " << shownCabinet (sound.processor()) << (sound.cabinetStaged() ? ", staged" : ", not staged") << '\n';

    rendered = sound.render (kestruneamp::firstrun::bassPhrase (EditionSound::rate));
    result.levels = kestruneamp::firstrun::levelsOf (rendered);
    const auto wav = wavFolder.getChildFile (result.name + ".wav");
    std::cout << "  phrase: " << (writeWav (wav, rendered) ? wav.getFullPathName() : "could not be written to " + wav.getFullPathName())
              << '\n';
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    namespace platform = wendmark::platform;
    namespace prefs = kestruneamp::prefs;

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto& editionA = kestruneamp::ampProduct();

    std::cout << "user application support: " << platform::userApplicationSupport() << '\n'
              << "machine application support: " << platform::machineApplicationSupport ("Vashtrel") << '\n'
              << "documents: " << platform::documents() << '\n'
              << "settings: " << wendmark::appkit::SettingsStore::forProduct (editionA).settingsFile().getFullPathName() << '\n'
              << "tuner reference: " << *prefs::tunerReferenceHz (editionA) << " Hz, floor " << *prefs::tunerFloorDb (editionA)
              << " dB, hum mains " << prefs::humMains (editionA)->load() << '\n'
              << "embedded resources: BinaryData " << BinaryData::namedResourceListSize
              << ", GuitarCabData " << GuitarCabData::namedResourceListSize
              << ", ShaderData " << ShaderData::namedResourceListSize
              << ", QuorData " << QuorData::namedResourceListSize << '\n';

    const auto wavFolder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                    : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    wavFolder.createDirectory();

    const kestruneamp::Product* editions[] { &kestruneamp::ampProduct(), &kestruneamp::quor::product(),
                                             &kestruneamp::fathomel::product(), &kestruneamp::cindral::product() };
    std::vector<EditionResult> results;
    std::vector<float> phraseA;
    for (const auto* product : editions)
    {
        std::vector<float> rendered;
        results.push_back (runEdition (*product, wavFolder, rendered));
        if (product == editions[0])
            phraseA = std::move (rendered);
    }

    std::cout << (playOnce (phraseA) ? "played edition A's phrase on the default audio output\n"
                                     : "no audio output device: edition A's phrase is not played\n");

    int failures = 0;
    std::cout << "levels of the bass phrase through each edition's default sound:\n";
    for (const auto& result : results)
    {
        const auto& levels = result.levels;
        std::cout << "  " << result.name << ": RMS " << dbText (levels.rmsDb) << ", peak " << dbText (levels.peakDb)
                  << (levels.finite ? "" : ", NOT FINITE") << '\n';
        if (! levels.finite || (result.checked && levels.peakDb < silentDb))
        {
            std::cout << "FAILED: factory devices are installed, but the default sound of " << result.name << " is "
                      << (levels.finite ? "silent" : "not finite") << '\n';
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
