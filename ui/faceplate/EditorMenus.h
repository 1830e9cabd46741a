#pragma once

#include "kit/HumSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace kestruneamp
{
class AmpProcessor;
struct HumAnalysis;
struct Product;

// The menus of edition A's editor's screen areas (the tuner strip, the IN column, the LIMIT block
// and the layout strip's checklist), each a builder and a result handler kept apart so either can
// be checked alone. The editor shows them and holds what the handlers need. Message thread only.
namespace editormenus
{
// The tuner menu: "MUTE" (1) and the "Display  <mode>" submenu with "Needle" (100) and "Strobe"
// (101). The handler also takes the modes 2 and 3 (102, 103) and the edition's tunings (200 + i).
juce::PopupMenu tunerMenu (const Product& product, bool muted);
void applyTunerChoice (AmpProcessor& processor, int itemId);
// The display mode names by value: "Needle", "Strobe", "Poly", "Auto".
juce::String displayName (int mode);

// The limiter menu: "ON" (20), the ceiling header, SAFETY (2), NORMAL (3), TIGHT (4) and, in the
// bass chain, "RESET" (30).
juce::PopupMenu limiterMenu (AmpProcessor& processor);
// Writes the choice while the processor lives, after its editor closed too.
void applyLimiterChoice (const juce::WeakReference<AmpProcessor>& processor, int itemId);

// A hum row of the input menu's handler (IDs 1 to 5), prepared by the builder but not listed.
struct HumRow
{
    juce::String text;
    bool ticked = false;
    bool toggles = false;
    int value = 0; // the mains choice it stores
    bool startsLearning = false;
};
std::vector<HumRow> humRows (const Product& product, const HumAnalysis& hum, bool humLearning);

// The input menu of the plug-in: nothing with fewer than two inputs.
std::optional<juce::PopupMenu> inputMenu (AmpProcessor& processor);
// The input choices 1000 + i; true when the choice changed (the state marked and the host told).
bool applyInputChoice (AmpProcessor& processor, int itemId);
// The hum knob values 100 × (k + 1) + i; true when the ID named one.
bool applyKnobChoice (const std::vector<prefs::humtune::Knob>& knobs, int itemId);

// The standalone application's input picker as the input menu sees it. The standalone library
// installs one while its picker exists; the plug-in never does, and then the input menu is the
// plug-in's. Message thread only.
class StandaloneInputPicker
{
public:
    virtual ~StandaloneInputPicker() = default;
    // The inputs of the picker's current device.
    virtual int inputCount() const = 0;
    // "IN 1", "IN 1 + IN 2" (together) or "IN 1, IN 2" (split).
    virtual juce::String currentText() const = 0;
    virtual bool isStereo() const = 0;
    // The list of device inputs shown as one custom item; its clicks act through the picker.
    virtual std::unique_ptr<juce::PopupMenu::CustomComponent> makeInputList() = 0;
};
// The picker the input menu asks; null for none. Process-wide, message thread only.
void setStandaloneInputPicker (StandaloneInputPicker* picker);
StandaloneInputPicker* standaloneInputPicker();
// The picker's menu: "IN  <current>", its input list and the disabled hint (0x7F000001); nothing
// without a picker or with a device without inputs.
std::optional<juce::PopupMenu> pickerMenu (StandaloneInputPicker* picker);

// The checklist: one entry per optional block of the chain whose presence parameter exists,
// ticked while present; entry j is item j + 1.
struct ChecklistEntry
{
    int row;
    bool ticked;
};
std::vector<ChecklistEntry> checklistEntries (AmpProcessor& processor);
juce::PopupMenu checklistMenu (const std::vector<ChecklistEntry>& entries);
// Writes the opposite of the recorded tick as one undo step; nothing for 0 or an unknown item.
void applyChecklistChoice (AmpProcessor& processor, const std::vector<ChecklistEntry>& entries, int itemId);

// Whether the edition's chain has the block of a table row at all.
bool chainHasRow (const Product& product, int row);
} // namespace editormenus
} // namespace kestruneamp
