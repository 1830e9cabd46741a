#include "BuildStamp.h"

#include "processor/VersionText.h"

#include <algorithm>
#include <ctime>

namespace wendmark::appkit
{
namespace
{
const juce::String middleDot = juce::String::fromUTF8 (" \xc2\xb7 ");

// Days from 1970-01-01 to the date, proleptic Gregorian calendar.
juce::int64 daysFromCivil (juce::int64 y, int m, int d)
{
    y -= m <= 2 ? 1 : 0;
    const auto era = (y >= 0 ? y : y - 399) / 400;
    const auto yearOfEra = y - era * 400;
    const auto dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const auto dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int daysInMonth (juce::int64 year, int month)
{
    static constexpr int lengths[] { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

juce::String twoDigits (int value)
{
    return juce::String (value).paddedLeft ('0', 2);
}

juce::String zoneText (juce::int64 offsetSeconds)
{
    if (std::abs (offsetSeconds) < 60)
        return "UTC";

    const auto size = std::abs (offsetSeconds);
    auto text = juce::String ("UTC") + (offsetSeconds > 0 ? "+" : "-") + juce::String (size / 3600);
    if (const auto minutes = static_cast<int> (size % 3600 / 60); minutes != 0)
        text << ":" << twoDigits (minutes);
    return text;
}

// The text padded with blanks on the right to the width in characters; never cut.
juce::String padded (const juce::String& text, int width)
{
    return text + juce::String::repeatedString (" ", std::max (0, width - text.length()));
}

// The widest text of a column plus 2, or 0 when every text is empty and the column may vanish.
template <typename Read>
int columnWidth (const std::vector<BuildStamp>& stamps, bool mayVanish, Read read)
{
    int widest = 0;
    for (const auto& stamp : stamps)
        widest = std::max (widest, read (stamp).length());
    return mayVanish && widest == 0 ? 0 : widest + 2;
}

// Whether the version is a plain release number ("v" and three runs of digits).
bool isPlainRelease (const juce::String& core)
{
    return core.isNotEmpty() && isVersionText (core);
}

BuildStamp productStamp (const AboutConfig& config, const juce::String& currentVersion, bool& isRelease)
{
    auto stamp = parseBuildStamp (currentVersion);

    const auto label = displayVersion (currentVersion);
    const auto core = label.upToFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf ("+", false, false);
    stamp.version = isPlainRelease (core) ? core : label;
    isRelease = stamp.version == label;

    if (config.buildDirty)
        stamp.state = "dirty";
    if (config.buildCommit.isNotEmpty())
        stamp.commit = "g" + config.buildCommit;
    stamp.built = buildTimeText (config.buildTime);
    return stamp;
}
} // namespace

juce::String displayVersion (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return {};
    if (trimmed[0] == 'v' || trimmed[0] == 'V')
        return "v" + trimmed.substring (1);
    if (trimmed[0] >= '0' && trimmed[0] <= '9')
        return "v" + trimmed;
    return trimmed;
}

BuildStamp parseBuildStamp (const juce::String& text)
{
    BuildStamp stamp;
    const auto trimmed = text.trim();
    const auto head = trimmed.upToFirstOccurrenceOf (" ", false, false);
    stamp.version = head.upToFirstOccurrenceOf ("-", false, false);

    if (trimmed.containsIgnoreCase ("(local)"))
        stamp.state = "local";
    if (head.endsWithIgnoreCase ("-dirty"))
        stamp.state = stamp.state.isNotEmpty() ? "local+dirty" : "dirty";

    if (const auto at = head.indexOf ("-g"); at > 0)
        stamp.commit = head.substring (at + 2).upToFirstOccurrenceOf ("-", false, false);

    return stamp;
}

juce::String buildTimeText (juce::int64 n)
{
    if (n >= 10000000000000LL && n < 100000000000000LL)
    {
        const auto year = n / 10000000000LL;
        const auto month = static_cast<int> (n / 100000000 % 100);
        const auto day = static_cast<int> (n / 1000000 % 100);
        const auto hour = static_cast<int> (n / 10000 % 100);
        const auto minute = static_cast<int> (n / 100 % 100);
        const auto second = static_cast<int> (n % 100);

        if (month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth (year, month) && hour < 24 && minute < 60 && second < 60)
        {
            const auto t = static_cast<std::time_t> (daysFromCivil (year, month, day) * 86400 + hour * 3600 + minute * 60 + second);
            std::tm local {};
            if (localtime_r (&t, &local) != nullptr)
            {
                const auto localAsUtc = daysFromCivil (local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday) * 86400
                                        + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
                return juce::String (local.tm_year + 1900) + "-" + twoDigits (local.tm_mon + 1) + "-" + twoDigits (local.tm_mday) + " "
                       + twoDigits (local.tm_hour) + ":" + twoDigits (local.tm_min) + " (" + zoneText (localAsUtc - t) + ")";
            }
        }
    }
    return juce::String (n);
}

AboutTable aboutTable (const AboutConfig& config, const juce::String& currentVersion, const juce::String& repository)
{
    AboutTable table;
    table.rows.push_back ({ config.productName, currentVersion, repository, {}, {} });
    table.stamps.push_back (productStamp (config, currentVersion, table.isRelease));

    auto rest = config.credits;
    if (config.coreVersion.isNotEmpty())
        rest.insert (rest.begin(), { config.coreName.trimEnd(), config.coreVersion, config.coreRepository, {}, {} });

    for (const auto& row : rest)
    {
        auto stamp = parseBuildStamp (row.version);
        if (row.commit.isNotEmpty())
            stamp.commit = row.commit;
        if (row.state.isNotEmpty())
            stamp.state = row.state;
        table.rows.push_back (row);
        table.stamps.push_back (stamp);
    }
    return table;
}

juce::String aboutInfoLine (const juce::String& formatName, const AboutConfig& config)
{
    auto line = formatName + middleDot + config.platform + " " + config.architecture;
    if (config.builtBy.isNotEmpty())
        line << middleDot << config.builtBy;
    return line;
}

juce::String aboutCopyText (const AboutTable& table, const juce::String& licence, const juce::String& infoLine,
                            const juce::String& productLinkText)
{
    int nameWidth = 0;
    for (const auto& row : table.rows)
        nameWidth = std::max (nameWidth, row.name.length());
    nameWidth += 2;

    const auto versionWidth = columnWidth (table.stamps, false, [] (const BuildStamp& s) { return s.version; });
    const auto stateWidth = columnWidth (table.stamps, true, [] (const BuildStamp& s) { return s.state; });
    const auto commitWidth = columnWidth (table.stamps, true, [] (const BuildStamp& s) { return s.commit; });

    juce::StringArray lines;
    for (size_t i = 0; i < table.rows.size(); ++i)
    {
        const auto& stamp = table.stamps[i];
        lines.add ((padded (table.rows[i].name, nameWidth) + padded (stamp.version, versionWidth) + padded (stamp.state, stateWidth)
                    + padded (stamp.commit, commitWidth) + stamp.built)
                       .trimEnd());
    }
    lines.add (licence);
    lines.add (infoLine);
    if (productLinkText.isNotEmpty())
        lines.add (productLinkText);
    return lines.joinIntoString ("\n");
}

juce::String releasesPageUrl (const juce::String& repositoryHost, const juce::String& repository, const juce::String& tagPrefix)
{
    return repositoryHost + "/" + repository + (tagPrefix.isNotEmpty() ? "/releases" : "/releases/latest");
}

juce::String releaseTagUrl (const juce::String& repositoryHost, const juce::String& repository, const juce::String& version)
{
    return repositoryHost + "/" + repository + "/releases/tag/" + version;
}

juce::String commitUrl (const juce::String& repositoryHost, const juce::String& repository, const juce::String& commit)
{
    return repositoryHost + "/" + repository + "/commit/" + (commit.startsWithChar ('g') ? commit.substring (1) : commit);
}

juce::String productLinkText (const juce::String& productUrl)
{
    auto text = productUrl.upToFirstOccurrenceOf ("?", false, false);
    return text.endsWithChar ('/') ? text.dropLastCharacters (1) : text;
}

juce::URL supportAddress (const AboutConfig& config, const juce::String& formatName)
{
    const auto letters = [] (const juce::String& text) { return text.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789"); };

    juce::URL address (config.supportUrl);
    if (const auto from = letters (config.productName); from.isNotEmpty())
        address = address.withParameter ("from", from);
    address = address.withParameter ("platform", "linux");
    if (const auto format = letters (formatName); format.isNotEmpty())
        address = address.withParameter ("format", format);
    return address;
}
} // namespace wendmark::appkit
