#pragma once

#include <nlohmann/json.hpp>

namespace nam
{
// Numbers from a model file's config, read without undefined behaviour: the JSON library's own
// conversion of a number beyond the target's range is undefined.
//
// An int from an integer, a boolean (0 or 1) or a fraction (truncated, as the JSON library does);
// throws std::runtime_error "<what> (<value>) is out of range" for a number that does not fit an
// int, and the JSON library's type error for a value that is no number (null included).
int json_int (const nlohmann::json& value, const char* what);

// A float from a number (or boolean); a finite number beyond the float range throws
// std::runtime_error "<what> (<value>) is out of range". Other values: the JSON library's type
// error.
float json_float (const nlohmann::json& value, const char* what);
} // namespace nam
