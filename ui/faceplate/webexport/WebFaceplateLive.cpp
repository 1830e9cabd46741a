// The live shot: a recorded riff played through the processor in real time for nine seconds, so
// that meters, pictures and the amp block show live signal, then the faceplate photographed.
#include "WebFaceplate.h"

#include "RiffPlayer.h"
#include "faceplate/AmpEditor.h"
#include "faceplate/WebFaceplateHooks.h"
#include "kit/LiveSpectrum.h"
#include "processor/AmpProcessor.h"
#include "processor/ChannelMemory.h"
#include "processor/SampleFile.h"
#include "tables/Palette.h"

#include <cmath>
#include <memory>
#include <utility>

namespace kestruneamp
{
namespace
{
constexpr int shotDelayMs = 9000;
constexpr int stopWaitMs = 2000;

juce::String setting (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); }

// Text files are written whole, with CR LF line ends and no final line break.
void writeText (const juce::File& file, const juce::String& text) { file.replaceWithText (text, false, false, "\r\n"); }

// Ends the application's message loop; only a standalone application's own, so that a plug-in's
// host keeps running.
void stopLoop (const AmpProcessor& processor)
{
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        juce::MessageManager::getInstance()->stopDispatchLoop();
}

// A started shot: the export object and the riff player, tied to the editor. When the editor goes
// (always before its processor), the riff thread is stopped and joined and the run ends quietly:
// nothing of the run is used again. Message thread.
class PendingShot : private juce::ComponentListener
{
public:
    PendingShot (AmpEditor& editor, const juce::File& folder) : run (editor, folder) { editor.addComponentListener (this); }

    ~PendingShot() override { run.stopRiff (-1); }

    WebFaceplate run;

private:
    void componentBeingDeleted (juce::Component& component) override
    {
        component.removeComponentListener (this);
        delete this;
    }
};
} // namespace

void WebFaceplate::liveShotAfterOpening (AmpEditor& editor, const juce::File& folder, const juce::File& riff)
{
    WebFaceplateHooks::liveShotAfterOpening (editor, folder.getFullPathName(), riff.getFullPathName());
}

void WebFaceplate::startLiveShot (AmpEditor& editor, const juce::File& folder, const juce::File& riff)
{
    // Owned by itself from here: freed with the editor.
    auto* pending = new PendingShot (editor, folder);
    pending->run.playAndShoot (riff);
}

float WebFaceplate::liveShotScale (const juce::String& text)
{
    const auto scale = text.isEmpty() ? 2.0 : text.getDoubleValue();
    return ! (scale >= 1.0) ? 1.0f : scale > 8.0 ? 8.0f
                                                 : static_cast<float> (scale);
}

