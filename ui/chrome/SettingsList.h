#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kestruneamp
{
// The setup panel's list: rows of 40 px, each a title, a line of help and at its right end a switch
// or a segmented choice. The list owns no setting: every row reads and writes through the functions
// its page gives it. While on screen it polls the rows ten times a second and repaints only the
// bands whose value changed, so a change made elsewhere shows within 100 ms; off screen (its
// setup panel closed) its timer rests. Message thread only.
class SettingsList : public juce::Component, private juce::Timer
{
public:
    struct Row
    {
        juce::String title;
        juce::String help;
        std::function<bool()> get;
        std::function<void (bool)> set;
        juce::StringArray choices; // a choice row exactly when not empty
        std::function<int()> getIndex;
        std::function<void (int)> setIndex;
    };

    static constexpr int rowHeight = 40;

    SettingsList();
    ~SettingsList() override;

    // Replaces all rows; the height follows them (40 per row).
    void setRows (std::vector<Row> next);
    int rowCount() const noexcept { return static_cast<int> (rows.size()); }
    const Row& row (int index) const { return rows[static_cast<size_t> (index)]; }

    // The width of a choice row's control (n segments, 168 at least).
    static int choiceWidth (const juce::StringArray& choices);
    // A choice row's control in a band of the list.
    juce::Rectangle<int> choiceControl (int index) const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // One poll of the rows, as the timer runs it with whether the list is on screen: the areas it
    // repaints (the whole list when it has just come on screen, else the changed bands).
    juce::RectangleList<int> poll (bool showing);

private:
    std::uint8_t readValue (const Row& row) const;
    int rowAt (int y) const;

    // Starts the poll when the list comes on screen, stops it when it leaves.
    class ShowingWatch : public juce::ComponentMovementWatcher
    {
    public:
        explicit ShowingWatch (SettingsList& watched) : ComponentMovementWatcher (&watched), list (watched) {}
        using ComponentMovementWatcher::componentMovedOrResized;
        using ComponentMovementWatcher::componentVisibilityChanged;
        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override { list.followShowing(); }
        void componentVisibilityChanged() override { list.followShowing(); }

    private:
        SettingsList& list;
    };
    void followShowing();

    std::vector<Row> rows;
    std::vector<std::uint8_t> shown; // the value last seen per row (255: a choice row without getIndex)
    bool wasShowing = false;
    int hover = -1;
    ShowingWatch showingWatch { *this };
};
} // namespace kestruneamp
