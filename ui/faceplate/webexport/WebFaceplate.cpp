#include "WebFaceplate.h"

#include "faceplate/AmpEditor.h"
#include "kit/JsonForms.h"
#include "kit/LiveSpectrum.h"
#include "kit/Slug.h"
#include "processor/AmpProcessor.h"
#include "processor/BlockTable.h"

#include <cmath>

namespace kestruneamp
{
WebFaceplate::WebFaceplate (AmpEditor& editorToExport, const juce::File& folderToWrite)
    : editor (editorToExport),
      processor (dynamic_cast<AmpProcessor&> (*editorToExport.getAudioProcessor())),
      folder (folderToWrite)
{
}

// Actions still pushed are dropped without being run.
WebFaceplate::~WebFaceplate() = default;

// ---- Record forms and pictures ---------------------------------------------------------------

juce::var WebFaceplate::rectJson (juce::Rectangle<float> box) { return face::rectJson (box); }

juce::var WebFaceplate::colourJson (std::uint32_t argb) { return face::colourJson (argb); }

juce::String WebFaceplate::slug (const juce::String& text) { return face::slug (text); }

juce::Rectangle<float> WebFaceplate::stage() const
{
    return { 0.0f, 0.0f, static_cast<float> (editor.minimumWidth() + 4), static_cast<float> (editor.totalHeight()) };
}

juce::Image WebFaceplate::shootFace (WebFaceplate& run, float s)
{
    auto& editor = run.editor;
    const auto logical = static_cast<float> (editor.totalHeight());
    const auto height = juce::jmax (1, editor.getHeight());
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true,
                                                          s * logical / static_cast<float> (height));
    const auto box = run.stage();
    juce::Image image (juce::Image::ARGB, juce::roundToInt (box.getWidth() * s), juce::roundToInt (logical * s), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.drawImageAt (snapshot, 0, 0);
    return image;
}

juce::Image WebFaceplate::shootComponent (juce::Component& component)
{
    const auto snapshot = component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, static_cast<int> (std::ceil (2.0 * component.getWidth()))),
                       juce::jmax (1, static_cast<int> (std::ceil (2.0 * component.getHeight()))), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.drawImageAt (snapshot, 0, 0);
    return image;
}

void WebFaceplate::savePng (WebFaceplate& run, const juce::String& relativePath, const juce::Image& image)
{
    // Every file of a run lies inside the export folder, whatever a name holds.
    const auto target = run.folder.getChildFile (relativePath);
    if (! target.isAChildOf (run.folder))
        return;
    target.deleteFile();
    // An image without pixels has no PNG form: the writer's library aborts on a zero size.
    if (image.getWidth() <= 0 || image.getHeight() <= 0)
        return;
    juce::FileOutputStream stream (target, 16384);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

juce::Rectangle<int> WebFaceplate::visibleBox (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    if (image.getFormat() == juce::Image::RGB)
        return image.getBounds();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const int alphaOffset = image.getFormat() == juce::Image::ARGB ? juce::PixelARGB::indexA : 0;
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelPointer (x, y)[alphaOffset] > 128)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    if (right < 0)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}

juce::String WebFaceplate::writeSprite (WebFaceplate& run, const juce::String& fileName, const juce::Image& image)
{
    const auto path = "sprites/" + fileName;
    savePng (run, path, image);
    run.sprites->setProperty (path, rectJson (visibleBox (image).toFloat()));
    return path;
}

// ---- Fixed state -----------------------------------------------------------------------------

void WebFaceplate::remember (const juce::String& id, float normalised) { savedValues.emplace (id, normalised); }

void WebFaceplate::setValue (const juce::String& id, float normalised)
{
    if (auto* parameter = processor.parameter (id))
    {
        remember (id, parameter->getValue());
        parameter->setValueNotifyingHost (normalised);
    }
}

void WebFaceplate::setPlainValue (const juce::String& id, float plain)
{
    if (auto* parameter = processor.parameter (id))
        setValue (id, parameter->convertTo0to1 (plain));
}

void WebFaceplate::setChoiceText (const juce::String& id, const juce::String& text)
{
    auto* parameter = processor.parameter (id);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    for (float plain = range.start; plain <= range.end + 0.5f; plain += 1.0f)
    {
        const auto normalised = parameter->convertTo0to1 (plain);
        if (parameter->getText (normalised, 64) == text)
        {
            setValue (id, normalised);
            return;
        }
    }
}

