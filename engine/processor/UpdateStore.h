#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace kestruneamp::prefs
{
// The stored update result of one product: "update.settings", a properties file in XML form in
// the product's folder under the maker's folder of the user's application support, with the
// machine-wide file of the same name as its read-only fallback. An inter-process lock named after
// the product guards the file against other processes of the product. One store per product name
// in a process, shared by every processor of that product. Message thread.
class UpdateStore
{
public:
    // The live store of the product, or a new one when none is alive.
    static std::shared_ptr<UpdateStore> forProduct (const juce::String& productName);

    // The user's properties file (the update checker's store); opened on first use.
    juce::PropertiesFile* userSettings();

    const juce::String& getLockName() const noexcept { return lockName; }

    ~UpdateStore();

    UpdateStore (const UpdateStore&) = delete;
    UpdateStore& operator= (const UpdateStore&) = delete;

private:
    explicit UpdateStore (const juce::String& productName);

    const juce::String productName;
    const juce::String lockName;
    juce::InterProcessLock lock;
    juce::PropertiesFile::Options options;
    std::unique_ptr<juce::PropertiesFile> machineFile; // fallback of the user file; never written
    std::unique_ptr<juce::PropertiesFile> userFile;
};
} // namespace kestruneamp::prefs
