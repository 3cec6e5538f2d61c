#include "ssh/known_hosts.h"

#include "file_io.h"

#include <sys/stat.h>

namespace velmora {

Result<std::shared_ptr<KnownHosts>> KnownHosts::load(std::filesystem::path const& data_folder)
{
    TRY(create_data_folder(data_folder));
    auto hosts = std::make_shared<KnownHosts>();
    hosts->path = data_folder / "ssh_known_hosts.json";

    struct stat metadata {};
    if (::stat(hosts->path.c_str(), &metadata) != 0)
        return hosts;
    auto text = TRY(read_file_text(hosts->path));
    // A damaged file is not worth stopping start-up for: the hosts are asked about again on their next use.
    if (auto map = parse_string_map(text); !map.is_error())
        hosts->map = map.release_value();
    return hosts;
}

}
