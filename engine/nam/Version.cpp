#include "nam/Version.h"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace nam
{
namespace
{
int parseComponent (const std::string& part, const std::string& version)
{
    try
    {
        return std::stoi (part);
    }
    catch (const std::out_of_range&)
    {
        throw std::out_of_range ("Version string out of range: " + version);
    }
    catch (const std::invalid_argument&)
    {
        throw std::invalid_argument ("Invalid version string: " + version);
    }
}

// digits, dot, digits, dot, digits and nothing else. A hand-written matcher: the standard
// library's regular expressions recurse once per character and a long version text from a model
// file could exhaust the stack.
bool isThreeDigitGroups (const std::string& text)
{
    size_t position = 0;
    for (int group = 0; group < 3; ++group)
    {
        if (group > 0)
        {
            if (position == text.size() || text[position] != '.')
                return false;
            ++position;
        }
        const size_t start = position;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9')
            ++position;
        if (position == start)
            return false;
    }
    return position == text.size();
}

struct VersionRegistry
{
    std::mutex mutex;
    std::vector<std::shared_ptr<const IVersionSupportChecker>> checkers;

    // Call with the mutex held: the core checker always comes first.
    void ensureCore()
    {
        if (checkers.empty())
            checkers.push_back (std::make_shared<CoreVersionSupportChecker>());
    }
};

VersionRegistry& versionRegistry()
{
    static VersionRegistry registry;
    return registry;
}

bool isBelow (const Version& a, const Version& b)
{
    return std::tie (a.major, a.minor, a.patch) < std::tie (b.major, b.minor, b.patch);
}
} // namespace

Version ParseVersion (const std::string& version)
{
    std::istringstream stream (version);
    std::string major, minor, patch;
    std::getline (stream, major, '.');
    std::getline (stream, minor, '.');
    std::getline (stream, patch);

    Version result { parseComponent (major, version), parseComponent (minor, version), parseComponent (patch, version) };
    if (result.major < 0 || result.minor < 0 || result.patch < 0)
        throw std::invalid_argument ("Negative version component: " + version);
    return result;
}

int CoreVersionSupportChecker::GetSupportLevel (const std::string& version) const
{
    if (! isThreeDigitGroups (version))
        return Unsupported;

    const Version v = ParseVersion (version);
    const Version low = ParseVersion ("0.5.0");
    const Version high = ParseVersion ("0.7.0");

    if (isBelow (v, low))
        return Unsupported;
    if (v.major > high.major || v.minor > high.minor)
        return Unsupported;
    if (v.major == high.major && v.minor == high.minor && v.patch > high.patch)
        return Partial;
    return Full;
}

void register_version_support_checker (std::shared_ptr<const IVersionSupportChecker> checker)
{
    if (checker == nullptr)
        throw std::invalid_argument ("version support checker cannot be null");

    auto& registry = versionRegistry();
    const std::lock_guard lock (registry.mutex);
    registry.ensureCore();
    registry.checkers.push_back (std::move (checker));
}

int is_version_supported (std::string version)
{
    auto& registry = versionRegistry();
    const std::lock_guard lock (registry.mutex);
    registry.ensureCore();

    int level = Unsupported;
    for (const auto& checker : registry.checkers)
        level = std::max (level, checker->GetSupportLevel (version));
    return level;
}

void verify_config_version (std::string version)
{
    const int level = is_version_supported (version);
    if (level == Full)
        return;
    if (level == Partial)
    {
        std::cerr << "Model config is a partially-supported version " << version << ". Continuing with partial support."
                  << std::endl;
        return;
    }
    throw std::runtime_error ("Model config is an unsupported version " + version + ".");
}
} // namespace nam
