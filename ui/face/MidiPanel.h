#pragma once

#include "WordKey.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The MIDI command panel of the standalone applications of editions B, C and D, shown in the
// console's sheet from the settings menu's "MIDI...": on the left the machine's MIDI inputs, each
// switched on or off for the application with a click (saved with the audio device state), on the
// right the edition's command sheet ("midi.txt") laid out as headings, paragraphs and command
// tables, with keys that copy it and save it to a text file. A table's number column is as wide as
// its widest number and a gap; its descriptions take two columns side by side when the widest fits
// beside its number there, else one column, where a description too long for the line wraps at its
// words. Message thread.
namespace kestruneamp::face
{
class MidiPanel : public juce::Component, public juce::Timer
{
public:
    // The MIDI inputs the panel lists and switches: the standalone holder's device manager by
    // default; none without a holder.
    class Inputs
    {
    public:
        virtual ~Inputs() = default;
        // False without a standalone holder: the panel then shows the command sheet alone.
        virtual bool available() const = 0;
        virtual juce::Array<juce::MidiDeviceInfo> devices() const = 0;
        virtual bool isEnabled (const juce::String& identifier) const = 0;
        // Switches an input and saves the audio device state.
        virtual void setEnabled (const juce::String& identifier, bool on) = 0;
    };

    // One row of the laid-out sheet.
    struct CommandRow
    {
        static constexpr int gap = 0, heading = 1, paragraph = 2, command = 3;
        int kind = gap;
        juce::String text;   // a heading's line; a command's part before its first tab, trimmed
        juce::String detail; // a command's part after its first tab, trimmed
        juce::TextLayout layout;
        int x = 0, y = 0;
        int height = 0;
        int cell = 0;            // a command: the width of its number's cell (its table's widest number and a gap)
        int detailWidth = 0;     // a command: the width of its description's cell
        juce::StringArray lines; // a command: its description's lines, each one row of 20 high
    };

    MidiPanel (juce::String productName, juce::String commands, std::unique_ptr<Inputs> inputs = nullptr);
    ~MidiPanel() override;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void timerCallback() override;

    // Lists the inputs again and lays the panel out when they changed.
    void poll();
    // Opens the save dialog for the command sheet.
    void saveCommands();
    // The command text as the panel saves it: every line break a single line feed.
    static juce::String withLineFeeds (const juce::String& text);
    // The sheet's rows laid out from the text, and the height they take.
    static std::vector<CommandRow> layOut (const juce::String& text, int& height);

    const juce::String productName;
    const juce::String commands;
    std::vector<CommandRow> rows;
    int sheetHeight = 0;
    std::vector<std::pair<juce::String, juce::String>> inputs; // name and identifier, in the framework's order
    std::vector<bool> inputOn;
    int hoverRow = -1;
    panel::WordKey copyKey { "Copy" }, saveKey { "Save" };

private:
    int rowAt (juce::Point<int> point) const;
    void layOutPanel();

    std::unique_ptr<Inputs> source;
    std::unique_ptr<juce::FileChooser> chooser; // the save dialog while it is open; closed with the panel
    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPanel)
};
} // namespace kestruneamp::face
