#pragma once

#include "capture/DeviceLibrary.h"
#include "kit/MiniClose.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace kestruneamp
{
// The devices and trademarks panel of edition A's editor: the product's statement about other
// makers' names above a table of every device the installed packs name, one row per physical
// device, which opens to its photograph and fact sheet. Rows are rebuilt from the device library
// on every opening. It hides on its close button, on Escape and on a click outside its card.
// Message thread only; the library scan and the picture reads run here, synchronously.
class DisclaimerPanel : public juce::Component
{
public:
    using Pack = device::DeviceLibrary::Pack;

    struct DeviceRow
    {
        struct Channel
        {
            int toneType = 0;
            juce::String name;
        };

        juce::String make, model, serial, designedIn, madeIn;
        juce::String capturedBy;
        juce::String identity;
        juce::String title;
        juce::String displayName;
        std::vector<int> years;
        int captures = 0;
        std::vector<Channel> channels;
        juce::StringArray controls;
        std::shared_ptr<const Pack> pack;
        juce::Image photo;
        bool photoTried = false;
    };

    class Prose : public juce::Component
    {
    public:
        int contentWidth = 600;
        void paint (juce::Graphics& g) override;
    };

    class Table : public juce::Component
    {
    public:
        struct RowHit
        {
            DeviceRow* row;
            juce::Rectangle<int> bounds;
        };
        struct Heading
        {
            juce::String text;
            juce::Rectangle<int> bounds;
        };

        std::vector<DeviceRow> factoryRows;
        std::vector<DeviceRow> userRows;
        std::vector<RowHit> rowHits;
        std::vector<Heading> headings;
        juce::Rectangle<int> detailBounds;
        int expanded = -1;
        int hovered = -1;
        int contentWidth = 640;
        juce::String productName;

        void layout();
        void mouseMove (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

    private:
        int rowAt (juce::Point<int> point) const;
        void layoutSection (int& y, const juce::String& heading, std::vector<DeviceRow>& rows);
        void paintDetail (juce::Graphics& g, const DeviceRow& row, juce::Rectangle<int> area) const;
    };

    explicit DisclaimerPanel (const juce::String& productName);
    ~DisclaimerPanel() override;

    // Rebuilds the rows from the packs (factory packs into the first list, the user's into the
    // second), sorted, with titles, nothing expanded.
    void setPacks (const juce::Array<Pack>& packs);
    // Scans the product's devices, rebuilds the rows, then shows the panel in front with the
    // keyboard focus.
    void open();

    // The rows one list of packs makes: merged, titled, sorted, channels in tone-type order.
    static std::vector<DeviceRow> rowsFrom (const juce::Array<Pack>& packs, bool factory);
    static void assignTitles (std::vector<DeviceRow>& rows);
    // The table order: make, title, serial, each compared ignoring case and passed on when equal;
    // the bytes of the three keys decide last, so the order is strict and deterministic.
    static bool rowBefore (const DeviceRow& a, const DeviceRow& b);
    static juce::String joinYears (const std::vector<int>& years);
    // The section heading for the rows' capture total: bare, singular or plural.
    static juce::String sectionHeading (const juce::String& heading, int captures);

    Table& table() noexcept { return devices; }
    juce::Rectangle<int> cardBounds() const noexcept { return card; }
    MiniClose& closeButton() noexcept { return close; }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    juce::Rectangle<int> card;
    juce::Rectangle<int> divider;
    juce::Viewport proseView, tableView;
    Prose prose;
    Table devices;
    MiniClose close;
    juce::Rectangle<int> titleRow;
};

// The embedded legal text, trimmed.
juce::String disclaimerText();
} // namespace kestruneamp
