#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrune::testing
{
// A release service on the loopback interface for the update checker's tests: it records each
// request and answers every one alike (a status and a body), holds the connection open without
// answering, or trickles an endless answer (header lines, or a body after the headers) a few
// bytes at a time, fast enough that the transport never calls the connection stalled. Nothing
// leaves the machine.
class FakeReleaseServer
{
public:
    enum class Mode
    {
        answer,
        hang,
        trickleHeaders,
        trickleBody
    };

    FakeReleaseServer (int status, std::string body, Mode mode = Mode::answer);
    ~FakeReleaseServer();

    // "http://127.0.0.1:<port>", the checker's API root.
    std::string root() const;

    // The requests received so far (request line and headers).
    std::vector<std::string> requests() const;

private:
    void serve();
    void answer (int connection);
    void trickle (int connection);

    const int status;
    const std::string body;
    const Mode mode;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    mutable std::mutex mutex;
    std::vector<std::string> received; // under mutex
    std::thread thread;
};
} // namespace kestrune::testing
