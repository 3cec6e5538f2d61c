#pragma once
// A secret store kept in memory for unit tests, with failures that can be switched on per operation and kind.

#include "secrets/secret_store.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test_support {

class MemorySecretStore final : public SecretStore {
public:
    enum class Operation { Set, Get, Remove };

    Result<void, SecretFailure> set(std::string_view id, SecretKind kind, std::string_view value) override
    {
        std::lock_guard lock(m_mutex);
        calls.push_back({ Operation::Set, secret_entry_key(id, kind) });
        if (fails(Operation::Set, kind))
            return SecretFailure { "the keyring is locked" };
        entries[secret_entry_key(id, kind)] = std::string(value);
        return {};
    }

    Result<std::optional<std::string>, SecretFailure> get(std::string_view id, SecretKind kind) override
    {
        std::lock_guard lock(m_mutex);
        calls.push_back({ Operation::Get, secret_entry_key(id, kind) });
        if (fails(Operation::Get, kind))
            return SecretFailure { "the keyring is locked" };
        auto found = entries.find(secret_entry_key(id, kind));
        if (found == entries.end())
            return std::optional<std::string>();
        return std::optional<std::string>(found->second);
    }

    Result<void, SecretFailure> remove(std::string_view id, SecretKind kind) override
    {
        std::lock_guard lock(m_mutex);
        calls.push_back({ Operation::Remove, secret_entry_key(id, kind) });
        if (fails(Operation::Remove, kind))
            return SecretFailure { "the keyring is locked" };
        entries.erase(secret_entry_key(id, kind));
        return {};
    }

    // Makes every later call of this operation on this kind fail.
    void fail(Operation operation, SecretKind kind)
    {
        std::lock_guard lock(m_mutex);
        m_failing.insert({ operation, kind });
    }

    void heal()
    {
        std::lock_guard lock(m_mutex);
        m_failing.clear();
    }

    // Entry key ("{id}:{kind}") to value.
    std::map<std::string, std::string> entries;
    // Every call in order, with the entry key it was for.
    std::vector<std::pair<Operation, std::string>> calls;

private:
    bool fails(Operation operation, SecretKind kind) const { return m_failing.contains({ operation, kind }); }

    std::mutex m_mutex;
    std::set<std::pair<Operation, SecretKind>> m_failing;
};

}
