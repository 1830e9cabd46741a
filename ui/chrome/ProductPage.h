#pragma once

#include "processor/Product.h"

#include <juce_core/juce_core.h>

namespace kestruneamp
{
// The maker's web site.
inline constexpr char makerSite[] = "https://vashtrel.com";

// The product's web page: the maker's site, "/wendmark/", "bass-amps" for the bass chain (kind 1)
// else "amps", "/", the product name in lower case, and the campaign tags naming the product and
// whether it runs as an application or a plug-in.
juce::String productPageUrl (const Product& product, bool runsAsApplication);
} // namespace kestruneamp
