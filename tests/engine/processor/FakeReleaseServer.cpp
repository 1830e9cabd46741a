#include "FakeReleaseServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kestrune::testing
{
namespace
{
// Waits up to the time for the descriptor to become readable, giving up early when stopping.
bool readable (int descriptor, const std::atomic<bool>& stopping, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs && ! stopping; waited += 20)
    {
        pollfd entry { descriptor, POLLIN, 0 };
        if (::poll (&entry, 1, 20) > 0)
            return true;
    }
    return false;
}

void sendAll (int connection, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        const auto n = ::send (connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return; // the client stopped reading
        sent += static_cast<size_t> (n);
    }
}
} // namespace

FakeReleaseServer::FakeReleaseServer (int statusCode, std::string answerBody, Mode serverMode)
    : status (statusCode), body (std::move (answerBody)), mode (serverMode)
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;

    socklen_t length = sizeof (address);
    if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listener, 8) != 0 || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        throw std::runtime_error ("the fake release server cannot listen on the loopback interface");

    port = ntohs (address.sin_port);
    thread = std::thread ([this] { serve(); });
}

FakeReleaseServer::~FakeReleaseServer()
{
    stopping = true;
    thread.join();
    ::close (listener);
}

std::string FakeReleaseServer::root() const
{
    return "http://127.0.0.1:" + std::to_string (port);
}

std::vector<std::string> FakeReleaseServer::requests() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return received;
}

void FakeReleaseServer::serve()
{
    std::vector<int> held;

    while (! stopping)
    {
        if (! readable (listener, stopping, 100))
            continue;

        const int connection = ::accept (listener, nullptr, nullptr);
        if (connection < 0)
            continue;

        std::string request;
        char chunk[1024];
        while (request.find ("\r\n\r\n") == std::string::npos && readable (connection, stopping, 2000))
        {
            const auto n = ::recv (connection, chunk, sizeof (chunk), 0);
            if (n <= 0)
                break;
            request.append (chunk, static_cast<size_t> (n));
        }

        {
            const std::lock_guard<std::mutex> guard (mutex);
            received.push_back (request);
        }

        if (mode == Mode::hang)
        {
            held.push_back (connection); // answered never; closed when the server stops
            continue;
        }

        if (mode == Mode::answer)
            answer (connection);
        else
            trickle (connection);
        ::close (connection);
    }

    for (const int connection : held)
        ::close (connection);
}

void FakeReleaseServer::answer (int connection)
{
    const auto head = "HTTP/1.1 " + std::to_string (status) + (status == 200 ? " OK" : " Error") + "\r\n"
                      + "Content-Type: application/json\r\n"
                      + "Content-Length: " + std::to_string (body.size()) + "\r\n"
                      + "Connection: close\r\n\r\n";
    sendAll (connection, head + body);
}
void FakeReleaseServer::trickle (int connection)
{
    if (mode == Mode::trickleHeaders)
        sendAll (connection, "HTTP/1.1 200 OK\r\n");
    else
        sendAll (connection, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000000\r\n\r\n[");

    // 30 bytes every 200 ms: above the transport's low-speed limit (100 bytes a second), so it
    // never gives up by itself, and a 1024-byte read takes seven seconds.
    const std::string headerLine ("X-Padding: " + std::string (17, 'x') + "\r\n");
    const std::string bodyPiece (std::string (29, ' ') + ",");
    while (! stopping)
    {
        pollfd entry { connection, POLLOUT, 0 };
        if (::poll (&entry, 1, 50) > 0 && ::send (connection, (mode == Mode::trickleHeaders ? headerLine : bodyPiece).data(), 30, MSG_NOSIGNAL) <= 0)
            return; // the client went away
        ::usleep (200000);
    }
}
} // namespace kestrune::testing
