#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The packed capture container ("VORM", files ".vorm"): the model document of a NAM file whose
// "weights" arrays are taken out of the JSON text and stored as binary tensors, 32-bit floats or
// binary16, optionally split into byte planes, with a small JSON extension of catalog entries
// that can be read without parsing the model.
//
// Container bytes are outside input (downloaded captures). No operation throws: a failure is an
// empty result. Every size is checked against the buffer and the caller's limit before anything
// is allocated for the payload.
namespace vorm
{
// Loading limits: the capture loader's weight limit and the text limit of unpacking (loader and
// capture export).
constexpr std::size_t loaderMaxWeights = 16'777'216;
constexpr std::size_t maxUnpackedTextBytes = 67'108'864;

enum class Encoding : std::uint8_t
{
    Float32 = 0,
    Float16 = 1,
};

struct PackOptions
{
    bool bytePlanes = false;
    // Catalog entries, written into the extension and merged into the model's "metadata".
    std::map<std::string, std::string> meta;
    Encoding encoding = Encoding::Float32;
};

// A decoded container: the model document with tensor indices in place of the "weights" arrays,
// and the tensors in index order.
struct Decoded
{
    nlohmann::json document;
    std::vector<std::vector<float>> tensors;

    // The tensor the value's "weights" member refers to; null when the value is not an object, has
    // no "weights", the member is not an integer or the index is negative or out of range.
    const std::vector<float>* weightsOf (const nlohmann::json& value) const noexcept;

    // Replaces every integer "weights" member, at any depth, by its tensor's values. Members with
    // an index out of range stay as they are and make the result false.
    bool refill (nlohmann::json& document) const noexcept;
};

// data is not null, holds at least 4 bytes and starts with the magic.
bool isVorm (const void* data, std::size_t size) noexcept;

// The container for a NAM JSON text; empty on failure.
std::vector<std::uint8_t> pack (const void* text, std::size_t size, const PackOptions& options) noexcept;

std::optional<Decoded> decode (const void* data, std::size_t size, std::size_t maxWeights) noexcept;

// The NAM JSON text of a container; empty on failure.
std::vector<std::uint8_t> unpack (const void* data, std::size_t size, std::size_t maxTextBytes) noexcept;

// The extension's entries as text; empty when there are none or on failure.
std::map<std::string, std::string> readMeta (const void* data, std::size_t size) noexcept;
} // namespace vorm
