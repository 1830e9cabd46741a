#pragma once

// What the web exports' tests check of the numbers in a description: the JSON writes a whole
// number of the integer kind without a decimal point, a double always with one.
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace kestrune::testing
{
// The places ("key.key[i]") in a description that hold a number of the integer kind, leaving out
// what lies under the keys given (the counts and indices the description writes as integers).
inline std::vector<std::string> integersOutside (const juce::var& node, const juce::StringArray& integerKeys, const std::string& path = {})
{
    std::vector<std::string> found;
    const auto add = [&found] (const std::vector<std::string>& more) { found.insert (found.end(), more.begin(), more.end()); };
    if (node.isInt() || node.isInt64())
        found.push_back (path);
    else if (const auto* array = node.getArray())
        for (int i = 0; i < array->size(); ++i)
            add (integersOutside (array->getReference (i), integerKeys, path + "[" + std::to_string (i) + "]"));
    else if (auto* object = node.getDynamicObject())
        for (const auto& property : object->getProperties())
            if (! integerKeys.contains (property.name.toString()))
                add (integersOutside (property.value, integerKeys, path + "." + property.name.toString().toStdString()));
    return found;
}
} // namespace kestrune::testing
