#include "SettingsFile.h"

#include "processor/SettingsWriter.h"

namespace kestruneamp::standalone
{
namespace
{
constexpr int writeAfterMs = 3000;

juce::PropertiesFile::Options optionsOf (const juce::String& product)
{
    juce::PropertiesFile::Options options;
    options.applicationName = product;
    options.filenameSuffix = ".settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // the file's own pause writes it, through the settings writer
    return options;
}
} // namespace

SettingsFile::SettingsFile (const juce::File& file, const juce::String& productName)
    : juce::PropertiesFile (file, optionsOf (productName)), product (productName)
{
}

SettingsFile::~SettingsFile()
{
    store();
    setNeedsToBeSaved (false); // the framework's own write, on its way out, would fail without a word
}

void SettingsFile::propertyChanged()
{
    juce::PropertiesFile::propertyChanged();
    pause.startTimer (writeAfterMs);
}

void SettingsFile::Pause::timerCallback()
{
    stopTimer();
    file.store();
}

bool SettingsFile::store()
{
    pause.stopTimer();
    const juce::ScopedLock lock (getLock());
    if (! needsToBeSaved())
        return true;

    // The framework's own form of the file, which it reads back at the next start: one VALUE per
    // key, a value that is XML (the audio setup) as a child element, any other as its "val".
    juce::XmlElement document ("PROPERTIES");
    const auto& values = getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = document.createNewChildElement ("VALUE");
        element->setAttribute ("name", values.getAllKeys()[i]);
        if (auto xml = juce::parseXML (values.getAllValues()[i]))
            element->addChildElement (xml.release());
        else
            element->setAttribute ("val", values.getAllValues()[i]);
    }

    const auto written = wendmark::appkit::writeSettingsFile (getFile(), [&document] (juce::OutputStream& out) { document.writeTo (out, {}); });
    if (written.failed())
    {
        wendmark::appkit::reportUnsaved ({ product, getFile(), written.getErrorMessage() });
        return false;
    }
    wendmark::appkit::reportSaved (getFile());
    setNeedsToBeSaved (false);
    return true;
}
} // namespace kestruneamp::standalone
