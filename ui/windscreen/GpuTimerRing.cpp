#include "windscreen/GpuTimerRing.h"

namespace kestruneamp::tallowby
{
using namespace juce::gl;

void GpuTimerRing::probe (bool allowed)
{
    enabled = false;
    next = inFlight = 0;
    if (! allowed || glGetQueryObjectui64v == nullptr)
        return;
    glGenQueries (static_cast<GLsizei> (queries.size()), queries.data());
    glBeginQuery (GL_TIME_ELAPSED, queries[0]);
    glEndQuery (GL_TIME_ELAPSED);
    if (glGetError() != GL_NO_ERROR)
    {
        glDeleteQueries (static_cast<GLsizei> (queries.size()), queries.data());
        queries.fill (0);
        return;
    }
    enabled = true;
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v (queries[0], GL_QUERY_RESULT, &nanoseconds);
}

bool GpuTimerRing::readOldest (GLuint64& nanoseconds)
{
    const GLuint oldest = queries[static_cast<std::size_t> ((next - inFlight + 4) % 4)];
    GLuint available = 0;
    glGetQueryObjectuiv (oldest, GL_QUERY_RESULT_AVAILABLE, &available);
    if (available == 0)
        return false;
    glGetQueryObjectui64v (oldest, GL_QUERY_RESULT, &nanoseconds);
    return true;
}

bool GpuTimerRing::beginNext()
{
    if (inFlight >= 4)
        return false;
    glBeginQuery (GL_TIME_ELAPSED, queries[static_cast<std::size_t> (next)]);
    next = (next + 1) % 4;
    ++inFlight;
    return true;
}

void GpuTimerRing::release()
{
    for (auto& query : queries)
        if (query != 0)
        {
            glDeleteQueries (1, &query);
            query = 0;
        }
    enabled = false;
    next = inFlight = 0;
}
} // namespace kestruneamp::tallowby
