#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>
#include <vector>

namespace kestruneamp
{
// One display as the editors size their windows by: its whole area and the part that menu bars,
// docks and panels leave free, in the desktop's logical pixels.
struct DisplayArea
{
    juce::Rectangle<int> totalArea;
    juce::Rectangle<int> userArea;
    bool isMain = false;

    bool operator== (const DisplayArea&) const = default;
};

// Where the editors learn which displays exist. Every editor asks `displayProvider()`, which is the
// framework's desktop unless a test has put a list of its own in place, so window sizes can be
// tested without a screen. Message thread only.
class DisplayProvider
{
public:
    virtual ~DisplayProvider() = default;

    // Every display, in the platform's fixed order (the order decides ties between displays).
    virtual std::vector<DisplayArea> displays() const = 0;

    // The first display marked main, or none (no screen at all).
    std::optional<DisplayArea> mainDisplay() const;
};

// A fixed list of displays: an injected screen in tests, or none at all.
class FixedDisplays : public DisplayProvider
{
public:
    FixedDisplays() = default;
    explicit FixedDisplays (std::vector<DisplayArea> list) : areas (std::move (list)) {}

    std::vector<DisplayArea> displays() const override { return areas; }

    // One main display whose user area is its total area less `menuBarHeight` at the top.
    static FixedDisplays single (int width, int height, int menuBarHeight = 0);

private:
    std::vector<DisplayArea> areas;
};

// The provider the editors ask: the framework's desktop, or the one a `ScopedDisplayProvider`
// has put in place. Message thread only.
const DisplayProvider& displayProvider();

// Puts a provider in place for its own lifetime and then restores the previous one. Scopes nest.
class ScopedDisplayProvider
{
public:
    explicit ScopedDisplayProvider (std::unique_ptr<DisplayProvider> provider);
    explicit ScopedDisplayProvider (FixedDisplays displays);
    ~ScopedDisplayProvider();

    ScopedDisplayProvider (const ScopedDisplayProvider&) = delete;
    ScopedDisplayProvider& operator= (const ScopedDisplayProvider&) = delete;

private:
    std::unique_ptr<DisplayProvider> own;
    const DisplayProvider* previous;
};
} // namespace kestruneamp
