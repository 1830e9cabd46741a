#include "AboutConfig.h"

#include "BinaryData.h"
#include "processor/BuildFacts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kestruneamp
{
namespace
{
// The maker's web site and its support page.
constexpr char makerRoot[] = "https://vashtrel.com/";
constexpr char supportPage[] = "https://vashtrel.com/feed-the-vashtrel";

juce::String resourceText (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

// The architecture this build runs on.
juce::String buildArchitecture()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
    return "x86";
#elif defined(__arm__)
    return "arm";
#else
    return "unknown";
#endif
}

// The maker logo, parsed anew for each configuration.
MakerLogoPainter makerLogoPainter()
{
    MakerLogoPainter painter;
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource ("vashtrellogo_svg", size))
        if (auto xml = juce::parseXML (juce::String::fromUTF8 (data, size)))
            painter.logo = juce::Drawable::createFromSVG (*xml);
    return painter;
}

// The framework's version text without its name: "v7.0.5".
juce::String frameworkVersion()
{
    return juce::SystemStats::getJUCEVersion().fromFirstOccurrenceOf (" ", false, false);
}
} // namespace

void MakerLogoPainter::operator() (juce::Graphics& g, float cx, float cy, float side) const
{
    if (logo != nullptr)
        logo->drawWithin (g, { cx - side / 2.0f, cy - side / 2.0f, side, side }, juce::RectanglePlacement::centred, 1.0f);
}

juce::String aboutLinkQuery (const juce::String& productName)
{
    return "utm_source=" + productName.toLowerCase() + "&utm_medium=plugin";
}

wendmark::appkit::AboutConfig aboutConfig (const juce::String& productName, const juce::String& productUrl, const juce::String& linkQuery)
{
    wendmark::appkit::AboutConfig c;
    c.productName = productName;
    c.byline = "by Vashtrel";
    c.productUrl = productUrl;
    c.makerUrl = juce::String (makerRoot) + "?" + linkQuery;
    c.buildCommit = buildCommit();
    c.buildTime = buildTime();
    c.buildDirty = buildDirty();
    c.platform = "Linux";
    c.architecture = buildArchitecture();
    c.builtBy = builtBy();
    c.credits = {
        { "wendmark-core", "v0.67.0", "vashtrel/wendmark-core", {}, "pin" },
        { "wendmark-guitar-core", "v0.15.0", "vashtrel/wendmark-guitar-core", {}, "pin" },
        { "wendmark-appkit", "v0.25.0", "vashtrel/wendmark-appkit", {}, "pin" },
        { "vorm", "v5.2.0", "vashtrel/vorm", {}, "pin" },
        { "wendmark-nam", "v0.5.4", "vashtrel/wendmark-nam", "g1f42f88", "pin" },
        { "JUCE", frameworkVersion(), "juce-framework/JUCE", {}, {} },
    };
    c.coreName = "core ";
    c.logoPainter = makerLogoPainter();
    c.privacyLine = "Asks GitHub for the latest release. Nothing is sent to us.";
    c.privacyNotice = "The check asks github.com for the latest release; GitHub sees your IP address and this product's name "
                      "and version. Nothing reaches Vashtrel. The versions are compared on your machine.";
    c.notice = resourceText ("notice_txt").trim();
    c.supportPrompt = "Like the app?";
    c.supportLabel = "Feed the Vashtrel";
    c.supportUrl = juce::String (supportPage) + "?" + linkQuery;
    c.licence = "Proprietary software. Copyright Vashtrel; all rights reserved.";
    return c;
}
} // namespace kestruneamp
