#include "EditorMenus.h"

#include "analysis/Tunings.h"
#include "kit/NumberText.h"
#include "processor/AmpProcessor.h"
#include "processor/BlockTable.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"
#include "tables/SettingsKeys.h"
#include "tables/SharedTables.h"

#include <array>
#include <cmath>

namespace kestruneamp::editormenus
{
namespace
{
constexpr std::array<const char*, 4> displayModes { "Needle", "Strobe", "Poly", "Auto" };

void writeAsGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

void writeValueAsGesture (juce::RangedAudioParameter& parameter, float value)
{
    writeAsGesture (parameter, parameter.convertTo0to1 (value));
}

struct Preset
{
    int id;
    const char* text;
    float ceiling;
};
constexpr std::array<Preset, 3> limiterPresets { { { 2, "SAFETY  -0.3", -0.3f }, { 3, "NORMAL  -1.0", -1.0f }, { 4, "TIGHT   -3.0", -3.0f } } };

StandaloneInputPicker* installedPicker = nullptr; // message thread
} // namespace

bool chainHasRow (const Product& product, int row)
{
    if (product.chainKind == 1)
        return row != BlockRow::drive;
    switch (row)
    {
        case BlockRow::octave:
        case BlockRow::envelope:
        case BlockRow::chorus:
            return false;
        case BlockRow::comp:
            return product.guitarCompressor;
        case BlockRow::drive:
            return product.guitarDrive;
        default:
            return true;
    }
}

//==============================================================================
// Tuner

juce::String displayName (int mode)
{
    return mode >= 0 && mode < static_cast<int> (displayModes.size()) ? displayModes[static_cast<size_t> (mode)] : "";
}

juce::PopupMenu tunerMenu (const Product& product, bool muted)
{
    const int mode = *prefs::tunerDisplay (product);
    juce::PopupMenu menu;
    menu.addItem (1, "MUTE", true, muted);
    juce::PopupMenu display;
    display.addItem (100, "Needle", true, mode == 0);
    display.addItem (101, "Strobe", true, mode == 1);
    menu.addSubMenu ("Display  " + displayName (mode), display);
    return menu;
}

void applyTunerChoice (AmpProcessor& processor, int itemId)
{
    const auto& product = processor.getProduct();
    if (itemId >= 100 && itemId <= 103)
    {
        const int mode = itemId - 100;
        *prefs::tunerDisplay (product) = mode;
        wendmark::appkit::SettingsStore::forProduct (product).set (prefs::keys::tunerDisplay, mode);
        return;
    }
    if (itemId == 1)
    {
        auto* mute = processor.parameter ("tuner_mute");
        if (mute == nullptr)
            return;
        auto& workspace = processor.workspace();
        const bool bracket = ! workspace.isBusy();
        if (bracket)
            workspace.beginEdit ({});
        writeAsGesture (*mute, mute->getValue() > 0.5f ? 0.0f : 1.0f);
        if (bracket)
            workspace.endEdit();
        return;
    }
    const auto rows = tuningRowsForChainKind (product.chainKind);
    if (itemId >= 200 && itemId < 200 + rows.count)
        prefs::setTuning (product, tunings[static_cast<size_t> (rows.first + itemId - 200)].id);
}

//==============================================================================
// Limiter

juce::PopupMenu limiterMenu (AmpProcessor& processor)
{
    const auto* onParameter = processor.parameter ("limiter_on");
    const auto* ceilingParameter = processor.parameter ("limiter_ceiling");
    const bool on = onParameter != nullptr && onParameter->getValue() > 0.5f;
    const float ceiling = ceilingParameter != nullptr ? ceilingParameter->convertFrom0to1 (ceilingParameter->getValue()) : 0.0f;

    juce::PopupMenu menu;
    menu.addItem (20, "ON", true, on);
    menu.addSeparator();
    menu.addSectionHeader (on ? "LIMITER  " + fixedText (ceiling, 1) + " DB" : juce::String ("LIMITER  OFF"));
    for (const auto& preset : limiterPresets)
        menu.addItem (preset.id, preset.text, true, on && std::abs (ceiling - preset.ceiling) < 0.05f);
    if (processor.getProduct().chainKind == 1)
    {
        menu.addSeparator();
        menu.addItem (30, "RESET");
    }
    return menu;
}

void applyLimiterChoice (const juce::WeakReference<AmpProcessor>& processor, int itemId)
{
    if (itemId == 0 || processor == nullptr)
        return;
    auto* on = processor->parameter ("limiter_on");
    auto* ceiling = processor->parameter ("limiter_ceiling");
    if (itemId == 20)
    {
        if (on != nullptr)
            writeAsGesture (*on, on->getValue() > 0.5f ? 0.0f : 1.0f);
        return;
    }
    if (itemId == 30)
    {
        if (ceiling != nullptr)
            writeAsGesture (*ceiling, ceiling->getDefaultValue());
        return;
    }
    if (on != nullptr)
        writeAsGesture (*on, 1.0f);
    if (ceiling != nullptr)
        writeValueAsGesture (*ceiling, itemId == 2 ? -0.3f : itemId == 3 ? -1.0f
                                                                         : -3.0f);
}

//==============================================================================
// Input

std::vector<HumRow> humRows (const Product& product, const HumAnalysis& hum, bool humLearning)
{
    const int mains = prefs::humMains (product)->load();
    const int shown = mains != 0 ? mains : prefs::humLastOn (product)->load();
    juce::String automatic = "Auto";
    const auto dash = juce::String::fromUTF8 ("Auto \xe2\x80\x94 ");
    if (hum.mode == 3 && hum.detectedMains == 0)
        automatic = dash + "listening";
    else if (hum.mode == 3 && (hum.detectedMains == 50 || hum.detectedMains == 60))
        automatic = dash + juce::String (hum.detectedMains) + " Hz";
    return { { "Learn", humLearning, false, 0, true },
             { "On", mains != 0, true, 0, false },
             { "50 Hz", shown == 1, false, 1, false },
             { "60 Hz", shown == 2, false, 2, false },
             { automatic, shown == 3, false, 3, false } };
}

std::optional<juce::PopupMenu> inputMenu (AmpProcessor& processor)
{
    if (processor.getTotalNumInputChannels() < 2)
        return std::nullopt;
    bool enabled = processor.getProduct().chainKind == 1;
    if (! enabled)
    {
        const auto* stereo = processor.parameter ("stereo_mode");
        enabled = stereo == nullptr || juce::roundToInt (stereo->convertFrom0to1 (stereo->getValue())) != 1;
    }
    juce::PopupMenu menu;
    menu.addSectionHeader (enabled ? "IN" : "IN  BOTH, IN STEREO");
    const auto& names = tables::shared().choices.inputNames;
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (1000 + i, i == 2 ? names[i] + ", combs a DI with a mic" : names[i], enabled,
                      enabled && processor.inputMode() == i);
    return menu;
}

bool applyInputChoice (AmpProcessor& processor, int itemId)
{
    const int choice = itemId - 1000;
    if (choice < 0 || choice >= tables::shared().choices.inputNames.size())
        return false;
    const int previous = processor.inputMode();
    processor.setInputMode (choice);
    if (previous == choice)
        return false;
    processor.markStateDirty();
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    return true;
}

bool applyKnobChoice (const std::vector<prefs::humtune::Knob>& knobs, int itemId)
{
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const int i = itemId - 100 * static_cast<int> (k + 1);
        if (i >= 0 && i < knobs[k].count)
        {
            knobs[k].set (knobs[k].values[i]);
            return true;
        }
    }
    return false;
}

