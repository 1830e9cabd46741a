#include "SettingsStore.h"

#include "Product.h"
#include "SettingsWriter.h"
#include "platform/Folders.h"
#include "platform/KeptUntilUnload.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>

namespace wendmark::appkit
{
namespace
{
// Serialises all settings access in the process, for every product. Taken only by polling.
// Trivially destroyed, so it stays usable while the binary's other statics go.
std::recursive_mutex& settingsProcessLock()
{
    static_assert (std::is_trivially_destructible_v<std::recursive_mutex>);
    static std::recursive_mutex lock;
    return lock;
}

juce::File userApplicationSupport()
{
    return juce::File (juce::String (wendmark::platform::userApplicationSupport().string()));
}

juce::String toHex64 (juce::uint64 value)
{
    if (value == 0)
        return "0";

    juce::String text;
    while (value != 0)
    {
        text = juce::String::charToString ("0123456789abcdef"[value & 15u]) + text;
        value >>= 4;
    }
    return text;
}
} // namespace

juce::String settingsLockName (const juce::File& settingsFile)
{
    const auto path = settingsFile.getFullPathName().toLowerCase();
    juce::uint64 hash = 0;

    for (auto p = path.getCharPointer(); ! p.isEmpty();)
        hash = hash * 101u + static_cast<juce::uint64> (p.getAndAdvance());

    return "wendmark.settings." + toHex64 (hash);
}

SettingsStore::SettingsStore (juce::String makerName, juce::String productName, juce::File baseFolder)
    : maker (std::move (makerName)),
      product (std::move (productName)),
      folder (std::move (baseFolder)),
      lockName (settingsLockName (settingsFile())),
      interProcessLock (lockName.toStdString())
{
}

SettingsStore& SettingsStore::forProduct (const kestruneamp::Product& productRecord)
{
    static std::mutex registryMutex;
    static auto& registry = wendmark::platform::keptUntilUnload (std::make_unique<std::map<juce::String, std::unique_ptr<SettingsStore>>>());

    const std::lock_guard<std::mutex> guard (registryMutex);
    const juce::String name (juce::CharPointer_UTF8 (productRecord.name != nullptr ? productRecord.name : ""));

    auto& slot = registry[name];
    if (slot == nullptr)
        slot.reset (new SettingsStore (wendmark::platform::makerFolder, name, userApplicationSupport()));

    return *slot;
}

juce::File SettingsStore::settingsFile() const
{
    const auto base = folder == juce::File() ? userApplicationSupport() : folder;
    return base.getChildFile (maker).getChildFile (product).getChildFile ("settings.json");
}

SettingsStore::LockToken SettingsStore::lock (wendmark::platform::InterProcessLock& ipLock)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds (lockBudgetMs);
    LockToken token;
    token.interProcessLock = &ipLock;

    while (! settingsProcessLock().try_lock())
    {
        if (clock::now() >= deadline)
            return token;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - clock::now()).count();

    if (! ipLock.enter (static_cast<int> (std::max<long long> (1, left))))
    {
        settingsProcessLock().unlock();
        return token;
    }

    token.holdsProcessLock = true;
    token.holdsInterProcessLock = true;
    token.locked = true;
    return token;
}

void SettingsStore::unlock (const LockToken& token)
{
    if (token.holdsInterProcessLock && token.interProcessLock != nullptr)
        token.interProcessLock->exit();

    if (token.holdsProcessLock)
        settingsProcessLock().unlock();
}

juce::var SettingsStore::readObject (FileState& state) const
{
    const auto file = settingsFile();

    if (! file.existsAsFile())
    {
        state = FileState::missing;
        return new juce::DynamicObject();
    }

    juce::FileInputStream in (file);
    if (in.failedToOpen())
    {
        state = FileState::unreadable;
        return new juce::DynamicObject();
    }

    const auto text = in.readEntireStreamAsString();
    auto parsed = juce::JSON::parse (text);

    if (parsed.isObject() && parsed.getDynamicObject() != nullptr)
    {
        state = FileState::object;
        return parsed;
    }

    // An empty file holds nothing worth keeping; anything else that is not an object is.
    state = text.trim().isEmpty() ? FileState::missing : FileState::malformed;
    return new juce::DynamicObject();
}

juce::var SettingsStore::readAll() const
{
    FileState state;
    return readObject (state);
}

juce::var SettingsStore::get (const juce::Identifier& key, const juce::var& defaultValue) const
{
    const auto token = lock (interProcessLock);
    const auto object = readAll();
    unlock (token);

    const auto* dynamicObject = object.getDynamicObject();
    if (dynamicObject == nullptr || ! dynamicObject->hasProperty (key))
        return defaultValue;

    return dynamicObject->getProperty (key);
}

void SettingsStore::set (const juce::Identifier& key, const juce::var& value) const
{
    update ([&] (juce::DynamicObject& object) { object.setProperty (key, value); });
}

void SettingsStore::update (const std::function<void (juce::DynamicObject&)>& change) const
{
    const auto file = settingsFile();
    const auto written = [&] {
        const auto token = lock (interProcessLock);
        const auto result = token.locked ? rewrite (file, change) : juce::Result::fail ("another program held its lock for 2 s");
        unlock (token);
        return result;
    }();

    if (written.wasOk())
        reportSaved (file);
    else
        reportUnsaved ({ product, file, written.getErrorMessage() });
}

juce::Result SettingsStore::rewrite (const juce::File& file, const std::function<void (juce::DynamicObject&)>& change) const
{
    FileState state;
    auto object = readObject (state);

    if (state == FileState::unreadable)
        return juce::Result::fail ("it could not be read, and is left as it was");
    if (state == FileState::malformed && ! file.copyFileTo (file.getSiblingFile (file.getFileName() + ".bak")))
        return juce::Result::fail ("what it held is no settings and could not be kept as " + file.getFileName() + ".bak");

    change (*object.getDynamicObject());
    return writeSettingsFile (file, [&object] (juce::OutputStream& out) {
        out.writeText (juce::JSON::toString (object, false, 15).removeCharacters ("\r"), false, false, nullptr);
    });
}
} // namespace wendmark::appkit
