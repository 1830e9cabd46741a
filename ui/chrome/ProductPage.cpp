#include "ProductPage.h"

namespace kestruneamp
{
juce::String productPageUrl (const Product& product, bool runsAsApplication)
{
    const auto name = juce::String (product.name).toLowerCase();
    return juce::String (makerSite) + "/wendmark/" + (product.chainKind == 1 ? "bass-amps" : "amps") + "/" + name
           + "?utm_source=" + name + "&utm_medium=" + (runsAsApplication ? "app" : "plugin");
}
} // namespace kestruneamp
