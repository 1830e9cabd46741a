#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Every popup menu shown inside a block goes through onfirst::show, which puts the block's "ON"
// switch at the top. Message thread only.
namespace kestruneamp::onfirst
{
// A component that owns a power switch bound to a parameter: a block.
class Owner
{
public:
    virtual ~Owner() = default;

    // The power parameter, or null when the owner has none.
    virtual juce::RangedAudioParameter* powerParameter() const = 0;
};

// The ID of the "ON" item; chosen so that it never meets the IDs of the menus it is put into.
inline constexpr int onItemId = 0x3F000001;

// Shows the menu asynchronously with the options. When the origin, or a component above it, is an
// Owner with a power parameter, the menu shown starts with "ON" (ticked while the parameter is on)
// and a separator, and choosing "ON" flips the parameter as one complete gesture without calling
// the callback. The choice holds a weak reference to the owner: when the block is gone by then, it
// does nothing. Every other result, 0 for a dismissed menu included, goes to the callback (which
// may be empty).
void show (const juce::PopupMenu& menu, juce::Component* origin, const juce::PopupMenu::Options& options,
           std::function<void (int)> callback);
} // namespace kestruneamp::onfirst
