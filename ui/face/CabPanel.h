#pragma once

#include "WordKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace kestruneamp::channels
{
class Channels;
}

namespace kestruneamp::face
{
// The console's cabinet sheet in file mode: every impulse response the channel model lists, in
// columns, the edition's factory responses grouped by their folder and the user's own under
// "Yours", the current one marked; a click picks an entry, and six keys under the lists hand Add,
// Bypass, Save, Rename, Remove and OK to the console. It polls the channel model four times a
// second, so a response picked, dropped or renamed elsewhere shows within a quarter of a second.
// The console owns it through its sheet and sets the callbacks after construction; a callback
// left empty is skipped. Message thread only.
class CabPanel : public juce::Component, public juce::Timer
{
public:
    // A run of entries shown under one title.
    struct Group
    {
        juce::String title;
        int start = 0;
        int count = 0;
    };

    // The drawn entries: the groups side by side, each group's entries in columns of
    // rowsPerColumn rows.
    class Lists : public juce::Component
    {
    public:
        explicit Lists (CabPanel& owner);

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        // Polls the channel model and brings the keys, the dimming and the layout in step with it.
        void rebuild();
        // The entry whose cell holds the point (in the lists' coordinates); -1 for none.
        int itemAt (juce::Point<int> point) const;

        // Group j's number of columns and its left edge, and entry i's cell (the group it is in
        // given); the rules painting and hit testing share.
        int columnsOf (size_t group) const;
        int leftOf (size_t group) const;
        juce::Rectangle<int> cellOf (size_t group, int index) const;

        CabPanel& owner;
        int rowsPerColumn = 1;
        std::vector<int> columnWidths; // one per group
        int hovered = -1;
    };

    CabPanel (channels::Channels& channels, juce::Point<int> maxSize);
    ~CabPanel() override;

    void timerCallback() override;

    std::function<void (int)> onPick;
    std::function<void()> onAdd, onSave, onRename, onRemove, onDone, onBypass;

    // Keys in this order.
    enum Key
    {
        addKey,
        bypassKey,
        saveKey,
        renameKey,
        removeKey,
        okKey
    };

    channels::Channels& channels;
    const juce::Point<int> maxSize; // the console's width - 72 and height - 72
    juce::StringArray names;        // the model's list as last laid out
    std::vector<Group> groups;
    int factoryCount = 0;
    int current = -1;
    Lists lists;
    juce::Viewport viewport;
    std::array<panel::WordKey, 6> keys;
    bool bypassed = false;
};
} // namespace kestruneamp::face
