#include "InputPicker.h"

#include "InputList.h"
#include "processor/AmpProcessor.h"

#include <array>
#include <cmath>

namespace kestruneamp::standaloneInputs
{
namespace
{
Picker* thePicker = nullptr;            // message thread
std::array<float, maxInputs> meters {}; // message thread: the displayed level of each input

juce::PropertiesFile* holderSettings()
{
    auto* holder = standalone::Holder::current();
    return holder != nullptr ? holder->settings() : nullptr;
}

juce::String monoKey (const juce::String& deviceName)
{
    return "inputOf " + deviceName;
}

juce::String stereoKey (const juce::String& deviceName)
{
    return "inputOf " + deviceName + " (STEREO)";
}

std::optional<InputChoice> parseSetting (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    return parseChoice (utf8);
}

std::uint64_t activeBits (juce::AudioIODevice& device)
{
    const auto bits = device.getActiveInputChannels();
    std::uint64_t mask = 0;
    for (int i = 0; i < maxInputs; ++i)
        if (bits[i])
            mask |= std::uint64_t { 1 } << i;
    return mask;
}

juce::String inputName (std::int32_t index)
{
    return "IN " + juce::String (index + 1);
}
} // namespace

// The menu's custom item holding the list: a click in it neither triggers the item nor closes the menu.
class Picker::ListItem final : public juce::PopupMenu::CustomComponent
{
public:
    explicit ListItem (std::unique_ptr<wendmark::appkit::InputList> listToOwn)
        : juce::PopupMenu::CustomComponent (false), list (std::move (listToOwn))
    {
        addAndMakeVisible (*list);
    }

    void getIdealSize (int& idealWidth, int& idealHeight) override
    {
        idealWidth = list->getWidth();
        idealHeight = list->getHeight();
    }

