// The run of the faceplate export: the fixed state, the document's sections, the cabin and poster
// pictures, the restore, "places.json" and "done.txt".
#include "WebFaceplate.h"

#include "faceplate/AmpEditor.h"
#include "faceplate/WebFaceplateHooks.h"
#include "kit/JsonDocument.h"
#include "processor/AmpProcessor.h"
#include "processor/ChannelMemory.h"

#include <optional>

namespace kestruneamp
{
void WebFaceplate::exportAfterOpening (AmpEditor& editor, const juce::String& folder)
{
    WebFaceplateHooks::exportAfterOpening (editor, folder);
}

void WebFaceplate::installRunner()
{
    WebFaceplateHooks::replaceRunner ([] (AmpEditor& editor, const WebFaceplateHooks::Request& request) {
        if (request.liveShot)
        {
            startLiveShot (editor, juce::File (request.folder), juce::File (request.riff));
            return;
        }
        WebFaceplate run (editor, juce::File (request.folder));
        run.writeAll();
    });
}

juce::Image WebFaceplate::cut (const juce::Image& image, juce::Rectangle<float> area)
{
    return image.getClippedImage ((area * 2.0f).toNearestInt()).createCopy();
}

void WebFaceplate::writeAll()
{
    folder.createDirectory();
    folder.getChildFile ("sprites").createDirectory();
    folder.getChildFile ("done.txt").deleteFile();

    freeze();

    auto* root = new juce::DynamicObject();
    const juce::var document (root);
    root->setProperty ("format", "kestruneamp-web-faceplate");
    root->setProperty ("schema", 1);
    root->setProperty ("stage", rectJson (stage()));
    root->setProperty ("scale", 2);
    root->setProperty ("places", places());
    const auto referencePictures = references();

    std::vector<juce::Component*> hidden;
    for (auto* component : liveList)
        if (component->isVisible())
        {
            component->setVisible (false);
            hidden.push_back (component);
        }
    savePng (*this, "cabin.png", shootFace (*this, 2.0f));
    savePng (*this, "cabin@1x.png", shootFace (*this, 1.0f));
    for (auto* component : hidden)
        component->setVisible (true);
    root->setProperty ("cabin", "cabin.png");
    root->setProperty ("cabin1x", "cabin@1x.png");

    auto& amp = editor.faceplateView().ampPanel();
    const auto current = currentDeviceIndex (processor);
    // A copy: switching channels may rebuild the amp block's menu tree and the device list.
    std::optional<device::DeviceLibrary::Item> found;
    if (const auto* item = findMenuItem (amp.menuTree(), current))
        found = *item;
    juce::Array<juce::var> posters;
    juce::Array<int> channelDevices;
    juce::StringArray labels;
    if (found.has_value())
    {
        channelDevices = found->devices;
        labels = found->labels;
        for (int i = 0; i < channelDevices.size(); ++i)
        {
            if (! juce::isPositiveAndBelow (channelDevices[i], processor.capturedBlock().devices().size()))
                continue;
            if (selectDeviceChannel (processor, channelDevices[i]))
                amp.refreshDevice();
            const auto& devices = processor.capturedBlock().devices();
            if (! juce::isPositiveAndBelow (channelDevices[i], devices.size()))
                continue;
            const auto pack = channelKey (devices.getReference (channelDevices[i]));
            const auto name = slug (pack);
            auto* poster = new juce::DynamicObject();
            poster->setProperty ("pack", pack);
            poster->setProperty ("key", i < labels.size() ? labels[i] : juce::String());
            savePng (*this, "poster-" + name + ".png", shootFace (*this, 2.0f));
            savePng (*this, "poster-" + name + "@1x.png", shootFace (*this, 1.0f));
            poster->setProperty ("poster", "poster-" + name + ".png");
            poster->setProperty ("poster1x", "poster-" + name + "@1x.png");
            posters.add (poster);

            auto& selector = amp.deviceSelectorView();
            const auto deviceArea = snapOutward (widened (boundsInParent (selector), 6.0f, 0.0f)) + rootPosition (amp);
            writeSprite (*this, "device-" + name + ".png", cut (shootFace (*this, 2.0f), deviceArea));

            if (auto* lever = amp.lever())
                for (int k = 0; k < std::min (channelDevices.size(), static_cast<int> (lever->slots.size())); ++k)
                {
                    if (! juce::isPositiveAndBelow (channelDevices[k], devices.size()))
                        continue;
                    auto area = snapOutward (widened (lever->slots[static_cast<size_t> (k)], 1.0f, 1.0f));
                    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
                        area = lever->getLocalBounds().toFloat();
                    const auto pixels = (area * 2.0f).getSmallestIntegerContainer();
                    juce::Image key (juce::Image::ARGB, juce::jmax (1, pixels.getWidth()), juce::jmax (1, pixels.getHeight()), true,
                                     juce::SoftwareImageType());
                    {
                        juce::Graphics g (key);
                        g.drawImageAt (shootComponent (*lever), -pixels.getX(), -pixels.getY());
                    }
                    const auto keyName = slug (channelKey (devices.getReference (channelDevices[k])));
                    writeSprite (*this, "key-" + keyName + (k == i ? "-lit.png" : "-unlit.png"), key);
                }
        }
        if (selectDeviceChannel (processor, current))
            amp.refreshDevice();
    }
    root->setProperty ("posters", posters);

    if (found.has_value())
    {
        const auto& devices = processor.capturedBlock().devices();
        auto* device = new juce::DynamicObject();
        device->setProperty ("name", found->title);
        juce::Array<juce::var> channels;
        for (int i = 0; i < channelDevices.size(); ++i)
        {
            if (! juce::isPositiveAndBelow (channelDevices[i], devices.size()))
                continue;
            const auto& pack = devices.getReference (channelDevices[i]);
            auto* channel = new juce::DynamicObject();
            channel->setProperty ("pack", channelKey (pack));
            channel->setProperty ("key", i < labels.size() ? labels[i] : juce::String());
            channel->setProperty ("toneType", toneTypeName (pack.toneType));
            channel->setProperty ("name", pack.displayName());
            channel->setProperty ("device", "sprites/device-" + slug (channelKey (pack)) + ".png");
            channels.add (channel);
        }
        device->setProperty ("channels", channels);
        root->setProperty ("device", device);
    }
    else
    {
        root->setProperty ("device", juce::var());
    }

    root->setProperty ("lineup", lineup());
    auto lookObject = look();
    lookObject.getDynamicObject()->setProperty ("references", referencePictures);
    root->setProperty ("look", lookObject);
    root->setProperty ("posterPatches", posterPatches);
    root->setProperty ("sprites", sprites.get());

    restore();

    face::writeJsonDocument (folder.getChildFile ("places.json"), document);
    folder.getChildFile ("done.txt").replaceWithText ("done", false, false, nullptr);
}
} // namespace kestruneamp
