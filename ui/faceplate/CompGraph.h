#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;
class CompHistory;

// The COMP block's history graph: about 2.5 s of the compressor's input, mix and processed
// levels, its gain reduction in a strip above the plot, the threshold as a draggable line and a
// readout of the current gain reduction. It copies the render chain's history on its 30 Hz timer
// and tells the chain it is watched while it is showing. Message thread only.
class CompGraph : public juce::Component, private juce::Timer
{
public:
    struct HistoryEntry
    {
        float inputLevel = 0.0f, mixLevel = 0.0f, grDb = 0.0f, processedLevel = 0.0f;
        bool continuous = false;
    };

    explicit CompGraph (AmpProcessor& processor);
    ~CompGraph() override;

    static const juce::Colour& ground;    // the panel
    static const juce::Colour& traceGrey; // the processed level's trace

    std::function<void (juce::Point<int>)> onMenu;

    // Copies the ring, dropping what the writer may have overwritten meanwhile.
    void pullHistory();
    // Of n entries copied from the write count `before`, the oldest ones the writer may have
    // touched by the time the count read `after`.
    static int overwrittenEntries (int n, std::uint32_t before, std::uint32_t after) noexcept;

    const std::vector<HistoryEntry>& historyEntries() const noexcept { return entries; }
    int validEntries() const noexcept { return entryCount; }

    // The plot's geometry: the number of columns and the entries each stands for; a level's and a
    // dB value's height.
    int columnCount() const noexcept;
    int entriesPerColumn() const noexcept;
    static float levelDb (float level) noexcept;
    float yOfDb (float db) const noexcept;
    // The readout: "-30 dB", or "0 dB" for less than 0.05 dB of reduction.
    static juce::String readoutText (float grDb);

    void timerCallback() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void follow();
    float plotHeight() const noexcept;

    AmpProcessor& processor;
    CompHistory& history; // written by the audio thread; read through its atomics
    juce::RangedAudioParameter *comp, *character, *threshold, *on;
    std::unique_ptr<juce::ParameterAttachment> compAttachment, onAttachment, thresholdAttachment, characterAttachment;
    std::vector<HistoryEntry> entries;
    int entryCount = 0;
    std::uint32_t counterAtPull = 0, lastCounter = 0;
    bool gestureOpen = false, pressed = false;
    float grabOffset = 0.0f;
};

// The thin column beside the graph: the deepest gain reduction of the newest entries as a bar
// growing down from the top; 24 dB fills it. Message thread only.
class CompGrColumn : public juce::Component, private juce::Timer
{
public:
    explicit CompGrColumn (CompGraph& graph);
    ~CompGrColumn() override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    float shownReduction() const noexcept { return shownGr; }

private:
    CompGraph* graph;
    float shownGr = 0.0f;
};
} // namespace kestruneamp
