#include "Slug.h"

namespace kestruneamp::face
{
juce::String slug (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (static_cast<size_t> (text.length()));
    for (auto c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // A run of dashes becomes one as it is built, which is what folding "--" to "-" until
        // none is left gives.
        if (kept)
            result += c;
        else if (! result.endsWithChar ('-'))
            result += '-';
    }
    return result.trimCharactersAtStart ("-").trimCharactersAtEnd ("-");
}
} // namespace kestruneamp::face