    void resized() override { list->setTopLeftPosition (0, 0); }

private:
    std::unique_ptr<wendmark::appkit::InputList> list;
};

Picker::Picker()
{
    thePicker = this;
    getSetting = [] (const juce::String& key) {
        auto* settings = holderSettings();
        return settings != nullptr ? settings->getValue (key) : juce::String();
    };
    setSetting = [] (const juce::String& key, const juce::String& value) {
        if (auto* settings = holderSettings())
            settings->setValue (key, value);
    };
}

Picker::~Picker()
{
    stopTimer();
    if (auto* holder = standalone::Holder::current(); holder != nullptr && holder->inputPicker() == this)
        holder->setInputPicker (nullptr);
    if (thePicker == this)
        thePicker = nullptr;
}

void Picker::aboutToStart (juce::AudioIODevice* starting)
{
    if (starting == nullptr)
        return;
    audio.prepare (activeBits (*starting), starting->getCurrentSampleRate(), packedChoice.load (std::memory_order_relaxed));
}

void Picker::pick (const float* const* in, int numInputs, float* const* out, int numOutputs, int numSamples)
{
    audio.pick (in, numInputs, out, numOutputs, numSamples, packedChoice.load (std::memory_order_relaxed));
}

void Picker::tick()
{
    for (int i = 0; i < maxInputs; ++i)
    {
        auto& meter = meters[static_cast<std::size_t> (i)];
        meter = i < inputs ? std::max (meter * 0.85f, audio.takePeak (i)) : 0.0f; // inputs that went away read 0
    }
    sync();
}

void Picker::sync()
{
    auto* holder = standalone::Holder::current();
    auto* current = holder != nullptr ? holder->deviceManager().getCurrentAudioDevice() : nullptr;
    if (current == nullptr)
    {
        inputs = 0;
        return;
    }

    const auto setup = holder->deviceManager().getAudioDeviceSetup();
    inputs = std::min (current->getInputChannelNames().size(), maxInputs);
    activeMask = activeBits (*current);

    if (setup.inputDeviceName != device)
    {
        device = setup.inputDeviceName;
        loadStoredChoices (activeMask);
    }

    auto* amp = dynamic_cast<AmpProcessor*> (holder->processor());
    stereoFlag = false;
    if (amp != nullptr)
    {
        const auto* stereoMode = amp->parameters().getRawParameterValue ("stereo_mode");
        const bool chosenStereo = amp->getProduct().chainKind != 1 && stereoMode != nullptr
                                  && std::lround (stereoMode->load()) == 1;
        stereoFlag = amp->getTotalNumInputChannels() < 2 || chosenStereo;
    }

    const auto inForce = choiceInForce (stereoFlag ? stereoChoice : monoChoice, activeMask).choice;
    const auto packed = packChoice (inForce);
    if (! sameChoice (inForce, applied) || packed != packedChoice.load (std::memory_order_relaxed))
    {
        applied = inForce;
        packedChoice.store (packed, std::memory_order_relaxed);
    }
}

void Picker::loadStoredChoices (std::uint64_t active)
{
    if (! parseSetting (getSetting (monoKey (device))))
    {
        auto* holder = standalone::Holder::current();
        auto* amp = holder != nullptr ? dynamic_cast<AmpProcessor*> (holder->processor()) : nullptr;
        const int mode = amp != nullptr ? amp->inputMode() : 0;
        const int c = lowestActive (active);
        const int f = c < 0 ? -1 : lowestActive (active, c);

        InputChoice mono;
        InputChoice stereoDefault { ChoiceMode::split, 0, 1 };
        if (c >= 0 && f < 0)
        {
            mono = { ChoiceMode::one, c, 0 };
            stereoDefault = { ChoiceMode::split, c, c };
        }
        else if (f >= 0)
        {
            stereoDefault = { ChoiceMode::split, c, f };
            if (mode == 2)
                mono = { ChoiceMode::sum, c, f };
            else if (mode == 1)
                mono = { ChoiceMode::one, f, 0 };
            else
                mono = { ChoiceMode::one, c, 0 };
        }
        storeChoice (mono, false);
        storeChoice (stereoDefault, true);
        enableInputs (inputs >= maxInputs ? ~std::uint64_t {} : (std::uint64_t { 1 } << inputs) - 1);
    }

    monoChoice = parseSetting (getSetting (monoKey (device))).value_or (InputChoice {});
    stereoChoice = parseSetting (getSetting (stereoKey (device))).value_or (InputChoice { ChoiceMode::split, 0, 1 });
}

void Picker::storeChoice (const InputChoice& choice, bool stereoKeyed)
{
    setSetting (stereoKeyed ? stereoKey (device) : monoKey (device), juce::String (standaloneInputs::choiceText (choice)));
}

void Picker::enableInputs (std::uint64_t mask)
{
    auto* holder = standalone::Holder::current();
    if (holder == nullptr)
        return;
    if (inputs < maxInputs)
        mask &= (std::uint64_t { 1 } << inputs) - 1;
    if ((mask & ~activeMask) == 0)
        return;

    auto& devices = holder->deviceManager();
    auto setup = devices.getAudioDeviceSetup();
    setup.useDefaultInputChannels = false;
    for (int i = 0; i < inputs; ++i)
        if (((mask >> i) & 1u) != 0)
            setup.inputChannels.setBit (i);
    devices.setAudioDeviceSetup (setup, true); // its error text is of no use here
    holder->saveAudioDeviceState();
}

void Picker::choose (int input, bool shift)
{
    if (input < 0 || input >= inputs)
        return;
    enableInputs (std::uint64_t { 1 } << input);

    const auto& inMemory = stereoFlag ? stereoChoice : monoChoice;
    const auto inForce = choiceInForce (inMemory, activeMask);
    int left = 0;
    int other = 0;
    if (inForce.stands)
    {
        left = inMemory.first;
        other = inMemory.mode == ChoiceMode::one ? inMemory.first : inMemory.second;
    }
    else
    {
        const int lo = lowestActive (activeMask);
        const int lo2 = lo < 0 ? -1 : lowestActive (activeMask, lo);
        left = std::max (lo, 0);
        other = inMemory.mode != ChoiceMode::one && lo2 >= 0 ? lo2 : left;
    }

    if (stereoFlag)
    {
        stereoChoice = shift ? InputChoice { ChoiceMode::split, left, input } : InputChoice { ChoiceMode::split, input, other };
        storeChoice (stereoChoice, true);
    }
    else
    {
        monoChoice = shift && input != left ? InputChoice { ChoiceMode::sum, std::min (input, left), std::max (input, left) }
                                            : InputChoice { ChoiceMode::one, input, 0 };
        storeChoice (monoChoice, false);
    }
    sync();
}

bool Picker::isChosen (int input) const noexcept
{
    return input == applied.first || (applied.mode != ChoiceMode::one && input == applied.second);
}

juce::String Picker::tagOf (int input) const
{
    if (applied.mode == ChoiceMode::sum)
        return input == applied.first || input == applied.second ? "+" : "";
    if (applied.mode == ChoiceMode::split)
    {
        if (applied.first == applied.second)
            return input == applied.first ? "LR" : "";
        if (input == applied.first)
            return "L";
        if (input == applied.second)
            return "R";
    }
    return {};
}

juce::String Picker::choiceText() const
{
    if (inputs == 0)
        return {};
    switch (applied.mode)
    {
        case ChoiceMode::sum:
            return inputName (applied.first) + " + " + inputName (applied.second);
        case ChoiceMode::split:
            return inputName (applied.first) + ", " + inputName (applied.second);
        case ChoiceMode::one:
            break;
    }
    return inputName (applied.first);
}

std::unique_ptr<juce::PopupMenu::CustomComponent> Picker::makeListItem()
{
    wendmark::appkit::InputListItems items;
    items.chosen = [] (int input) { return thePicker != nullptr && thePicker->isChosen (input); };
    items.tag = [] (int input) { return thePicker != nullptr ? thePicker->tagOf (input) : juce::String(); };
    items.level = [] (int input) { return levelOf (input); };
    items.click = [] (int input, juce::ModifierKeys mods) {
        if (thePicker != nullptr)
            thePicker->choose (input, mods.isShiftDown());
    };
    return std::make_unique<ListItem> (std::make_unique<wendmark::appkit::InputList> (
        device, inputs, wendmark::appkit::InputListStyle::standard(), std::move (items)));
}

juce::String Picker::hintText() const
{
    return stereoFlag ? "Click: the left amp's input, Shift-click: the right one's"
                      : "Shift-click adds a second input: the two together, which combs a DI with a mic";
}

void Picker::addTo (juce::PopupMenu& menu, bool header)
{
    if (header)
        menu.addSectionHeader ("IN  " + choiceText());
    menu.addCustomItem (listItemId, makeListItem(), nullptr, juce::String());
    juce::PopupMenu::Item hint (hintText());
    hint.itemID = hintItemId;
    hint.isEnabled = false;
    menu.addItem (std::move (hint));
}

Picker* picker() noexcept
{
    return thePicker;
}

void installPicker()
{
    auto* holder = standalone::Holder::current();
    if (thePicker != nullptr || holder == nullptr)
        return;

    auto* created = new Picker(); // deleted at application shutdown
    created->sync();
    auto& devices = holder->deviceManager();
    {
        const juce::ScopedLock lock (devices.getAudioCallbackLock());
        if (auto* running = devices.getCurrentAudioDevice())
            created->aboutToStart (running);
        holder->setInputPicker (created);
    }
    created->startTimerHz (30);
}

float levelOf (int input) noexcept
{
    if (thePicker == nullptr || input < 0 || input >= maxInputs)
        return 0.0f;
    return meters[static_cast<std::size_t> (input)];
}

bool addTo (juce::PopupMenu& menu, bool header)
{
    if (thePicker == nullptr || thePicker->inputCount() < 1)
        return false;
    thePicker->addTo (menu, header);
    return true;
}
} // namespace kestruneamp::standaloneInputs
