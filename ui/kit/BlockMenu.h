#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace kestruneamp::bass
{
// A popup menu that owns the action of every item it lists: an item's ID is its action's position
// in `actions` counted from 1, over the whole tree (sub-menus register here too), so a choice runs
// a stored callable and never a switch on a number. A Menu lives while one menu is built; `show`
// moves its actions into the popup's callback. Message thread only.
struct Menu
{
    juce::PopupMenu menu;
    std::vector<std::function<void()>> actions;

    // Appends the action and returns its item ID.
    int add (std::function<void()> action);
};

// Turns a parameter value (in the parameter's own units) into an item label.
using Formatter = std::function<juce::String (float)>;

// What a block asks the faceplate for: the menu of the block with the chain label.
class MenuOpener
{
public:
    virtual ~MenuOpener() = default;
    virtual void openMenu (const juce::String& label) = 0;
};

// The items of the parameter id. Parameter IDs are string literals the actions keep by pointer.
void addToggle (Menu& m, juce::PopupMenu& into, juce::AudioProcessorValueTreeState& state, const char* id,
                const juce::String& text);
void addSteps (Menu& m, juce::PopupMenu& into, juce::AudioProcessorValueTreeState& state, const char* id,
               const std::vector<float>& values, const Formatter& format, bool tick, std::function<void()> after);
void addStepsMenu (Menu& m, juce::AudioProcessorValueTreeState& state, const char* id, const juce::String& title,
                   const std::vector<float>& values, const Formatter& format);
void addChoices (Menu& m, juce::AudioProcessorValueTreeState& state, const char* id, const juce::String& title);
// A separator and "RESET" that sets the block's parameters to their defaults, switches, presence
// flags and device selections excepted; nothing for a label without reset prefixes.
void addReset (Menu& m, juce::AudioProcessorValueTreeState& state, const juce::String& label);
// The bass high-pass ("5 STR", "4 STR") and low-pass ("FINGERS", "SLAP") standards: choosing a
// frequency sets it, selects its standard and switches the filter on, three gestures in order.
void addHpf (Menu& m, juce::PopupMenu& into, juce::AudioProcessorValueTreeState& state);
void addLpf (Menu& m, juce::PopupMenu& into, juce::AudioProcessorValueTreeState& state);

// Pops the menu up at the target, inside its top-level window, or inside the component an OpenGL
// context draws when the target lies in one, where it closes when that component changes size; the
// chosen action runs later, and not at all when the target is gone by then.
void show (Menu menu, juce::Component* target);

// The block menus behind `openBlockMenu` when no MenuOpener holds the component: the faceplate's
// block menus install theirs; by default a block menu holds its RESET only.
using BlockMenuBuilder = std::function<Menu (juce::AudioProcessorValueTreeState&, const juce::String& label)>;
void setBlockMenuBuilder (BlockMenuBuilder builder);

// Asks the nearest MenuOpener above the component (itself included) to open the block's menu;
// without one the block menu is built here and shown at the component.
void openBlockMenu (juce::AudioProcessorValueTreeState& state, juce::Component& component, const juce::String& label);

// Item labels: "3.5 kHz", "62.5 Hz", "80 Hz"; "7.5 ms", "375 ms"; "35 %".
juce::String formatHz (float hz);
juce::String formatMs (float ms);
juce::String formatPercent (float value);
} // namespace kestruneamp::bass
