#include "WebpWriters.h"

#include "WebpEncoderInput.h"

#include <webp/encode.h>

#include <algorithm>

namespace kestruneamp::face
{
int webpMethod = 6;

namespace
{
// libwebp refuses larger sides itself; refusing them first keeps the pixel buffer from being made.
constexpr int sideLimit = 16384;

// The encoder's picture and memory writer, freed on every way out.
struct EncoderPicture
{
    WebPPicture picture {};
    bool initialised = WebPPictureInit (&picture) != 0;
    ~EncoderPicture() { WebPPictureFree (&picture); }
};

struct EncodedBytes
{
    WebPMemoryWriter writer {};
    EncodedBytes() { WebPMemoryWriterInit (&writer); }
    ~EncodedBytes() { WebPMemoryWriterClear (&writer); }
};

bool configure (WebPConfig& config, float quality)
{
    // libwebp's default preset at its default quality, then the writers' own settings; every
    // other setting stays the library's (lossy, 4 segments, one pass, no exact transparent colours).
    if (WebPConfigInit (&config) == 0 || WebPValidateConfig (&config) == 0)
        return false;
    config.quality = std::clamp (quality, 0.0f, 100.0f);
    config.method = std::clamp (webpMethod, 0, 6);
    config.alpha_quality = 100;
    return WebPValidateConfig (&config) != 0;
}

bool encode (const WebpEncoderInput& input, const WebPConfig& config, EncodedBytes& out)
{
    EncoderPicture target;
    if (! target.initialised)
        return false;
    // YUV mode: the lossy encoder's own colour space, imported straight from the buffer.
    target.picture.use_argb = 0;
    target.picture.width = input.width;
    target.picture.height = input.height;
    const int imported = input.withAlpha
                             ? WebPPictureImportBGRA (&target.picture, input.bytes.data(), input.stride())
                             : WebPPictureImportBGR (&target.picture, input.bytes.data(), input.stride());
    if (imported == 0)
        return false;

    target.picture.writer = WebPMemoryWrite;
    target.picture.custom_ptr = &out.writer;
    return WebPEncode (&config, &target.picture) != 0 && out.writer.size > 0;
}

juce::Image rescaleAtHighQuality (const juce::Image& picture, int width, int height)
{
    return picture.rescaled (width, height, juce::Graphics::highResamplingQuality);
}
} // namespace

bool saveWebp (const juce::File& target, const juce::Image& picture, float quality)
{
    if (! picture.isValid() || picture.getWidth() >= sideLimit || picture.getHeight() >= sideLimit)
        return false;

    WebPConfig config;
    if (! configure (config, quality))
        return false;

    EncodedBytes bytes;
    if (! encode (makeWebpEncoderInput (picture), config, bytes))
        return false;

    target.getParentDirectory().createDirectory();
    return target.replaceWithData (bytes.writer.mem, bytes.writer.size);
}

juce::Image scaleToSizeThroughSteps (const juce::Image& picture, int width, int height, const RescaleStep& rescaleStep)
{
    if (! picture.isValid())
        return {};

    const int targetWidth = std::max (1, width);
    const int targetHeight = std::max (1, height);
    auto scaled = picture;
    while (scaled.getWidth() > 2 * targetWidth || scaled.getHeight() > 2 * targetHeight)
        scaled = rescaleStep (scaled, std::max (scaled.getWidth() / 2, targetWidth), std::max (scaled.getHeight() / 2, targetHeight));
    if (scaled.getWidth() != targetWidth || scaled.getHeight() != targetHeight)
        scaled = rescaleStep (scaled, targetWidth, targetHeight);
    return scaled;
}

juce::Image scaleToSize (const juce::Image& picture, int width, int height)
{
    return scaleToSizeThroughSteps (picture, width, height, rescaleAtHighQuality);
}

juce::var saveStillSizes (const juce::File& folder, const juce::String& baseName, const juce::Image& picture,
                          const juce::String& noteKey, float quarterQuality)
{
    if (! picture.isValid())
        return {};

    const int width = picture.getWidth();
    const int height = picture.getHeight();
    // Both smaller sizes come from the full picture, so the quarter size is not a copy of a copy.
    saveWebp (folder.getChildFile (baseName + ".webp"), picture, 70.0f);
    saveWebp (folder.getChildFile (baseName + "@1x.webp"), scaleToSize (picture, width / 2, height / 2), 70.0f);
    saveWebp (folder.getChildFile (baseName + "@half.webp"), scaleToSize (picture, width / 4, height / 4), quarterQuality);
    return stillFilesJson (baseName, noteKey);
}

juce::var stillFilesJson (const juce::String& baseName, const juce::String& noteKey)
{
    auto* note = new juce::DynamicObject();
    note->setProperty (noteKey, baseName + ".webp");
    note->setProperty (noteKey + "1x", baseName + "@1x.webp");
    note->setProperty (noteKey + "Half", baseName + "@half.webp");
    return note;
}

juce::var saveSprite (const juce::File& folder, const juce::String& name, const juce::Image& picture)
{
    const juce::String path = "sprites/" + name + ".webp";
    if (saveWebp (folder.getChildFile (path), picture, 70.0f))
        return path;
    return {};
}
} // namespace kestruneamp::face