juce::Image WebFaceplate::onWideCanvas (const juce::Image& face)
{
    const bool empty = ! face.isValid() || face.getWidth() <= 0 || face.getHeight() <= 0;
    const int height = (empty ? 0 : face.getHeight()) + 196;
    const int width = juce::roundToInt (height * 16.0 / 9.0);
    juce::Image canvas (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    juce::Graphics g (canvas);
    g.fillAll (theme::ground);
    if (! empty)
        g.drawImageAt (face, (width - face.getWidth()) / 2, (height - face.getHeight()) / 2);
    return canvas;
}

int WebFaceplate::pictureWord (const juce::String& text)
{
    static const char* const words[] { "SHAPE", "ENVELOPE", "TRANSFER", "TONE", "WAVE", "DEVICE", "PHOTO", "EQ" };
    const auto word = text.trim();
    if (word.isEmpty())
        return -1;
    for (int mode = 0; mode < static_cast<int> (std::size (words)); ++mode)
        if (word.equalsIgnoreCase (words[mode]))
            return mode;
    return -1;
}

int WebFaceplate::liveChannel (const AmpProcessor& processor, const device::DeviceLibrary::Tree& tree, const juce::String& pack)
{
    // A menu item's label for its channel k: its name, a space and its key label k.
    const auto label = [] (const device::DeviceLibrary::Item& item, int k) {
        return item.title + " " + (k < item.labels.size() ? item.labels[k] : juce::String());
    };

    int chosen = -1;
    if (pack.isNotEmpty())
    {
        for (const int index : device::DeviceLibrary::menuOrder (tree))
        {
            const auto* item = findMenuItem (tree, index);
            if (item == nullptr)
                continue;
            if (label (*item, item->devices.indexOf (index)).equalsIgnoreCase (pack))
                chosen = index;
            else if (chosen < 0 && item->title.equalsIgnoreCase (pack))
                chosen = rememberedChannel (processor, *item);
        }
        return chosen;
    }

    if (const auto* item = findMenuItem (tree, currentDeviceIndex (processor)))
        for (int k = 0; k < item->devices.size(); ++k)
            if (k < item->labels.size() && item->labels[k].equalsIgnoreCase ("Crunch"))
                chosen = item->devices[k];
    return chosen;
}

void WebFaceplate::playAndShoot (const juce::File& riffFile)
{
    // Only a rate the product's sample readers know prepares the processor sensibly.
    auto riff = readSampleFile (riffFile);
    if (! riff.has_value() || riff->rate < 8000.0 || riff->rate > 768000.0)
    {
        folder.createDirectory();
        writeText (folder.getChildFile ("done.txt"), "no riff: " + riffFile.getFullPathName());
        stopLoop (processor);
        return;
    }
    // The first channel only, played into every input.
    riff->samples.setSize (1, riff->samples.getNumSamples(), true);

    folder.createDirectory();
    folder.getChildFile ("done.txt").deleteFile();

    processor.getStateInformation (stateAsFound);
    freeze();

    if (const auto width = setting ("KESTRUNEAMP_LIVE_SHOT_WIDTH").getIntValue(); width > 0)
        editor.setSize (juce::roundToInt ((width + 4) * editor.scale()), editor.getHeight());

    auto& amp = editor.faceplateView().ampPanel();
    const auto pack = setting ("KESTRUNEAMP_LIVE_SHOT_PACK").trim();
    const auto chosen = liveChannel (processor, amp.menuTree(), pack);
    if (chosen >= 0)
    {
        if (selectDeviceChannel (processor, chosen))
            amp.refreshDevice();
    }
    else if (pack.isNotEmpty())
    {
        writeText (folder.getChildFile ("no-pack.txt"), "no channel named " + pack + "; played what was up");
    }

    amp.showGlyphs = setting ("KESTRUNEAMP_LIVE_SHOT_GLYPHS") == "1";
    if (setting ("KESTRUNEAMP_LIVE_SHOT_OPEN") == "1" && amp.expandTagView().onClick)
        amp.expandTagView().onClick();
    if (const auto mode = pictureWord (setting ("KESTRUNEAMP_LIVE_SHOT_PICTURE")); mode >= 0)
        amp.setPicture (mode);

    setPlainValue ("preamp_gain", 6.0f);
    const float toneValues[] { 0.78f, 0.28f, 0.74f };
    const auto& bands = amp.eqSection().bands;
    for (size_t b = 0; b < std::min (bands.size(), std::size (toneValues)); ++b)
        setValue (bands[b].paramId, toneValues[b]);
    setPlainValue ("delay_mix", 22.0f);

    const auto& product = processor.getProduct();
    if (setting ("KESTRUNEAMP_LIVE_SHOT_COMP") == "1" && (product.chainKind == 1 || product.guitarCompressor))
        setPlainValue ("comp_present", 1.0f);
    if (setting ("KESTRUNEAMP_LIVE_SHOT_DRIVE") == "1" && product.chainKind != 1 && product.guitarDrive)
        setPlainValue ("drive_present", 1.0f);

    amp.showLoudness = true;
    showSpectraFlag (product)->store (true);
    editor.fitToLayout();
    editor.resized();

    // Prepared again under the callback lock, which the riff thread and the device's callback
    // also take, so that no block runs while the processor changes its rate.
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.setRateAndBufferSizeDetails (riff->rate, RiffPlayer::blockSize);
        processor.prepareToPlay (riff->rate, RiffPlayer::blockSize);
    }

    riffPlayer = std::make_unique<RiffPlayer> (processor, std::move (riff->samples), riff->rate);
    riffPlayer->startThread (juce::Thread::Priority::highest);

    WebFaceplateHooks::after (shotDelayMs, [weak = juce::Component::SafePointer<AmpEditor> (&editor), this] {
        // The run ends with its editor: nothing of it is left to use when the editor is gone.
        if (weak != nullptr)
            shootLive();
    });
}

void WebFaceplate::shootLive()
{
    const auto scale = liveShotScale (setting ("KESTRUNEAMP_LIVE_SHOT_SCALE"));
    const auto face = shootFace (*this, scale);
    savePng (*this, "live.png", face);
    savePng (*this, "live-16x9.png", onWideCanvas (face));

    stopRiff (stopWaitMs);
    writeText (folder.getChildFile ("done.txt"), "done");
    // The pose is not put back in a plug-in's editor, which stays open; a standalone application
    // ends here and saves what the processor holds.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone && stateAsFound.getSize() > 0)
        processor.setStateInformation (stateAsFound.getData(), static_cast<int> (stateAsFound.getSize()));
    stopLoop (processor);
}

void WebFaceplate::stopRiff (int timeoutMs)
{
    if (riffPlayer != nullptr)
        riffPlayer->stopThread (timeoutMs);
}
} // namespace kestruneamp
