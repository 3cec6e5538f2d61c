#include "ssh/key_material.h"
#include "ssh/ssh_tunnel.h"

namespace velmora {

namespace {

// The whole buffer, the part past the end too: a moved-from short string keeps its old bytes there.
void wipe_text(std::string& text)
{
    text.resize(text.capacity());
    wipe_memory(text.data(), text.size());
    text.clear();
}

}

SshPasswordCredentials::~SshPasswordCredentials()
{
    wipe_text(password);
}

SshPrivateKeyCredentials::~SshPrivateKeyCredentials()
{
    if (passphrase)
        wipe_text(*passphrase);
}

}
