#pragma once

// Whether a demo loop of the chain's table is on disk: the first of its names that is a file
// (not a folder) in its folder under the user's home folder. Both editor families ask it before
// they offer the demo loops. Message thread (it reads the file system).
namespace kestruneamp
{
bool demoLoopsAvailable (bool bassChain);
} // namespace kestruneamp
