#include "StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <cstring>
#include <set>

namespace kestruneamp::stateblob
{
namespace
{
constexpr juce::uint32 magic = 0x21324356; // "VC2!" read as a little-endian number

// Each lead byte followed by as many continuation bytes as it announces: the framework's text
// pointer steps over that many bytes without looking, so a broken sequence would carry it past
// the end of the text. Each character in its shortest form: the framework counts a character's
// bytes by its value, so a longer form would be cut short when the state is written again.
bool wellFormedUtf8 (const char* text)
{
    const auto* p = reinterpret_cast<const std::uint8_t*> (text);

    while (*p != 0)
    {
        const auto lead = *p++;
        if (lead < 0x80)
            continue;

        if (lead < 0xc2 || lead >= 0xf8)
            return false;
        if ((lead == 0xe0 && *p < 0xa0) || (lead == 0xf0 && *p < 0x90))
            return false;

        const int following = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2
                                                              : 1;
        for (int i = 0; i < following; ++i)
            if ((*p++ & 0xc0) != 0x80)
                return false;
    }

    return true;
}

bool isDigit (char c, bool hex)
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Every "&" begins one of the references the framework's reader resolves to one character: the
// five named ones (in any letter case, as that reader compares them) or a character number of at
// most 12 decimal or 8 hexadecimal digits. Other names would send the reader to a document type
// declaration, whose entities it expands without limit.
bool plainEntities (const char* text)
{
    static const char* const names[] { "amp;", "quot;", "apos;", "lt;", "gt;" };

    for (const char* p = text; *p != 0; ++p)
    {
        if (*p != '&')
            continue;

        const char* after = p + 1;
        bool known = false;

        for (const char* name : names)
        {
            const auto length = static_cast<int> (std::strlen (name));
            if (juce::CharPointer_UTF8 (after).compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                known = true;
                break;
            }
        }

        if (! known && *after == '#')
        {
            const bool hex = after[1] == 'x' || after[1] == 'X';
            const char* digits = after + (hex ? 2 : 1);
            int count = 0;
            while (isDigit (digits[count], hex))
                ++count;

            known = count >= 1 && count <= (hex ? 8 : 12) && digits[count] == ';';
        }

        if (! known)
            return false;
    }

    return true;
}

// Each property once: the framework's reader keeps every attribute, its writer only the last of
// a name, so a property named twice would save otherwise than it restores. An attribute named
// "base64:" and a name becomes that property when its value holds a dot.
//
// Such a value declares its byte count before the dot, and the reader allocates that count
// before it decodes anything. Allowed: 1 to 10 digits and no more bytes than the text after the
// dot can hold.
bool plainElements (const juce::XmlElement& element)
{
    std::set<juce::String> names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        auto name = element.getAttributeName (i);
        const auto& value = element.getAttributeValue (i);
        const auto dot = value.indexOfChar ('.');

        if (name.startsWith ("base64:") && dot >= 0)
        {
            name = name.substring (7);
            const auto count = value.substring (0, dot);
            if (count.isEmpty() || count.length() > 10 || ! count.containsOnly ("0123456789"))
                return false;

            const auto capacity = (static_cast<juce::int64> (value.length() - dot - 1) * 3) / 4 + 1;
            if (count.getLargeIntValue() > capacity)
                return false;
        }

        if (! names.insert (name).second)
            return false;
    }

    for (const auto* child : element.getChildIterator())
        if (! plainElements (*child))
            return false;

    return true;
}

// A step-by-step copy of the framework's XML reader (XmlDocument) that builds nothing and only
// counts how deeply it would nest. The reader calls itself once per level, so a deep text would
// overflow the caller's stack: a host thread's stack may be small.
class NestingProbe
{
public:
    explicit NestingProbe (const juce::String& text) : input (text.getCharPointer()) {}

    int run()
    {
        if (input.isEmpty() || ! readHeader() || ! skipDocumentType())
            return 0;

        if (startElement() != Started::open)
            return deepest;

        while (depth > 0 && deepest <= maxNesting && ! endless)
            readChildStep();

        return deepest;
    }

    // The reader would go round for ever: a turn of its loop over an element's content ended
    // where it began, and the next turn would do the same.
    bool readsForEver() const noexcept { return endless; }

private:
    enum class Started
    {
        none,
        closed,
        open
    };

    static bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        static const juce::uint32 legal[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };
        if (c >= 0 && c < 160)
            return (legal[c >> 5] & (juce::uint32 (1) << (c & 31))) != 0;
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    juce::CharPointer_UTF8 endOfToken (juce::CharPointer_UTF8 p) const noexcept
    {
        while (isIdentifierChar (*p))
            ++p;
        return p;
    }

    juce::juce_wchar readNextChar() noexcept
    {
        const auto c = input.getAndAdvance();
        if (c == 0)
        {
            outOfData = true;
            --input;
        }
        return c;
    }

    // White space, comments and processing instructions.
    void skipWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }

            if (*input != '<')
                return;

