#pragma once

#include "AboutConfig.h"

#include <juce_core/juce_core.h>

#include <vector>

// The text side of the about panel's build table: how a version reads, the build stamp of each
// row, the build time in the local zone, the plain-text copy of the table and the links the panel
// opens. Pure functions of their arguments (the build time also of the process's time zone).
namespace wendmark::appkit
{
// The version as the user sees it: trimmed; "v" and the rest for a text starting with "v" or "V"
// or with a digit; any other text unchanged; blank gives "".
juce::String displayVersion (const juce::String& text);

// What one row of the table shows.
struct BuildStamp
{
    juce::String version;
    juce::String state; // "local", "dirty", "local+dirty", a credit's own word, or empty
    juce::String commit;
    juce::String built; // the build time; the product row's only
};

// Reads a describe text ("v0.5.0-12-gabc1234-dirty (local)"): the version before the first "-",
// "local" for a "(local)" marker, "dirty" for a "-dirty" end, the hash after "-g" (not at the start).
BuildStamp parseBuildStamp (const juce::String& text);

// The build time YYYYMMDDhhmmss (UTC) in the local zone: "2024-02-29 17:30 (UTC+5:30)"; the plain
// digits when the number is no valid date and time.
juce::String buildTimeText (juce::int64 buildTime);

// The rows of the table with their stamps: the product, the core (when it has a version) and the
// credits. isRelease is clear when the running version is a plain release number with a suffix.
struct AboutTable
{
    std::vector<AboutCredit> rows;
    std::vector<BuildStamp> stamps;
    bool isRelease = true;
};
AboutTable aboutTable (const AboutConfig& config, const juce::String& currentVersion, const juce::String& repository);

// "Standalone · Linux x86_64 · builder": format, platform and architecture, and the builder when known.
juce::String aboutInfoLine (const juce::String& formatName, const AboutConfig& config);

// The table as plain text in padded columns (an all-empty state or commit column takes no
// width), then the licence, the information line and the product link's text, one per line.
juce::String aboutCopyText (const AboutTable& table, const juce::String& licence, const juce::String& infoLine,
                            const juce::String& productLinkText);

// The service's pages: the releases page (the one release without a tag prefix), a release tag
// and a commit (its "g" dropped).
juce::String releasesPageUrl (const juce::String& repositoryHost, const juce::String& repository, const juce::String& tagPrefix);
juce::String releaseTagUrl (const juce::String& repositoryHost, const juce::String& repository, const juce::String& version);
juce::String commitUrl (const juce::String& repositoryHost, const juce::String& repository, const juce::String& commit);

// The product link's text: the address up to its query, without one trailing "/".
juce::String productLinkText (const juce::String& productUrl);

// The support address with "from" (the product), "platform" and "format" appended, in that order,
// after the query it already carries.
juce::URL supportAddress (const AboutConfig& config, const juce::String& formatName);
} // namespace wendmark::appkit
