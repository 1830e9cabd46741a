#include "UpdateChecker.h"

#include "VersionText.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace wendmark::appkit
{
namespace
{
UpdateChecker::Config clamped (UpdateChecker::Config config)
{
    config.timeoutMs = juce::jlimit (1000, 30000, config.timeoutMs);
    return config;
}

juce::String withoutLeadingV (const juce::String& tag)
{
    return tag.startsWithIgnoreCase ("v") ? tag.substring (1) : tag;
}

// The release among a list that carries the newest version under the prefix: published releases
// only (neither draft nor pre-release); among equal versions the earliest in the list.
juce::var newestTaggedRelease (const juce::Array<juce::var>& releases, const juce::String& prefix, juce::String& tag)
{
    juce::var chosen;
    juce::String chosenVersion;

    for (const auto& release : releases)
    {
        if (static_cast<bool> (release.getProperty ("draft", false)) || static_cast<bool> (release.getProperty ("prerelease", false)))
            continue;

        const auto name = release.getProperty ("tag_name", {}).toString();
        if (name.length() <= prefix.length() || ! name.startsWith (prefix))
            continue;

        const auto version = name.substring (prefix.length());
        if (! isVersionText (version) || parseVersion (version) == std::array<std::uint32_t, 3> { 0, 0, 0 })
            continue;

        if (chosenVersion.isEmpty() || isNewerVersion (chosenVersion, version))
        {
            chosen = release;
            chosenVersion = version;
        }
    }

    if (chosenVersion.isNotEmpty())
        tag = withoutLeadingV (chosenVersion);

    return chosen;
}

// The authority ("host" or "host:port", lower case) of an https address, or nothing when the text
// is no https address, carries user info or holds anything but letters, digits, dots, hyphens and
// a port in its authority, or blanks and control characters anywhere.
juce::String httpsAuthority (const juce::String& address)
{
    if (! address.startsWithIgnoreCase ("https://"))
        return {};

    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= 0x20 || *p == 0x7f)
            return {};

    const auto rest = address.substring (8);
    const auto end = rest.indexOfAnyOf ("/?#");
    const auto authority = end < 0 ? rest : rest.substring (0, end);

    if (authority.isEmpty() || ! authority.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:"))
        return {};

    return authority.toLowerCase();
}
} // namespace

UpdateChecker::UpdateChecker (Config configToUse)
    : juce::Thread (configToUse.productName + " UpdateChecker"),
      config (clamped (std::move (configToUse)))
{
}

UpdateChecker::~UpdateChecker()
{
    signalThreadShouldExit();
    cancelOpenRequest();
    // The worker ends within a second of the cancel (its watchdog and reads see the exit too), so
    // this wait never runs out and never has to kill it.
    stopThread (config.timeoutMs + 3000);
    cancelPendingUpdate();
}

void UpdateChecker::checkNow (std::function<void (const Result&)> onResult)
{
    resultCallback = std::move (onResult);

    if (isThreadRunning() || isUpdatePending())
        return;

    if (! startThread())
    {
        auto callback = std::exchange (resultCallback, nullptr);
        if (callback)
            callback (Result {});
    }
}

bool UpdateChecker::storedUpdateAvailable() const
{
    auto* file = config.store ? config.store() : nullptr;
    const auto lastSeen = file != nullptr ? file->getValue (config.lastSeenKey) : juce::String();
    return lastSeen.isNotEmpty() && isNewerVersion (config.currentVersion, lastSeen);
}

juce::String UpdateChecker::releasePageUrl() const
{
    return config.repositoryHost + "/" + config.repository + (config.tagPrefix.isNotEmpty() ? "/releases" : "/releases/latest");
}

void UpdateChecker::forgetInstalledRelease()
{
    auto* file = config.store ? config.store() : nullptr;
    if (file == nullptr)
        return;

    file->reload();
    const auto lastSeen = file->getValue (config.lastSeenKey);

    if (lastSeen.isNotEmpty() && ! isNewerVersion (config.currentVersion, lastSeen))
    {
        file->removeValue (config.lastSeenKey);
        file->saveIfNeeded();
    }
}

bool UpdateChecker::isReleasePageAddress (const juce::String& address) const
{
    const auto authority = httpsAuthority (address);
    return authority.isNotEmpty() && authority == httpsAuthority (config.repositoryHost);
}

void UpdateChecker::cancelOpenRequest()
{
    const juce::ScopedLock guard (lock);
    if (openRequest != nullptr)
        openRequest->cancel();
}

juce::String UpdateChecker::requestAddress() const
{
    return config.releaseApiRoot + "/repos/" + config.repository
           + (config.tagPrefix.isEmpty() ? "/releases/latest" : "/releases?per_page=20");
}

juce::String UpdateChecker::requestHeaders() const
{
    auto headers = "User-Agent: " + config.productName.removeCharacters (" ") + "-UpdateChecker\r\n"
                   + "Accept: application/vnd.github+json\r\n"
                   + "X-GitHub-Api-Version: 2022-11-28";

    if (! headers.endsWithChar ('\n'))
        headers << "\r\n";

    return headers;
}

juce::MemoryBlock UpdateChecker::fetchAnswer()
{
    juce::WebInputStream request (juce::URL (requestAddress()), false);
    request.withExtraHeaders (requestHeaders())
        .withConnectionTimeout (config.timeoutMs)
        .withNumRedirectsToFollow (3);

    {
        const juce::ScopedLock guard (lock);
        if (threadShouldExit())
            return {};
        openRequest = &request;
    }

    // The transport can wait longer than the time-out: a server that trickles its headers keeps
    // a connect going, one that trickles its answer keeps a read going. A watchdog cancels the
    // request at its deadline (the time-out for connecting, twice the time-out for reading) or as
    // soon as the thread is asked to exit, so the worker always ends on its own in bounded time.
    std::atomic<double> deadline { juce::Time::getMillisecondCounterHiRes() + config.timeoutMs };
    juce::WaitableEvent finished;
    std::thread watchdog ([this, &deadline, &finished] {
        while (! finished.wait (20))
        {
            if (threadShouldExit() || juce::Time::getMillisecondCounterHiRes() >= deadline.load())
            {
                cancelOpenRequest();
                return;
            }
        }
    });

    juce::MemoryOutputStream answer; // grows geometrically: a long answer is not copied over and over

    if (request.connect (nullptr) && request.getStatusCode() == 200)
    {
        const auto readingEnds = juce::Time::getMillisecondCounterHiRes() + 2.0 * config.timeoutMs;
        deadline = readingEnds;
        char chunk[1024];

        while (answer.getDataSize() < static_cast<size_t> (maxAnswerBytes) && ! threadShouldExit()
               && juce::Time::getMillisecondCounterHiRes() < readingEnds)
        {
            const auto wanted = static_cast<int> (std::min<size_t> (sizeof (chunk), static_cast<size_t> (maxAnswerBytes) - answer.getDataSize()));
            const auto got = request.read (chunk, wanted);

            if (got <= 0)
                break;

            answer.write (chunk, static_cast<size_t> (got));
        }
    }

    finished.signal();
    watchdog.join();

    const juce::ScopedLock guard (lock);
    openRequest = nullptr;
    return answer.getMemoryBlock();
}

UpdateChecker::Result UpdateChecker::readAnswer (const juce::MemoryBlock& answer) const
{
    const auto* bytes = static_cast<const char*> (answer.getData());
    const auto length = std::find (bytes, bytes + answer.getSize(), '\0') - bytes; // a NUL ends the text

    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (length)))
        return {};

    juce::var root;
    if (! juce::JSON::parse (juce::String::fromUTF8 (bytes, static_cast<int> (length)), root).wasOk())
        return {};

    juce::var release;
    juce::String tag;

    if (config.tagPrefix.isEmpty())
    {
        if (! root.isObject())
            return {};
        release = root;
        tag = release.getProperty ("tag_name", {}).toString();
    }
    else
    {
        if (! root.isArray())
            return {};
        release = newestTaggedRelease (*root.getArray(), config.tagPrefix, tag);
        if (! release.isObject())
            return {};
    }

    auto version = tag.trim();
    if (version.startsWithIgnoreCase ("v") && isVersionText (version.substring (1)))
        version = version.substring (1);

    if (version.isEmpty() || ! isVersionText (version))
        return {};

    Result result;
    result.ok = true;
    result.latestVersion = version;
    // The address comes from the network and is opened in the browser: only a page of the
    // service itself is taken as it is.
    result.releaseUrl = release.getProperty ("html_url", {}).toString();
    if (! isReleasePageAddress (result.releaseUrl))
        result.releaseUrl = releasePageUrl();
    result.releaseName = release.getProperty ("name", {}).toString();
    result.updateAvailable = isNewerVersion (config.currentVersion, version);
    return result;
}

void UpdateChecker::run()
{
    const auto answer = fetchAnswer();
    const auto result = threadShouldExit() || answer.isEmpty() ? Result {} : readAnswer (answer);

    if (threadShouldExit())
        return;

    {
        const juce::ScopedLock guard (lock);
        resultSlot = result;
    }
    triggerAsyncUpdate();
}

void UpdateChecker::handleAsyncUpdate()
{
    Result result;
    {
        const juce::ScopedLock guard (lock);
        result = resultSlot;
    }

    if (auto* file = result.ok && config.store ? config.store() : nullptr)
    {
        const auto now = juce::String (juce::Time::currentTimeMillis());

        if (result.updateAvailable && result.latestVersion.isNotEmpty())
        {
            file->setValue (config.lastSeenKey, result.latestVersion);
            file->setValue (config.lastCheckKey, now);
        }
        else
        {
            file->removeValue (config.lastSeenKey);
        }
        file->saveIfNeeded();

        file->setValue (config.lastCheckKey, now);
        file->saveIfNeeded();
    }

    if (auto callback = std::exchange (resultCallback, nullptr))
        callback (result);
}
} // namespace wendmark::appkit
