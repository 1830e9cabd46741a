#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace wendmark::appkit
{
// Asks the code-hosting service which release of the product is the latest, compares its version
// with the running build's, remembers the answer in the product's update store and hands the
// result to whoever asked. The system's only network request; it sends no credentials and keeps
// the transport's certificate checks. The query runs on the checker's own thread; the result is
// stored and delivered on the message thread. Nothing is requested until checkNow.
class UpdateChecker : private juce::Thread, private juce::AsyncUpdater
{
public:
    struct Result
    {
        bool ok = false;              // the service answered with a release whose version is valid
        bool updateAvailable = false; // latestVersion is newer than the current version
        juce::String latestVersion;   // three dot-separated numbers, no prefix, no "v"
        juce::String releaseUrl;      // the release's https page on repositoryHost, else releasePageUrl()
        juce::String releaseName;
    };

    struct Config
    {
        juce::String repository; // owner/name of the release query
        juce::String tagPrefix;  // empty: ask for the latest release; else scan the release list
        juce::String productName;
        juce::String currentVersion;
        std::function<juce::PropertiesFile*()> store;
        juce::String lastSeenKey;
        juce::String lastCheckKey;
        juce::String autoCheckKey;
        juce::int64 intervalMs = 86400000;
        int timeoutMs = 5000; // clamped to 1000..30000

        // The service's addresses: its REST API root and its web root. Settings, so that a test
        // can point the checker at a server of its own.
        juce::String releaseApiRoot { "https://api.github.com" };
        juce::String repositoryHost { "https://github.com" };
    };

    explicit UpdateChecker (Config config);
    ~UpdateChecker() override;

    // Starts a check unless one is running or waiting for delivery; either way onResult (which
    // replaces any callback given before) receives the result. Message thread.
    void checkNow (std::function<void (const Result&)> onResult);

    // The stored answer, without network access: a newer latest version was seen. Message thread.
    bool storedUpdateAvailable() const;

    // The release page: the service's web root, the repository, then "/releases" with a tag
    // prefix, else "/releases/latest".
    juce::String releasePageUrl() const;

    // Removes a stored latest version that is not newer than the running build, after reloading
    // the store from disk: the mark of an announced release goes once it is installed.
    void forgetInstalledRelease();

    const Config& getConfig() const noexcept { return config; }

    // A query is running on the checker's thread.
    bool isChecking() const { return isThreadRunning(); }

    // The largest answer read; longer answers are cut there (and then fail to parse).
    static constexpr int maxAnswerBytes = 1048576;

private:
    void run() override;
    void handleAsyncUpdate() override;

    juce::MemoryBlock fetchAnswer();
    Result readAnswer (const juce::MemoryBlock& answer) const;
    juce::String requestAddress() const;
    juce::String requestHeaders() const;
    // Whether an address from the answer is an https page on the service's own web host, without
    // user info: only such an address becomes the result's release page.
    bool isReleasePageAddress (const juce::String& address) const;
    // Cancels the open request, if any, so that a blocked connect or read returns. Any thread.
    void cancelOpenRequest();

    const Config config;
    std::function<void (const Result&)> resultCallback; // message thread
    juce::CriticalSection lock;
    juce::WebInputStream* openRequest = nullptr; // under lock
    Result resultSlot;                           // under lock: written by the worker, read on delivery
};
} // namespace wendmark::appkit
