// Counts the xruns a running JACK server reports while an editor is open beside it: a client
// that takes part in no audio, only in the server's xrun notifications, for a given time. Run by
// hand next to a host (measure.sh runs it for each console's editor): it needs a JACK server.
//
//     bench_xrun_count [seconds (60)] [client name (xrun_count)]
//
// Prints "xruns <n> in <seconds> s" and exits 0; exits 1 when it cannot join the server.
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
std::atomic<int> xruns { 0 };

int countXrun (void*)
{
    ++xruns;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 60.0;
    const std::string name = argc > 2 ? argv[2] : "xrun_count";
    jack_status_t status {};
    jack_client_t* client = jack_client_open (name.c_str(), JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server to count the xruns of (status 0x%x)\n", static_cast<unsigned> (status));
        return 1;
    }
    jack_set_xrun_callback (client, countXrun, nullptr);
    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "the JACK server did not take the counting client\n");
        jack_client_close (client);
        return 1;
    }
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    const int counted = xruns.load();
    jack_deactivate (client);
    jack_client_close (client);
    std::printf ("xruns %d in %g s\n", counted, seconds);
    return 0;
}
