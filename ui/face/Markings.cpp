#include "Markings.h"

namespace kestruneamp::face
{
juce::String KeyAssignment::fullCaption() const
{
    return captionPrefix.isNotEmpty() ? captionPrefix + " " + caption : caption;
}
} // namespace kestruneamp::face
