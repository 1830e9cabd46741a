// The standalone application's settings file: written in the form the framework reads back at the
// next start, and, when it cannot be written, said once with the file and why while the values
// stay in the application.
#include "CapturedErrors.h"
#include "SettingsFile.h"
#include "processor/SettingsWriter.h"

#include <gtest/gtest.h>

namespace settingsfile
{
using kestrune::testing::CapturedErrors;
using kestruneamp::standalone::SettingsFile;

juce::File homeFile (const char* path)
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (path);
}

juce::PropertiesFile frameworkReading (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return { file, options };
}
} // namespace settingsfile

using namespace settingsfile;

TEST (SettingsFile, whatItWritesTheFrameworkReadsBackValuesAndXmlAlike)
{
    const auto file = homeFile ("Settings/App.settings");
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "ALSA");
    setup.createNewChildElement ("MIDIINPUT")->setAttribute ("name", "Keys & \"Pads\"");
    {
        SettingsFile settings (file, "App");
        settings.setValue ("windowX", 200);
        settings.setValue ("audioSetup", &setup);
        ASSERT_TRUE (settings.store());
        settings.setValue ("filterState", "12.abc"); // written on the way out
    }

    auto read = frameworkReading (file);
    EXPECT_EQ (read.getIntValue ("windowX"), 200);
    EXPECT_EQ (read.getValue ("filterState"), "12.abc");
    const auto readSetup = read.getXmlValue ("audioSetup");
    ASSERT_NE (readSetup, nullptr);
    EXPECT_TRUE (readSetup->isEquivalentTo (&setup, false));
}

TEST (SettingsFile, aFileThatCannotBeWrittenIsSaidOnceAndItsValuesStayUntilItCanBe)
{
    const auto blocker = homeFile ("Blocked");
    ASSERT_TRUE (blocker.replaceWithText ("a file where the folder belongs"));
    const auto file = blocker.getChildFile ("App.settings");
    const CapturedErrors errors;
    SettingsFile settings (file, "App");
    settings.setValue ("windowX", 200);

    EXPECT_FALSE (settings.store());
    settings.setValue ("windowY", 150);
    EXPECT_FALSE (settings.store());
    const std::vector<std::string> said { "App: could not write the settings file \"" + file.getFullPathName().toStdString()
                                          + "\" (its folder could not be made: File exists); what changed holds only until the program ends" };
    EXPECT_EQ (errors.lines(), said);
    const auto notice = wendmark::appkit::takeUnsavedNotice();
    ASSERT_TRUE (notice.has_value());
    EXPECT_EQ (notice->file, file);
    EXPECT_EQ (settings.getIntValue ("windowX"), 200);

    ASSERT_TRUE (blocker.deleteFile());
    EXPECT_TRUE (settings.store());
    EXPECT_EQ (errors.lines(), said);
    auto read = frameworkReading (file);
    EXPECT_EQ (read.getIntValue ("windowX"), 200);
    EXPECT_EQ (read.getIntValue ("windowY"), 150);
}
