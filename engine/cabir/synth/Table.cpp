#include "cabir/synth/Table.h"

#include <algorithm>

namespace cabir::synth
{
namespace
{
std::string_view trimmedOf (std::string_view text, std::string_view characters)
{
    const auto first = text.find_first_not_of (characters);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of (characters);
    return text.substr (first, last - first + 1);
}

constexpr std::string_view lineBlanks = " \t\r";
constexpr std::string_view optionPrefix = "option ";

struct Option
{
    std::string target;
    KeyValues values;
};
} // namespace

Table parseTable (std::string_view text, const std::vector<std::string>& switchedOff)
{
    Table working;
    std::size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find ('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr (start, end - start);
        start = end + 1;

        // A comment runs from the first "#" to the end of the line, also after a value.
        line = trimmedOf (line.substr (0, line.find ('#')), lineBlanks);
        if (line.empty())
            continue;

        if (line.front() == '[' && line.back() == ']')
        {
            working.push_back ({ std::string (trimmedOf (line.substr (1, line.size() - 2), lineBlanks)), {} });
            continue;
        }

        const auto equals = line.find ('=');
        if (equals == std::string_view::npos || working.empty())
            continue;
        working.back().values[std::string (trimmedOf (line.substr (0, equals), lineBlanks))] =
            std::string (trimmedOf (line.substr (equals + 1), lineBlanks));
    }

    Table table;
    std::vector<Option> options;
    for (auto& section : working)
    {
        const std::string_view name = section.name;
        const auto colon = name.find (':');
        if (name.substr (0, optionPrefix.size()) != optionPrefix || colon == std::string_view::npos)
        {
            table.push_back (std::move (section));
            continue;
        }

        const auto optionName = trimmedOf (name.substr (optionPrefix.size(), colon - optionPrefix.size()), " ");
        if (std::find (switchedOff.begin(), switchedOff.end(), optionName) != switchedOff.end())
            continue;
        options.push_back ({ std::string (trimmedOf (name.substr (colon + 1), " ")), std::move (section.values) });
    }

    // Options change their targets' own keys, so whatever inherits a target sees them too.
    for (auto& option : options)
    {
        option.values.erase ("label");
        for (auto& section : table)
            if (section.name == option.target)
                layOver (section.values, option.values);
    }
    return table;
}

KeyValues resolveInherit (const Table& table, const std::string& name, int depth)
{
    KeyValues resolved;
    for (const auto& section : table)
    {
        if (section.name != name)
            continue;

        if (depth <= 7)
        {
            const auto inherit = section.values.find ("inherit");
            std::string_view parents = inherit == section.values.end() ? std::string_view() : std::string_view (inherit->second);
            while (! parents.empty())
            {
                const auto comma = parents.find (',');
                const auto parent = trimmedOf (parents.substr (0, comma), " ");
                parents = comma == std::string_view::npos ? std::string_view() : parents.substr (comma + 1);
                if (! parent.empty())
                    layOver (resolved, resolveInherit (table, std::string (parent), depth + 1));
            }
        }
        layOver (resolved, section.values);
    }
    return resolved;
}

void layOver (KeyValues& below, const KeyValues& above)
{
    for (const auto& [key, value] : above)
        below[key] = value;
}
} // namespace cabir::synth
