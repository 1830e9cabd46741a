#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// A decoded art picture as the scenes upload it: straight (unmultiplied) RGBA8, rows from the top
// down with no gap between them. An empty picture (0 x 0, no bytes) stands for a missing,
// unreadable or undecodable file; nobody ever sees a partly decoded one. The editions' scenes read
// their art files into it (edition B's dashboards, edition C's dashboard, sea and atlas).
namespace kestruneamp::tallowby
{
struct Picture
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba; // width x height x 4
};

// Decodes WebP bytes straight into the picture's own memory. Null, empty, not WebP, a side of 0,
// a failed decode or memory that cannot be had (a small file may claim 16383 x 16383 pixels) give
// the empty picture.
Picture pictureFromWebp (const std::uint8_t* data, std::size_t size);

// Reads and decodes one art file each call; an empty callable when the file was absent when the
// source was made.
using PictureSource = std::function<Picture()>;
} // namespace kestruneamp::tallowby
