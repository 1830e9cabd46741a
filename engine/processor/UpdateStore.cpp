#include "UpdateStore.h"

#include "platform/FilePaths.h"
#include "platform/Folders.h"
#include "platform/KeptUntilUnload.h"

#include <map>
#include <mutex>

namespace kestruneamp::prefs
{
namespace
{
using wendmark::platform::fileOf;
using wendmark::platform::makerFolder;

// The lock's file lives in the platform's lock folder: the framework takes a name that is an
// absolute path as the path of its lock file.
juce::String lockPathFor (const juce::String& lockName)
{
    return fileOf (wendmark::platform::userLockFolder()).getChildFile (lockName).getFullPathName();
}
} // namespace

std::shared_ptr<UpdateStore> UpdateStore::forProduct (const juce::String& productName)
{
    static std::mutex registryMutex;
    static auto& registry = wendmark::platform::keptUntilUnload (std::make_unique<std::map<std::string, std::weak_ptr<UpdateStore>>>());

    const std::lock_guard<std::mutex> guard (registryMutex);
    auto& entry = registry[productName.toStdString()];

    if (auto live = entry.lock())
        return live;

    std::shared_ptr<UpdateStore> store (new UpdateStore (productName));
    entry = store;
    return store;
}

UpdateStore::UpdateStore (const juce::String& name)
    : productName (name),
      lockName (name + ".update.settings"),
      lock (lockPathFor (lockName))
{
    options.applicationName = "update";
    options.filenameSuffix = "settings";
    options.folderName = juce::String (makerFolder) + "/" + productName;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = &lock;
}

UpdateStore::~UpdateStore() = default;

juce::PropertiesFile* UpdateStore::userSettings()
{
    if (options.applicationName.isEmpty())
        return nullptr;

    if (userFile == nullptr)
    {
        const auto fileName = options.applicationName + "." + options.filenameSuffix;
        const auto tail = juce::String (makerFolder) + "/" + productName + "/" + fileName;

        auto machineOptions = options;
        machineOptions.commonToAllUsers = true;
        machineFile = std::make_unique<juce::PropertiesFile> (
            fileOf (wendmark::platform::machineApplicationSupport (makerFolder)).getChildFile (tail), machineOptions);
        userFile = std::make_unique<juce::PropertiesFile> (
            fileOf (wendmark::platform::userApplicationSupport()).getChildFile (tail), options);
        userFile->setFallbackPropertySet (machineFile.get());
    }

    return userFile.get();
}
} // namespace kestruneamp::prefs
