#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace nam
{
// The deepest nesting of arrays and objects a model text may have; the packed container uses the
// same limit. Deeper text is refused before it is parsed.
constexpr int max_json_nesting = 128;

// Scans the text once, skipping the contents of string literals (a backslash escapes the next
// character), counting "[" and "{" as openings and "]" and "}" as closings (never below 0).
// False as soon as the count exceeds max_json_nesting.
bool json_nesting_within_limit (std::string_view text);

// Reads one JSON value from the start of the text; text after that value is ignored. Throws
// std::runtime_error for text nested too deeply and the JSON library's parse error for text that
// is not JSON.
nlohmann::json parse_model_json_text (std::string text);
} // namespace nam
