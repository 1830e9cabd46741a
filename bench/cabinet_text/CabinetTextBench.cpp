// Parsing hostile cabinet texts (parsing includes measuring the document as the writer would):
// each shape at half the size limit and at the limit (1 MiB), both parsed in every iteration so
// that the ratio of their best times in the same run shows whether the work grows linearly with
// the text. Every text parses, so both sizes do the whole work.
//
//   half_ms, full_ms   best processor time of one parse of the 0.5 MiB and of the 1 MiB text
//   size_ratio         the texts' sizes, 1 MiB over 0.5 MiB (2 within a line)
//   time_ratio         full_ms over half_ms (linear: near size_ratio; the bound is 2.2)
#include "cabir/toml/Toml.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <malloc.h>
#include <string>

namespace
{
enum Shape
{
    deepTables,  // headers 16 levels deep, each with a new last part
    deepInline,  // inline tables nested 16 deep, one per line
    longArrays,  // arrays of 65,536 integers or decimals
    longStrings, // strings of 65,536 bytes: plain, escaped and multi-line
    manyKeys,    // tens of thousands of keys in one table, in an order that keeps the tree busy
};

const char* const shapeNames[] = { "deep tables", "deep inline tables", "long arrays", "long strings", "many keys" };

// i with leading zeros to six digits.
std::string number (int i)
{
    auto digits = std::to_string (1000000 + i % 1000000);
    digits.erase (0, 1);
    return digits;
}

// A run of count copies of piece.
std::string run (std::string_view piece, std::size_t count)
{
    std::string text;
    text.reserve (piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Line i of the shape, at most room bytes long (the long lines shorten to fit); empty when no
// line fits.
std::string lineOf (int shape, int i, std::size_t room)
{
    std::string line = number (i);
    switch (shape)
    {
        case deepTables:
            // The writer adds a blank line before each header and drops the indent and the CR.
            line = "  [" + run ("d.", 15) + "k" + line + "]\r\n";
            break;
        case deepInline:
            line += " = " + run ("{ level_of_nesting = ", 15) + "{}" + run (" }", 15) + "\n";
            break;
        case longArrays:
        {
            const std::string_view element = i % 2 == 0 ? "7, " : "-0.5, ";
            const auto fitting = room > line.size() + 6 ? (room - line.size() - 6) / element.size() : 0;
            line += " = [" + run (element, std::min<std::size_t> (fitting, 65536)) + "]\n";
            break;
        }
        case longStrings:
        {
            // Plain bytes, escapes the writer shortens, and a multi-line string with quotes and
            // line-ending backslashes.
            const std::string_view piece = i % 3 == 0 ? "xxxxxxxx" : i % 3 == 1 ? "ab\\u00E9"
                                                                                : "a\"\"b\\\n  ";
            const auto fitting = room > line.size() + 12 ? (room - line.size() - 12) / piece.size() : 0;
            const auto body = run (piece, std::min<std::size_t> (fitting, 65536 / 8));
            line += i % 3 == 2 ? " = \"\"\"\n" + body + "\"\"\"\n" : " = \"" + body + "\"\n";
            break;
        }
        case manyKeys:
        default:
            line = number ((i * 7919) % 65536) + "_" + line + " = 1\n";
            break;
    }
    return line.size() <= room ? line : std::string();
}

std::string hostileText (int shape, std::size_t bytes)
{
    std::string text;
    text.reserve (bytes);
    for (int i = 0;; ++i)
    {
        const auto line = lineOf (shape, i, bytes - text.size());
        if (line.empty())
            return text;
        text += line;
    }
}

// The thread's processor time: on a shared machine it leaves out the time others hold the core.
double threadMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1e3 + static_cast<double> (now.tv_nsec) * 1e-6;
}

void Parse (benchmark::State& state)
{
    const auto shape = static_cast<int> (state.range (0));
    const std::string texts[] = { hostileText (shape, cabir::toml::maxTextBytes / 2), hostileText (shape, cabir::toml::maxTextBytes) };
    state.SetLabel (shapeNames[shape]);

    double best[] = { std::numeric_limits<double>::max(), std::numeric_limits<double>::max() };
    bool parsed = true;
    for (auto _ : state)
    {
        cabir::toml::Parsed documents[2];
        for (int size = 0; size < 2; ++size)
        {
            // Each parse starts from a heap with nothing left over from the last: the freed
            // documents' blocks are merged and returned outside the timing.
            state.PauseTiming();
            documents[0] = {};
            documents[1] = {};
            malloc_trim (0);
            state.ResumeTiming();

            const auto start = threadMs();
            documents[size] = cabir::toml::parse (texts[size]);
            best[size] = std::min (best[size], threadMs() - start);
            parsed = parsed && documents[size].ok();
            benchmark::DoNotOptimize (documents[size]);
        }
    }

    state.counters["half_ms"] = best[0];
    state.counters["full_ms"] = best[1];
    state.counters["size_ratio"] = static_cast<double> (texts[1].size()) / static_cast<double> (texts[0].size());
    state.counters["time_ratio"] = best[1] / best[0];
    state.counters["parsed"] = parsed ? 1.0 : 0.0;
}
} // namespace

BENCHMARK (Parse)->DenseRange (deepTables, manyKeys)->Unit (benchmark::kMillisecond)->UseRealTime();
