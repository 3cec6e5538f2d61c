#pragma once
// PuTTY private key files (.ppk, versions 2 and 3), read after PuTTY's published description of the format.
// libssh cannot read them, so the reader decodes the key into its parts for the OpenSSH form.

#include "foundation/result.h"
#include "ssh/key_material.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct PpkKey {
    KeyParts parts;
    std::string comment;
};

bool is_ppk_text(std::string_view text);

// Decrypts (aes256-cbc, keys from SHA-1 in version 2, from Argon2 in version 3) and checks the file's MAC:
// a MAC that does not match means a wrong passphrase when the file is encrypted and a damaged file otherwise.
// RSA, ECDSA on nistp256/384/521 and Ed25519 keys; every other algorithm is refused.
Result<PpkKey, KeyReadError> read_ppk_key(std::string_view text, std::optional<std::string> const& passphrase);

}