void setStandaloneInputPicker (StandaloneInputPicker* picker) { installedPicker = picker; }

StandaloneInputPicker* standaloneInputPicker() { return installedPicker; }

std::optional<juce::PopupMenu> pickerMenu (StandaloneInputPicker* picker)
{
    if (picker == nullptr || picker->inputCount() < 1)
        return std::nullopt;
    juce::PopupMenu menu;
    menu.addSectionHeader ("IN  " + picker->currentText());
    if (auto list = picker->makeInputList())
        menu.addCustomItem (0x7f000000, std::move (list), nullptr, {}); // never a result: a click chooses in the list
    menu.addItem (0x7F000001,
                  picker->isStereo() ? "Click: the left amp's input, Shift-click: the right one's"
                                     : "Shift-click adds a second input: the two together, which combs a DI with a mic",
                  false, false);
    return menu;
}

//==============================================================================
// Checklist

std::vector<ChecklistEntry> checklistEntries (AmpProcessor& processor)
{
    std::vector<ChecklistEntry> entries;
    for (int row : { BlockRow::comp, BlockRow::octave, BlockRow::envelope, BlockRow::drive, BlockRow::chorus,
                     BlockRow::delay, BlockRow::reverb })
    {
        if (! chainHasRow (processor.getProduct(), row))
            continue;
        if (const auto* present = processor.parameter (blockTable[static_cast<size_t> (row)].presentParameter))
            entries.push_back ({ row, present->getValue() > 0.5f });
    }
    return entries;
}

juce::PopupMenu checklistMenu (const std::vector<ChecklistEntry>& entries)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("IN THE STRIP");
    for (size_t j = 0; j < entries.size(); ++j)
        menu.addItem (static_cast<int> (j) + 1, blockTable[static_cast<size_t> (entries[j].row)].label, true, entries[j].ticked);
    return menu;
}

void applyChecklistChoice (AmpProcessor& processor, const std::vector<ChecklistEntry>& entries, int itemId)
{
    if (itemId <= 0 || itemId > static_cast<int> (entries.size()))
        return;
    const auto& entry = entries[static_cast<size_t> (itemId - 1)];
    const auto* id = blockTable[static_cast<size_t> (entry.row)].presentParameter;
    if (id == nullptr || ! chainHasRow (processor.getProduct(), entry.row))
        return;
    auto* present = processor.parameter (id);
    if (present == nullptr)
        return;
    auto& workspace = processor.workspace();
    workspace.beginEdit ({});
    writeAsGesture (*present, entry.ticked ? 0.0f : 1.0f);
    workspace.endEdit();
}
} // namespace kestruneamp::editormenus
