#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestruneamp
{
class AmpProcessor;
struct Product;
} // namespace kestruneamp

namespace kestruneamp::ui
{
// The editor a console edition opens instead of its console when the shared factory data is not
// installed (its art folder has no "dashboard.webp"): a plain 720 × 420 page that says, in the
// product's name, that the data folder is missing, where it belongs and how to put it there. No
// controls, no timer; the processor behind it runs as usual. Message thread.
class FactoryMissingEditor : public juce::AudioProcessorEditor
{
public:
    explicit FactoryMissingEditor (AmpProcessor& processor);

    // The page's text: the product's name and " cannot find its data folder.", a blank line, the
    // explanation, the factory folder's location (one line per place), and the installer hint.
    static juce::String missingMessage (const juce::String& productName);

    void paint (juce::Graphics& g) override;

private:
    const Product* const product;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FactoryMissingEditor)
};
} // namespace kestruneamp::ui
