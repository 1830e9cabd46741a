// A binary that keeps an object until it goes, for the test of what a binary keeps: a static of its
// own, made before the object and destroyed before it, still reads it when it goes.
#include "platform/KeptUntilUnload.h"

#include <memory>

extern "C" void keepUntilThisBinaryGoes (void (*report) (const char* event));

namespace
{
void (*reported) (const char*) = nullptr;

struct Kept
{
    Kept() = default;
    Kept (const Kept&) = delete;
    Kept& operator= (const Kept&) = delete;
    ~Kept()
    {
        alive = false;
        reported ("the kept object was deleted");
    }

    bool alive = true;
};

Kept* kept = nullptr;

struct Reader
{
    ~Reader()
    {
        if (kept != nullptr)
            reported (kept->alive ? "a static went, the kept object alive" : "a static went after the kept object");
    }
} reader;
} // namespace

void keepUntilThisBinaryGoes (void (*report) (const char* event))
{
    reported = report;
    kept = &wendmark::platform::keptUntilUnload (std::make_unique<Kept>());
}
