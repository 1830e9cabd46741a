#include "processor/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

using namespace kestruneamp;

namespace
{
// A blob as the framework writes it around the text: magic, length (size - 9), text, zero byte.
// The text is given as bytes, which need not be well-formed UTF-8.
juce::MemoryBlock bytesBlob (const char* text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (std::strlen (text)));
    out.write (text, std::strlen (text));
    out.writeByte (0);
    return blob;
}

juce::MemoryBlock blobOf (const juce::String& text) { return bytesBlob (text.toRawUTF8()); }

juce::ValueTree read (const juce::MemoryBlock& blob)
{
    return stateblob::read (blob.getData(), static_cast<int> (blob.getSize()));
}

juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

// Whether the blob is accepted, read on a thread of its own so that a read that never ends fails
// the test instead of freezing it: that thread is then left running with its own copy.
std::optional<bool> acceptedWithin (const juce::MemoryBlock& blob, std::chrono::seconds limit)
{
    struct Job
    {
        juce::MemoryBlock blob;
        std::promise<bool> accepted;
    };
    auto job = std::make_shared<Job>();
    job->blob = blob;
    auto accepted = job->accepted.get_future();
    std::thread ([job] { job->accepted.set_value (read (job->blob).isValid()); }).detach();

    if (accepted.wait_for (limit) != std::future_status::ready)
        return std::nullopt;
    return accepted.get();
}

juce::MemoryBlock fromBase64 (const char* text)
{
    juce::MemoryOutputStream bytes;
    juce::Base64::convertFromBase64 (bytes, text);
    return bytes.getMemoryBlock();
}

int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;
    for (const auto* child : element.getChildIterator())
        deepest = std::max (deepest, depthOf (*child));
    return deepest + 1;
}
} // namespace

TEST (StateBlob, readsWhatTheFrameworkWritesAndWritesWhatItReads)
{
    juce::ValueTree tree ("Workspace");
    tree.setProperty ("active", 2, nullptr);
    tree.setProperty ("name", juce::String::fromUTF8 ("Bässe & \"Höhen\" <1>\n"), nullptr);
    juce::ValueTree ir ("IR");
    const char bytes[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    ir.setProperty ("data", juce::MemoryBlock (bytes, sizeof (bytes)), nullptr);
    tree.appendChild (ir, nullptr);

    const auto blob = stateblob::write (tree);
    juce::MemoryBlock framework;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), framework);
    EXPECT_EQ (blob, framework);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (blob.getData(), 4)), blob.getSize() - 9);

    const auto back = read (blob);
    ASSERT_TRUE (back.isValid());
    EXPECT_TRUE (back.isEquivalentTo (tree));
    EXPECT_EQ (*back.getChild (0).getProperty ("data").getBinaryData(), juce::MemoryBlock (bytes, sizeof (bytes)));
}

TEST (StateBlob, refusesWhatIsNotAStateBlob)
{
    const auto good = blobOf ("<state a=\"1\"/>");

    auto withLength = [&good] (juce::uint32 length) {
        auto blob = good;
        static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return blob;
    };
    auto withMagic = [&good] {
        auto blob = good;
        static_cast<char*> (blob.getData())[2] = 'X';
        return blob;
    };

    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
    } cases[] {
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "no bytes", {} },
        { "another magic", withMagic() },
        { "a length of 0", withLength (0) },
        { "a length above 2^31", withLength (0x80000000u) },
        { "unreadable XML", blobOf ("<state a=\"1\"><b/>") },
        { "text that is not XML", blobOf ("state") },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (read (c.blob).isValid()) << c.what;

    EXPECT_FALSE (stateblob::read (nullptr, 100).isValid());
    EXPECT_TRUE (read (good).isValid());
}

TEST (StateBlob, readsTheTextUpToTheEndOfTheDataOrItsFirstZeroByte)
{
    auto blob = blobOf ("<state a=\"1\"/>");
    static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian (juce::uint32 (100000));
    EXPECT_TRUE (read (blob).isValid()); // the length is larger than the data

    auto cut = blobOf ("<state a=\"1\"/>garbage");
    static_cast<char*> (cut.getData())[8 + 14] = 0;
    EXPECT_EQ (read (cut).getProperty ("a").toString(), "1");

    auto shorter = blobOf ("<state a=\"1\"/><more/>");
    static_cast<juce::uint32*> (shorter.getData())[1] = juce::ByteOrder::swapIfBigEndian (juce::uint32 (14));
    EXPECT_TRUE (read (shorter).isValid());
}

