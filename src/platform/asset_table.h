#pragma once
// The interface's files, embedded brotli-compressed and decompressed when asked for.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

struct AssetEntry {
    // The file's path in the build output with a leading "/", e.g. "/index.html".
    std::string_view key;
    std::span<unsigned char const> compressed;
};

// The generated table, sorted by key.
std::span<AssetEntry const> embedded_asset_entries();

class AssetTable {
public:
    // `entries` must be sorted by key; the table keeps a view, never a copy.
    explicit AssetTable(std::span<AssetEntry const> entries) : m_entries(entries) { }
    static AssetTable embedded() { return AssetTable(embedded_asset_entries()); }

    AssetEntry const* find(std::string_view key) const;
    // The decompressed bytes, or nothing when the key is absent or its data is damaged.
    std::optional<std::string> get(std::string_view key) const;
    std::span<AssetEntry const> list() const { return m_entries; }

private:
    std::span<AssetEntry const> m_entries;
};

std::optional<std::string> brotli_decompress(std::span<unsigned char const> compressed);

}
