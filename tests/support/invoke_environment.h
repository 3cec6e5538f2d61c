#pragma once
// The environment of a velmora-invoke child, so that its start-up sees the same machine wherever the tests run.

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test_support {

// A session bus address that leads nowhere: start-up finds no Secret Service there and keeps secrets in
// the encrypted file, whatever the machine running the tests has.
inline constexpr char const* dead_session_bus_address = "unix:path=/nonexistent/velmora-test-bus";

inline std::string dead_session_bus_variable()
{
    return std::string("DBUS_SESSION_BUS_ADDRESS=") + dead_session_bus_address;
}

// Only the app's folders, no home and the dead bus: secrets go to the encrypted file in the data folder.
inline std::vector<std::string> invoke_environment(std::filesystem::path const& data_home, std::filesystem::path const& state_home)
{
    return { "XDG_DATA_HOME=" + data_home.string(), "XDG_STATE_HOME=" + state_home.string(), "HOME=/nonexistent", dead_session_bus_variable() };
}

}
