#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace wendmark::appkit
{
// One row of the about panel's credits table: a library the product is built from.
struct AboutCredit
{
    juce::String name;
    juce::String version;    // a release tag
    juce::String repository; // owner/name on the code-hosting service
    juce::String commit;     // "g" and a short hash, or empty
    juce::String state;      // a short word for the state column ("pin": pinned to a tagged release)
};

// Draws a picture (the product mark, the maker logo) in the square of `size` centred on (cx, cy).
using AboutPainter = std::function<void (juce::Graphics&, float cx, float cy, float size)>;

// Everything the about panel shows of a product: its name and links, the build facts, licence,
// credits, the update check's privacy texts, the notice, the support link, colours and two
// painters. Known to the editors as VersionBadge::Config; copies share the painters' pictures.
struct AboutConfig
{
    juce::String productName;
    juce::String byline;
    juce::String productUrl;
    juce::String makerUrl;
    juce::String buildCommit;  // seven lower-case hexadecimal digits, or empty
    juce::int64 buildTime = 0; // decimal digits YYYYMMDDhhmmss in UTC, or 0
    bool buildDirty = false;
    juce::String platform;
    juce::String architecture;
    juce::String builtBy; // empty hides it
    std::vector<AboutCredit> credits;
    juce::String coreName;
    juce::String coreVersion; // the core row is shown only when this is set
    juce::String coreRepository;
    AboutPainter markPainter; // may be empty: the product emblem is drawn
    AboutPainter logoPainter;
    juce::uint32 lineColour = 0xff9778ff;
    juce::uint32 linkColour = 0xffb9a6ff;
    juce::uint32 accentColour = 0xffff8a3d;
    juce::uint32 textColour = 0xffece9f6;
    juce::uint32 backgroundColour = 0xff111119;
    juce::String privacyLine;
    juce::String privacyNotice;
    juce::String notice;
    juce::String supportPrompt;
    juce::String supportLabel;
    juce::String supportUrl;
    juce::String licence;
};
} // namespace wendmark::appkit

namespace kestruneamp
{
// The about configuration of a product: its name, its product page and the link query that the
// maker's links carry ("utm_source=<name in lower case>&utm_medium=plugin"). Each call parses the
// maker logo anew; copies of the result share that one picture.
wendmark::appkit::AboutConfig aboutConfig (const juce::String& productName, const juce::String& productUrl,
                                           const juce::String& linkQuery);

// The maker logo painter of aboutConfig: the logo parsed once for that configuration, shared by
// every copy; draws nothing when the picture did not parse.
struct MakerLogoPainter
{
    std::shared_ptr<juce::Drawable> logo;
    void operator() (juce::Graphics& g, float cx, float cy, float size) const;
};

// The link query both the footer and the console editors pass to aboutConfig.
juce::String aboutLinkQuery (const juce::String& productName);
} // namespace kestruneamp
