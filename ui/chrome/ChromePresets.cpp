#include "Chrome.h"

#include "PresetFolder.h"
#include "TextPrompt.h"
#include "kit/FaceFocus.h"
#include "kit/ShowMenuAsync.h"
#include "processor/AmpProcessor.h"
#include "processor/ParameterDefaults.h"

namespace kestruneamp
{
void Chrome::setPresetName (const juce::String& name)
{
    presetName = name;
    presetCell.setName (name);
}

void Chrome::showPresetMenu()
{
    const auto names = PresetFolder (processor.getProduct().name).names();

    // Every item carries its own action; dismissing the menu does nothing.
    std::vector<std::function<void (Chrome&)>> actions;
    juce::PopupMenu menu;
    const auto add = [&menu, &actions] (const juce::String& text, bool enabled, bool ticked, std::function<void (Chrome&)> action) {
        actions.push_back (std::move (action));
        menu.addItem (static_cast<int> (actions.size()), text, enabled, ticked);
    };

    if (names.isEmpty())
        menu.addItem (-1, "No presets yet", false);
    for (const auto& name : names)
        add (name, true, name == presetName, [name] (Chrome& c) { c.loadPreset (name); });

    menu.addSeparator();
    add ("Save", true, false, [] (Chrome& c) { c.savePreset (false); });
    add (juce::CharPointer_UTF8 ("Save as\xe2\x80\xa6"), true, false, [] (Chrome& c) { c.savePreset (true); });
    menu.addSeparator();
    add ("Delete", names.contains (presetName), false, [] (Chrome& c) { c.deletePreset(); });
    menu.addSeparator();
    add ("Reset to default", true, false, [] (Chrome& c) { c.resetToDefault(); });

    juce::Component::SafePointer<Chrome> self (this);
    showMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&presetCell.item),
                   [self, actions = std::move (actions)] (int id) {
                       if (self != nullptr && id > 0 && id <= static_cast<int> (actions.size()))
                           actions[static_cast<size_t> (id - 1)](*self);
                   });
}

void Chrome::savePreset (bool asNew)
{
    if (! asNew && PresetFolder (processor.getProduct().name).names().contains (presetName))
    {
        writePreset (presetName);
        return;
    }

    juce::Component::SafePointer<Chrome> self (this);
    askName ("Save preset", presetName, [self] (const juce::String& text) {
        const auto name = text.trim();
        if (self != nullptr && name.isNotEmpty())
            self->writePreset (name);
    });
}

bool Chrome::writePreset (const juce::String& name)
{
    processor.syncSelections();
    processor.storeDeviceSelection();
    auto tree = processor.parameters().copyState();
    processor.embedCabIrs (tree);
    processor.tagProduct (tree);

    if (! PresetFolder (processor.getProduct().name).write (name, tree))
        return false;

    setPresetName (name);
    if (! processor.workspace().isBusy())
        processor.workspace().markSaved();
    return true;
}

void Chrome::storeIntoCurrentSlot (const juce::ValueTree& tree, const juce::String& label)
{
    auto& workspace = processor.workspace();
    if (workspace.isBusy())
        return;

    // An edit still open (a tap-tempo run, say) is closed and recorded as its own step first.
    workspace.commitOpenEdit();
    workspace.storeSlot (workspace.activeSlot(), tree, label);
}

void Chrome::loadPreset (const juce::String& name)
{
    // Only a parameter state is a preset: any other tree (a whole workspace, say) would replace the
    // live state with one that holds none of the parameters.
    auto tree = PresetFolder (processor.getProduct().name).read (name);
    if (! tree.hasType (processor.parameters().state.getType()))
        return;

    if (! processor.chainMatches (tree))
    {
        showNotice ("Not loaded", name + "\n\nThis preset is another amp's: "
                                      + (processor.getProduct().chainKind == 1 ? "a guitar amp's." : "a bass amp's."));
        return;
    }

    AmpProcessor::stripProductTags (tree);
    processor.restoreEmbeddedIrs (tree);
    processor.applyCabDefaults (tree);
    processor.restoreCabIrSelection (tree);
    storeIntoCurrentSlot (tree, "Load " + name);
    setPresetName (name);
}

void Chrome::deletePreset()
{
    PresetFolder (processor.getProduct().name).fileFor (presetName).deleteFile();
    setPresetName ("Default");
}

void Chrome::resetToDefault()
{
    auto tree = processor.presetState();
    const auto device = processor.defaultDeviceIndex();

    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            auto child = savedstate::parameterChild (tree, ranged->getParameterID());
            if (child.isValid())
                child.setProperty (savedstate::valueKey, ranged->convertFrom0to1 (params::resetValue (*ranged, device)), nullptr);
        }

    if (! processor.selectDrawnCab (tree))
        processor.restoreCabIrSelection (tree);

    storeIntoCurrentSlot (tree, "Reset to default");
    setPresetName ("Default");
}

void Chrome::openNotice (const juce::String& title, const juce::String& message)
{
    if (openBox != nullptr)
        openBox->exitModalState (0);

    const KeyboardReturn back (this);
    auto* box = new juce::AlertWindow (title, message, juce::MessageBoxIconType::WarningIcon);
    box->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    box->enterModalState (true, nullptr, true);
    back.whenClosed (*box);
    openBox = box;
}

void Chrome::openPrompt (const juce::String& title, const juce::String& initial, std::function<void (const juce::String&)> done)
{
    if (openBox != nullptr)
        openBox->exitModalState (0);
    const KeyboardReturn back (this);
    openBox = wendmark::appkit::textPrompt (title, initial, std::move (done));
    if (openBox != nullptr)
        back.whenClosed (*openBox);
}
} // namespace kestruneamp