            const bool comment = input[1] == '!' && input[2] == '-' && input[3] == '-';
            if (! comment && input[1] != '?')
                return;

            input += comment ? 4 : 2;
            const auto close = input.indexOf (juce::CharPointer_ASCII (comment ? "-->" : "?>"));
            if (close < 0)
            {
                outOfData = true;
                return;
            }
            input += close + (comment ? 3 : 2);
        }
    }

    bool readHeader()
    {
        skipWhiteSpace();

        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            const auto end = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));
            if (end.isEmpty())
                return false;

            input = end + 2;
            skipWhiteSpace();
        }
        return true;
    }

    bool skipDocumentType()
    {
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) != 0)
            return true;

        input += 9;
        for (int open = 1; open > 0;)
        {
            const auto c = readNextChar();
            if (outOfData)
                return false;
            open += c == '<' ? 1 : c == '>' ? -1
                                            : 0;
        }
        return true;
    }

    // The screened references all end at their ";".
    void skipEntity()
    {
        const auto end = input.indexOf ((juce::juce_wchar) ';');
        if (end < 0)
            outOfData = true;
        else
            input += end + 1;
    }

    void skipQuotedString()
    {
        const auto quote = readNextChar();

        while (! outOfData)
        {
            const auto c = readNextChar();
            if (c == quote)
                return;

            --input;

            if (c == '&')
            {
                skipEntity();
                continue;
            }

            for (;;)
            {
                const auto character = *input;
                if (character == quote)
                {
                    ++input;
                    return;
                }
                if (character == '&')
                    break;
                if (character == 0)
                {
                    outOfData = true;
                    break;
                }
                ++input;
            }
        }
    }

    // An element's tag and attributes. Open: its content follows, one level deeper.
    Started startElement()
    {
        skipWhiteSpace();
        if (outOfData || *input != '<')
            return Started::none;

        ++input;
        auto end = endOfToken (input);
        if (end == input)
        {
            skipWhiteSpace();
            end = endOfToken (input);
            if (end == input)
                return Started::none;
        }

        input = end;
        deepest = std::max (deepest, ++depth);

        for (;;)
        {
            skipWhiteSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                break;
            }

            if (c == '>')
            {
                ++input;
                return Started::open;
            }

            if (! isIdentifierChar (c))
                break;

            input = endOfToken (input);
            skipWhiteSpace();
            if (readNextChar() != '=')
                break;

            skipWhiteSpace();
            if (*input != '"' && *input != '\'')
                break;

            skipQuotedString();
        }

        --depth;
        return Started::closed;
    }

    // One turn of the reader's loop over an element's content; the element ends when the loop does.
    void readChildStep()
    {
        const auto beforeSpace = input;
        skipWhiteSpace();

        if (outOfData)
        {
            --depth;
            return;
        }

        if (*input == '<')
        {
            if (input[1] == '/')
            {
                const auto close = input.indexOf ((juce::juce_wchar) '>');
                if (close >= 0)
                    input += close + 1;
                --depth;
                return;
            }

            if (input[1] == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
            {
                input += 9;
                const auto close = input.indexOf (juce::CharPointer_ASCII ("]]>"));
                if (close < 0)
                    outOfData = true;
                else
                    input += close + 3;
                return;
            }

            if (startElement() == Started::none)
                --depth;
            return;
        }

        // Text: the reader steps back over the white space, comments and processing instructions
        // it skipped. Text that begins with a processing instruction is read as nothing (the text
        // reader stops at its "<"), so the turn ends where it began.
        input = beforeSpace;
        readText();
        endless = ! outOfData && input == beforeSpace;
    }

    void readText()
    {
        for (;;)
        {
            const auto c = *input;

            if (c == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));
                    if (close < 0)
                    {
                        outOfData = true;
                        --depth;
                        return;
                    }
                    input += close + 3;
                    continue;
                }
                return;
            }

            if (c == 0)
            {
                outOfData = true;
                --depth;
                return;
            }

            if (c == '&')
            {
                skipEntity();
                if (outOfData)
                {
                    --depth;
                    return;
                }
                continue;
            }

            while (*input != '<' && *input != '&' && *input != 0)
                ++input;
        }
    }

    juce::CharPointer_UTF8 input;
    bool outOfData = false;
    int depth = 0;
    int deepest = 0;
    bool endless = false;
};
} // namespace

int nestingDepth (const juce::String& text)
{
    return NestingProbe (text).run();
}

juce::ValueTree read (const void* data, int size)
{
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return {};

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, std::min (size - 8, length));
    if (! wellFormedUtf8 (text.toRawUTF8()) || ! plainEntities (text.toRawUTF8()))
        return {};

    NestingProbe probe (text);
    if (probe.run() > maxNesting || probe.readsForEver())
        return {};

    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! plainElements (*xml))
        return {};

    return juce::ValueTree::fromXml (*xml);
}

juce::MemoryBlock write (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}
} // namespace kestruneamp::stateblob
