#pragma once

namespace Crypto {

// The gpg-agent of the program's keyring: its configuration and its lifetime. Made, it holds a
// shared lock on the keyring's instance lock file (waiting while a copy that is ending stops
// the agent) and writes the agent's required rules into keydb/gpg-agent.conf; stop() stops the
// agent when no other context on the keyring, in any process, still uses it.
class GnupgAgent
{
public:
    GnupgAgent();
    ~GnupgAgent();
    GnupgAgent(const GnupgAgent &) = delete;
    GnupgAgent &operator=(const GnupgAgent &) = delete;

    // Stops the agent if this is the last context on the keyring, and releases the lock. Once.
    void stop();

private:
    void prepareConfig();

    int mInstanceLock = -1;
    bool mStopped = false;
};

}  // namespace Crypto
