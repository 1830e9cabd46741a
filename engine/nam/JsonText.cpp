#include "nam/JsonText.h"

#include <sstream>
#include <stdexcept>
#include <utility>

namespace nam
{
bool json_nesting_within_limit (std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > max_json_nesting)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

nlohmann::json parse_model_json_text (std::string text)
{
    if (! json_nesting_within_limit (text))
        throw std::runtime_error ("Model file is nested deeper than " + std::to_string (max_json_nesting) + " levels");

    // Reading from a stream takes the first value and leaves the rest of the text unread.
    std::istringstream stream (std::move (text));
    nlohmann::json result;
    stream >> result;
    return result;
}
} // namespace nam