void WebFaceplate::freeze()
{
    auto& state = processor.parameters().state;
    const auto channels = state.getChildWithName ("AmpChannels");
    savedChannels = channels.isValid() ? channels.createCopy() : juce::ValueTree();

    for (const auto& row : blockTable)
        if (row.onParameter != nullptr)
            setValue (row.onParameter, juce::String (row.onParameter) == "gate_on" ? 0.0f : 1.0f);
    setValue ("tuner_mute", 0.0f);

    auto& faceplate = editor.faceplateView();
    auto& amp = faceplate.ampPanel();
    const auto pictureId = amp.pictureId();
    const auto prefix = pictureId.toString().dropLastCharacters (4); // the name without "_viz"
    setValue (prefix + "_smooth", 1.0f);
    setChoiceText (prefix + "_eq_mode", "Device Tone");
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID.startsWith ("preamp_eq_") && ranged->paramID != prefix + "_eq_mode")
                setValue (ranged->paramID, ranged->getDefaultValue());
    setValue ("preamp_eq_hpf_on", 0.0f);
    setValue ("preamp_eq_lpf_on", 0.0f);

    setPlainValue ("preamp_gain", 5.0f);
    setChoiceText ("reverb_type", "Plate");
    setPlainValue ("reverb_mix", 30.0f);
    setValue ("delay_sync", 1.0f);
    setChoiceText ("delay_div", "1/4");
    setPlainValue ("delay_bpm", 120.0f);
    setPlainValue ("delay_mix", 0.0f);
    setPlainValue ("delay_repeats", 35.0f);
    setPlainValue ("cab_ir", 29.0f);
    setValue ("cab_hpf_on", 0.0f);
    setValue ("cab_lpf_on", 0.0f);
    setPlainValue ("cab_hpf_hz", 80.0f);
    setPlainValue ("cab_lpf_hz", 7000.0f);
    setValue ("cab_trim_on", 0.0f);
    setPlainValue ("in_trim", 0.0f);
    setPlainValue ("out_trim", 0.0f);

    // View settings; each action keeps by value what it puts back.
    const auto fullHeight = faceplate.fullHeight;
    if (! fullHeight)
    {
        faceplate.fullHeight = true;
        faceplate.resized();
        faceplate.repaint();
    }
    restoreActions.push_back ([&faceplate, fullHeight] {
        if (faceplate.fullHeight != fullHeight)
        {
            faceplate.fullHeight = fullHeight;
            faceplate.resized();
            faceplate.repaint();
        }
    });

    const auto eqRowOnTop = amp.eqRowOnTop;
    amp.eqRowOnTop = false;
    amp.resized();
    restoreActions.push_back ([&amp, eqRowOnTop] {
        amp.eqRowOnTop = eqRowOnTop;
        amp.resized();
    });

    auto& ownEditor = editor;
    const auto demoStrip = editor.isDemoStripShown();
    editor.showDemoStrip (false);
    restoreActions.push_back ([&ownEditor, demoStrip] { ownEditor.showDemoStrip (demoStrip); });

    auto* spectra = showSpectraFlag (processor.getProduct());
    const auto spectraShown = spectra->load();
    spectra->store (false);
    restoreActions.push_back ([spectra, spectraShown] { spectra->store (spectraShown); });

    const auto picture = amp.picture();
    const auto hadPictureProperty = state.hasProperty (pictureId);
    const auto pictureProperty = state.getProperty (pictureId);
    amp.setPicture (0);
    restoreActions.push_back ([&amp, state, pictureId, picture, hadPictureProperty, pictureProperty]() mutable {
        amp.setPicture (picture);
        if (hadPictureProperty)
            state.setProperty (pictureId, pictureProperty, nullptr);
        else
            state.removeProperty (pictureId, nullptr);
    });

    // Put back as it was (not simply on), so the run leaves the readout exactly as it found it.
    const auto loudness = amp.showLoudness;
    amp.showLoudness = false;
    restoreActions.push_back ([&amp, loudness] {
        amp.showLoudness = loudness;
        amp.repaint();
    });

    editor.fitToLayout();
    editor.resized();
}

void WebFaceplate::restore()
{
    for (const auto& [id, value] : savedValues)
        if (auto* parameter = processor.parameter (id))
            parameter->setValueNotifyingHost (value);
    savedValues.clear();

    for (auto action = restoreActions.rbegin(); action != restoreActions.rend(); ++action)
        (*action)();
    restoreActions.clear();

    auto& state = processor.parameters().state;
    const auto channels = state.getChildWithName ("AmpChannels");
    if (channels.isValid())
        state.removeChild (channels, nullptr);
    if (savedChannels.isValid())
        state.appendChild (savedChannels, nullptr);

    editor.fitToLayout();
    editor.resized();
}
} // namespace kestruneamp
