#include "kit/JsonDocument.h"
#include "kit/JsonForms.h"

#include <gtest/gtest.h>

namespace
{
class JsonDocument : public ::testing::Test
{
protected:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("json-document", "");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    void TearDown() override { folder.deleteRecursively(); }
};

juce::var sampleDocument()
{
    auto* document = new juce::DynamicObject();
    document->setProperty ("format", "kestruneamp-web-face");
    document->setProperty ("schema", 4);
    document->setProperty ("box", kestruneamp::face::rectJson ({ 0.5f, 1.0f, 2.25f, 0.04f }));
    document->setProperty ("list", juce::Array<juce::var> { 1, "two", juce::var() });
    document->setProperty ("name", juce::String (juce::CharPointer_UTF8 ("Z\xc3\xbcrich")));
    return document;
}
} // namespace

TEST_F (JsonDocument, isTheFrameworksMultiLineTextWithCrLfAfterEveryLineAndNoByteOrderMark)
{
    const auto target = folder.getChildFile ("places.json");
    ASSERT_TRUE (kestruneamp::face::writeJsonDocument (target, sampleDocument()));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));
    EXPECT_TRUE (text.startsWith ("{\r\n  \"format\": \"kestruneamp-web-face\",\r\n  \"schema\": 4,\r\n  \"box\": {\r\n    \"x\": 0.5,"))
        << text;
    EXPECT_TRUE (text.contains ("\"h\": 0.03999999910593033\r\n  },")) << text;
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
        {
            EXPECT_EQ (text[i - 1], '\r') << "at byte " << i;
        }
    }
    EXPECT_EQ (static_cast<const char*> (bytes.getData())[0], '{') << "no byte-order mark";
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (text), true), juce::JSON::toString (sampleDocument(), true));
}

TEST_F (JsonDocument, replacesAnOlderFileAndReportsAFailedWrite)
{
    const auto target = folder.getChildFile ("walker.json");
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("older and longer ", 500)));
    ASSERT_TRUE (kestruneamp::face::writeJsonDocument (target, juce::Array<juce::var> { 1, 2 }));
    EXPECT_EQ (target.loadFileAsString(), "[\r\n  1,\r\n  2\r\n]");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    const auto blocker = folder.getChildFile ("a-file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    EXPECT_FALSE (kestruneamp::face::writeJsonDocument (blocker.getChildFile ("places.json"), sampleDocument()));
}
