#pragma once

// What the engine's tests need of the system they run on, so that one set of cases runs against
// the Linux build and, under Wine, the Windows one: the stand-in core installed where the engine
// trusts it, its switches, the processes it starts, and interfaces made beside the tunnel's.

#include <filesystem>
#include <memory>
#include <string>

namespace tovra::test {

// Why the engine's tests cannot run here (no private network namespace, no stand-in core), or
// empty.
std::string engineStageMissing(const std::filesystem::path& core);

// A fresh folder the engine trusts (only the system's administrator may change it and the
// folders above it); empty on failure. Removed by the caller.
std::filesystem::path makeTrustedFolder(const std::string& prefix);

// Copies the stand-in core to `to`, executable and changeable by its owner alone.
void installCore(const std::filesystem::path& from, const std::filesystem::path& to);

// The stand-in core's switches live in the environment, which the engine's cores inherit.
void setSwitch(const char* name, const std::string& value);
void clearSwitch(const char* name);

bool processAlive(int pid);
// Ends a process from outside, at once and without a chance to clean up.
bool killProcess(int pid);

// Whether the system lists an interface named "TovraVPN" that carries an address.
bool tunnelAdapterExists();

// Whether a console break from the engine reaches the core: not under Wine, which cannot send one
// to another console, so there the engine's stop always ends the core by killing it.
bool breakReachesCore();

// An interface made beside the tunnel's (a leftover of an earlier core, another program's bridge
// with the tunnel's address): `name` carrying the IPv4 `address` ("a.b.c.d/prefix") until the
// object goes.
class ExtraInterface {
public:
    ExtraInterface(const std::string& name, const std::string& address);
    ~ExtraInterface();
    ExtraInterface(const ExtraInterface&) = delete;
    ExtraInterface& operator=(const ExtraInterface&) = delete;

    // Empty when the interface is up, else why not.
    const std::string& error() const { return m_error; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_error;
};

}  // namespace tovra::test
