#pragma once

#include "platform/InterProcessLock.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace kestruneamp
{
struct Product;
}

namespace wendmark::appkit
{
// The machine-only settings of one product, kept in "settings.json" in the product's folder under
// the user's application-support folder. Every process running the product shares the file: each
// access takes a process lock and an inter-process lock (within one 2 s budget), and a change
// rewrites the whole file through a temporary file that replaces it. The store caches nothing and
// knows no keys. Message thread (and the processor's constructor); never the audio thread.
class SettingsStore
{
public:
    // What lock() took: either both locks or nothing.
    struct LockToken
    {
        wendmark::platform::InterProcessLock* interProcessLock = nullptr;
        bool holdsProcessLock = false;
        bool holdsInterProcessLock = false;
        bool locked = false;
    };

    // The product's store, created on first use; it lives until the binary goes
    // (platform/KeptUntilUnload.h).
    static SettingsStore& forProduct (const kestruneamp::Product& product);

    // The stored value of the key, or defaultValue when the settings object has no such member.
    // Reads the file even when the locks cannot be taken within 2 s.
    juce::var get (const juce::Identifier& key, const juce::var& defaultValue) const;

    // Sets one member of the settings object, replacing any old value.
    void set (const juce::Identifier& key, const juce::var& value) const;

    // Read-modify-write of the whole file under both locks. The change function receives the
    // settings object and may set or remove members. Dropped when the locks cannot be taken in
    // time, the existing file cannot be read or the new one cannot be written, which leave the old
    // file whole and are said once (SettingsWriter.h); a file that does not parse as an object is
    // kept as "settings.json.bak" before it is replaced.
    void update (const std::function<void (juce::DynamicObject&)>& change) const;

    juce::File settingsFile() const;

    // The parsed settings object, or a new empty object (no locking of its own).
    juce::var readAll() const;

    static LockToken lock (wendmark::platform::InterProcessLock& interProcessLock);
    static void unlock (const LockToken& token);

    const juce::String& getLockName() const noexcept { return lockName; }

    static constexpr int lockBudgetMs = 2000;

    SettingsStore (const SettingsStore&) = delete;
    SettingsStore& operator= (const SettingsStore&) = delete;

private:
    SettingsStore (juce::String maker, juce::String product, juce::File folder);

    enum class FileState
    {
        missing,
        object,
        malformed,
        unreadable
    };
    juce::var readObject (FileState& state) const;
    // The change written into the file, under the locks; why not, when it was not.
    juce::Result rewrite (const juce::File& file, const std::function<void (juce::DynamicObject&)>& change) const;

    const juce::String maker;
    const juce::String product;
    const juce::File folder;
    const juce::String lockName;
    mutable wendmark::platform::InterProcessLock interProcessLock;
};

// The name of a settings file's inter-process lock: "wendmark.settings." and the lower-case
// hexadecimal 64-bit hash (h = h * 101 + code point) of the lower-cased full path.
juce::String settingsLockName (const juce::File& settingsFile);
} // namespace wendmark::appkit
