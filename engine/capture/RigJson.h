#pragma once

#include "capture/RigRecords.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

// Lenient readers of single members of a rig description. A member is present when the value is
// an object holding a member of exactly that name; a member of the wrong JSON type counts as
// absent, and null counts as present only for hasMember. None of them throws.
namespace wendmark::rigplayer
{
using Json = nlohmann::json;

bool hasMember (const Json& value, const char* key);
std::string stringOr (const Json& value, const char* key, const std::string& fallback);
// A JSON integer (signed or unsigned) as its low 32 bits; 2.0, "2", true and null give fallback.
int intOr (const Json& value, const char* key, int fallback);
// Any JSON number.
double doubleOr (const Json& value, const char* key, double fallback);
// JSON true or false only; 0 and 1 are no flags.
bool boolOr (const Json& value, const char* key, bool fallback);
// An array of exactly two numbers; otherwise false with both outputs unchanged.
bool numberPair (const Json& value, const char* key, double& first, double& second);
// Takes hz, db_per_oct and placement only for a finite hz above 0 and an integer slope above 0.
void readFilterSpec (const Json& value, const char* key, FilterSpec& spec);

// The member when present, else null (a shared null value, so the reference stays valid).
const Json& memberOf (const Json& value, const char* key);

// A JSON integer member whose whole value (not its low 32 bits) lies in low..high.
std::optional<int> integerIn (const Json& value, const char* key, std::int64_t low, std::int64_t high);

// The text of one scalar: a string as it stands, a number, flag or null as its compact JSON
// text; nothing for an object or an array.
std::optional<std::string> scalarText (const Json& value);

// Every member of an object member whose value is a scalar, as name to scalar text.
TextMap scalarMembers (const Json& value, const char* key);

// A text member kept only when it begins with "https://".
std::string httpsOr (const Json& value, const char* key);

// The "grid" and "trusted" objects of a section or a blend; a value that is no object leaves the
// record as it is.
void readGrid (const Json& value, Grid& grid);
void readTrusted (const Json& value, Trusted& trusted);

// Positions carry "norm" exactly when the travel is numbered (sweep 1 or more): true when every
// object element of the "positions" array keeps that rule.
bool normsFollowSweep (const Json& value, int sweep);

// The number elements of an array member, in order; other elements are skipped.
std::vector<double> numbersOf (const Json& value, const char* key);
} // namespace wendmark::rigplayer
