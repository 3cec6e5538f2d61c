#pragma once
// Private key files for SSH public-key logins: OpenSSH, PEM (PKCS#1, PKCS#8 plain or encrypted, SEC1) and
// PuTTY .ppk (versions 2 and 3), each with an optional passphrase.

#include "foundation/result.h"

#include <libssh/libssh.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace velmora {

struct SshKeyFree {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};

using SshKey = std::unique_ptr<std::remove_pointer_t<ssh_key>, SshKeyFree>;

// SshTunnel errors only: "The private key is protected by a passphrase: fill in the key passphrase." when an
// encrypted key comes without a passphrase, "Couldn't unlock the private key: the passphrase is wrong." when
// the passphrase doesn't open it, else "failed to load private key: {}" with the reader's or the system's text.
Result<SshKey> load_private_key(std::string const& path, std::optional<std::string> const& passphrase);

// The same for the text of a key file, which is wiped before the call returns.
Result<SshKey> load_private_key_text(std::string text, std::optional<std::string> const& passphrase);

}
