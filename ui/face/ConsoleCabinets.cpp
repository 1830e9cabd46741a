// The console's cabinet choice (the drawn-cabinet menu, the cabinet panel on the sheet and the
// cabinet plate fitted to the number of cabinets) and the cabinet panel's file commands: Add,
// Save, Rename and Remove.
#include "CabPanel.h"
#include "CabinetFiles.h"
#include "CabinetScreen.h"
#include "Console.h"
#include "ConsoleParameters.h"

#include "cabir/Cabinets.h"
#include "channels/CabinetSlots.h"
#include "channels/Channels.h"
#include "channels/IrFiles.h"
#include "chrome/UiServices.h"
#include "processor/AmpProcessor.h"

namespace kestruneamp::face
{
juce::String catalogDisplayName (const juce::String& name)
{
    const auto found = channels::findCabinet (name);
    if (! found)
        return {};
    const auto& featured = device::Cabinets::featured (found->kind);
    return found->index >= 0 && found->index < static_cast<int> (featured.size()) ? featured[static_cast<size_t> (found->index)].name
                                                                                  : juce::String();
}

namespace
{
constexpr float dimmedAlpha = 89.0f / 255.0f;
} // namespace

juce::PopupMenu Console::buildDrawnCabsMenu()
{
    const bool on = channels.isCabOn();
    const auto current = channels.currentCabinet();
    juce::PopupMenu menu;
    menu.addSectionHeader ("CABINET");
    const auto& slots = channels.lineup->cabinetSlots;
    for (int i = 0; i < static_cast<int> (slots.size()); ++i)
    {
        const auto& name = slots[static_cast<size_t> (i)].catalogName;
        addChoice (menu, name ? catalogDisplayName (*name) : juce::String(), on && i == current, [i] (Console& c) {
            c.channels.selectCabinet (i);
            c.channels.setCabOn (true);
            c.refreshChannel();
        });
    }
    menu.addSeparator();
    addChoice (menu, "OFF", ! on, [] (Console& c) {
        c.channels.setCabOn (! c.channels.isCabOn());
        c.refreshCabinetCaption();
    });
    return menu;
}

void Console::showDrawnCabs()
{
    endTap();
    showAtMouse (buildDrawnCabsMenu());
}

void Console::pickCab (int index)
{
    if (index >= 0 && index < channels.irFiles.size() && index != channels.irIndex())
        processor.loadUserIrFile (juce::File (channels.irFiles[index]));
}

void Console::showCabs()
{
    endTap();
    auto panel = std::make_unique<CabPanel> (channels, juce::Point<int> (getWidth() - 72, getHeight() - 72));
    // The panel lives in the console's sheet, so its callbacks never outlive the console.
    panel->onPick = [this] (int index) {
        pickCab (index);
        channels.setCabOn (true);
        refreshChannel();
    };
    panel->onAdd = [this] { chooseCabsToAdd(); };
    panel->onSave = [this] { saveCab(); };
    panel->onRename = [this] { renameCab(); };
    panel->onRemove = [this] { removeCab(); };
    panel->onDone = [this] {
        if (sheet != nullptr && sheet->onDismiss)
            sheet->onDismiss();
    };
    panel->onBypass = [this] { channels.setCabOn (! channels.isCabOn()); };
    showSheet (std::move (panel));
}

void Console::cabinetsChanged()
{
    fitCabinetPlate();
    refreshChannel();
}

void Console::showCabinetMenu()
{
    if (channels.lineup->cabinetSlotsOnly)
        showDrawnCabs();
    else
        showCabs();
}

bool Console::onCabinetCaption (juce::Point<int> point) const
{
    if (cabLegend.getBounds().contains (point))
        return true;
    if (cabinetChooser == nullptr)
        return false;
    for (const auto* readout : { static_cast<const juce::Component*> (cabinetChooser->caption),
                                 static_cast<const juce::Component*> (cabinetChooser->number) })
        if (readout != nullptr && readout->getParentComponent() == &face && readout->getBounds().contains (point))
            return true;
    return false;
}

void Console::bindCabinetChooser (cindral::CabinetScreen& screen, int& pending)
{
    cabinetChooser = &screen;
    screen.onMenu = [this] { showCabinetMenu(); };
    screen.count = static_cast<int> (channels.lineup->cabinetSlots.size());
    screen.indexSource = [this] { return channels.currentCabinet(); };
    screen.onPick = [this, &pending] (int slot) {
        pending = slot;
        channels.previewCabinet (slot);
    };
    screen.onCommit = [this, &pending] (int slot) {
        if (pending >= 0)
        {
            channels.selectCabinet (slot);
            channels.setCabOn (true);
        }
        pending = -1;
    };
}

void Console::fitCabinetPlate()
{
    auto& slider = *plates[2];
    const bool drawn = channels.lineup->cabinetSlotsOnly;
    const int n = drawn ? static_cast<int> (channels.lineup->cabinetSlots.size()) : channels.irFiles.size();
    const int steps = n < 3 ? 2 : n;
    if (steps != slider.steps)
    {
        const int shown = slider.steps < 2 ? 0 : juce::roundToInt (slider.value * static_cast<float> (slider.steps - 1));
        const int index = juce::jlimit (0, steps - 1, shown);
        slider.steps = steps;
        slider.value = static_cast<float> (index) / static_cast<float> (steps - 1);
        slider.repaint();
    }

    if (drawn)
    {
        slider.onStep = [this] (int step) {
            channels.selectCabinet (step);
            channels.setCabOn (true);
            refreshCabinetCaption();
        };
    }
    else if (n >= 2)
    {
        slider.onStep = [this] (int step) {
            pickCab (step);
            channels.setCabOn (true);
            refreshCabinetCaption();
        };
    }
    else
    {
        slider.onStep = nullptr;
    }
    const bool usable = drawn || n >= 2;
    slider.setEnabled (usable);
    slider.setAlpha (usable ? 1.0f : dimmedAlpha);
}

//==============================================================================
void Console::chooseCabsToAdd()
{
    const UiServices::FileQuery query { "Add cabinets", CabinetFiles (processor, channels).chooserFolder(), "*.wav;*.aif;*.aiff;*.zip",
                                        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                            | juce::FileBrowserComponent::canSelectDirectories
                                            | juce::FileBrowserComponent::canSelectMultipleItems };
    uiServices().chooseFiles (cabChooser, query, [weak = juce::WeakReference<Console> (this)] (const juce::Array<juce::File>& chosen) {
        auto* console = weak.get();
        if (console == nullptr || chosen.isEmpty())
            return;
        juce::StringArray paths;
        for (const auto& file : chosen)
            paths.add (file.getFullPathName());
        console->importCabs (paths);
    });
}

void Console::saveCab()
{
    const auto current = channels.irIndex();
    if (current < 0)
        return;
    const juce::File entry (channels.irFiles[current]);
    const UiServices::FileQuery query { "Save the cabinet", CabinetFiles (processor, channels).suggestedSaveFile (entry),
                                        "*" + entry.getFileExtension(),
                                        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                            | juce::FileBrowserComponent::warnAboutOverwriting };
    uiServices().chooseFiles (cabChooser, query, [weak = juce::WeakReference<Console> (this), entry] (const juce::Array<juce::File>& chosen) {
        auto* console = weak.get();
        if (console == nullptr || chosen.isEmpty())
            return;
        const auto target = chosen.getFirst();
        CabinetFiles (console->processor, console->channels).rememberFolder (target);
        if (! CabinetFiles::copyOnto (entry, target))
            uiServices().showMessage (*console, true, "Not saved", target.getFullPathName());
    });
}

void Console::renameCab()
{
    const auto current = channels.irIndex();
    if (current < channels.factoryCount)
        return;
    const juce::File entry (channels.irFiles[current]);
    uiServices().askText (*this, "Rename the cabinet", entry.getFileNameWithoutExtension(),
                          [weak = juce::WeakReference<Console> (this), entry] (const juce::String& typed) {
                              auto* console = weak.get();
                              if (console == nullptr)
                                  return;
                              if (CabinetFiles (console->processor, console->channels).rename (entry, typed))
                                  console->cabinetsChanged();
                              else
                                  uiServices().showMessage (*console, true, "Not renamed",
                                                            typed + "\n\nThere is a cabinet of that name already, or the file would not move.");
                          });
}

void Console::removeCab()
{
    const auto current = channels.irIndex();
    if (current < channels.factoryCount)
        return;
    const juce::File entry (channels.irFiles[current]);
    uiServices().askQuestion (*this, "Remove the cabinet?", channels::displayName (entry) + "\n\nIts file goes to the Trash.", "Remove", "Cancel",
                              [weak = juce::WeakReference<Console> (this), entry] (bool remove) {
                                  auto* console = weak.get();
                                  if (! remove || console == nullptr)
                                      return;
                                  const auto removed = CabinetFiles (console->processor, console->channels).remove (entry);
                                  if (removed < 0)
                                      return;
                                  console->cabinetsChanged();
                                  auto& model = console->channels;
                                  if (model.irFiles.isEmpty())
                                      return;
                                  console->pickCab (std::min (removed, model.irFiles.size() - 1));
                                  console->refreshChannel();
                              });
}
} // namespace kestruneamp::face