TEST (StateBlob, refusesTextTheFrameworksReaderWouldHandleUnsafely)
{
    juce::MemoryBlock lead = blobOf ("<state a=\"x\"/>");
    static_cast<char*> (lead.getData())[8 + 10] = static_cast<char> (0xf0); // a four-byte lead before the quote

    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
        bool accepted;
    } cases[] {
        { "nesting within the limit", blobOf (nested (stateblob::maxNesting)), true },
        { "nesting beyond the limit", blobOf (nested (stateblob::maxNesting + 1)), false },
        { "a broken UTF-8 sequence", lead, false },
        { "a character in the shortest forms of each length", bytesBlob ("<state a=\"\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80\"/>"), true },
        { "a two-byte form of a one-byte character", bytesBlob ("<state><P\xc1\xad id=\"x\"/></state>"), false },
        { "a three-byte form of a two-byte character", bytesBlob ("<state a=\"\xe0\x9f\xbf\"/>"), false },
        { "a four-byte form of a three-byte character", bytesBlob ("<state a=\"\xf0\x8f\xbf\xbf\"/>"), false },
        { "named character references", blobOf ("<state a=\"&amp;&LT;&quot;&apos;&gt;&#233;&#x10FFFF;\"/>"), true },
        { "an entity of a document type", blobOf ("<!DOCTYPE s [<!ENTITY e \"&e;&e;\">]><state a=\"&e;\"/>"), false },
        { "an unknown entity", blobOf ("<state a=\"&nbsp;\"/>"), false },
        { "a character number of 13 digits", blobOf ("<state a=\"&#1234567890123;\"/>"), false },
        { "a binary value that says it is larger than its text", blobOf ("<state base64:data=\"2000000000.AAAA\"/>"), false },
        { "a binary value with a negative size", blobOf ("<state base64:data=\"-1.AAAA\"/>"), false },
        { "a binary value that fits its text", blobOf ("<state base64:data=\"3.AAAA\"/>"), true },
        { "a property given twice", blobOf ("<state><PARAM id=\"in_trim\" value=\"x\" value=\"4\"/></state>"), false },
        { "a property given as text and as bytes", blobOf ("<state data=\"x\" base64:data=\"3.AAAA\"/>"), false },
        { "a base-64 name without bytes", blobOf ("<state data=\"x\" base64:data=\"AAAA\"/>"), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (read (c.blob).isValid(), c.accepted) << c.what;

    EXPECT_EQ (read (blobOf ("<state a=\"&#233;\"/>")).getProperty ("a").toString(), juce::String::charToString (0xe9));
}

TEST (StateBlob, aDeepBlobIsRefusedWithoutOverflowingASmallStack)
{
    // Host threads may have small stacks: the reader must not recurse through a made-up blob.
    const auto blob = blobOf (nested (100000));
    bool valid = true;
    std::thread host ([&] { valid = read (blob).isValid(); }); // the default stack of a thread
    host.join();
    EXPECT_FALSE (valid);
}

TEST (StateBlob, theNestingProbeNeverCountsLessThanTheReaderNests)
{
    const char* texts[] {
        "<a><b><c/></b></a>",
        "<?xml version=\"1.0\"?><!-- x --><a><?p?><b x='1' y=\"<c>\"><![CDATA[<d><e>]]><c></c></b></a>",
        "< a>< b><  c/></b></a>",
        "<a><b x=\"&lt;c&gt;\">text &amp; more<c/></b></a>",
        "<a><b x><c><d/></c></b></a>", // an attribute without value ends its element
        "<a><b x=1><c><d/></c></b></a>",
        "<a><b><c></a><d><e/></d>",
        "<a></><b><c/></b></a>",
        "<a><b/><c><d></d></c></a>",
    };

    for (const auto* text : texts)
    {
        const auto probe = stateblob::nestingDepth (text);
        juce::XmlDocument document (text);
        if (const auto xml = document.getDocumentElement())
        {
            EXPECT_GE (probe, depthOf (*xml)) << text;
        }
        EXPECT_GE (probe, 1) << text;
    }

    EXPECT_EQ (stateblob::nestingDepth ("<a><b><c/></b><b/></a>"), 3);
}

TEST (StateBlob, refusesAtOnceTextTheFrameworksReaderWouldReadForEver)
{
    // In an element, text that begins with a processing instruction sends the framework's reader
    // back to where it started, again and again; a preset or host state made so would freeze the
    // thread that restores it. The last blob came from the state fuzz target.
    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
        bool accepted;
    } cases[] {
        { "text after a processing instruction", blobOf ("<state><?p?>x</state>"), false },
        { "text after white space, a comment and a processing instruction",
          blobOf ("<state>a <!-- c --> <?p?> b</state>"), false },
        { "an element after a processing instruction", blobOf ("<state><?p?> <b/></state>"), true },
        { "text around a comment", blobOf ("<state>a<!-- c -->b</state>"), true },
        { "a found blob",
          fromBase64 ("VkMyIawBAAA8P3htbCB2ZXJzaW9uPSIxLjAiIGVuY29kaW5nPSJVVEYtOBkiPz4gPFdvcmtzcGFjZSBzbWE9IhEiIGNvdW50PSI0"
                      "IiBhY3RpdmU9IjUiIGNoYWluPSJiYXNzIiBpbnB1dD0ibGVmdCI+PExpdmU+PHN0YXRlIGNhYl9vcGVuaW5nPUE8P3htbCB2ZXJz"
                      "aW9uPSIxLjAiIGVuY29kaW5nPSJVVEYtOBkiPz5vPFdrIHJzcGFjZSBzbWE9IhEiIGNvdW50PSI0IiBhY3RpdmU9IjUiIGNoYWlu"
                      "PSJiYXNzIiBpbnB1dD0ibGVmdCI+PExSQU0gaWRoZXIgJmFtcDsgbW9yZSAmIzIzMzsiLz48L1NuYXA+PC9TbmFwcz48L1dvcmtz"
                      "cGFjZT4A"),
          false },
    };

    for (const auto& c : cases)
    {
        const auto accepted = acceptedWithin (c.blob, std::chrono::seconds (10));
        ASSERT_TRUE (accepted.has_value()) << c.what << ": the read did not end";
        EXPECT_EQ (*accepted, c.accepted) << c.what;
    }
}
