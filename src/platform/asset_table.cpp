/*
 * Looks up embedded files by binary search and unpacks them through a streaming brotli decoder,
 * giving either the complete content or nothing.
 */
#include "platform/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace velmora {

AssetEntry const* AssetTable::find(std::string_view key) const
{
    // Halving the range relies on the entries being sorted by the same byte order; in an unsorted
    // table a key that is present could be missed.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, [](AssetEntry const& entry, std::string_view wanted) { return entry.key < wanted; });
    // The search yields the first key not below the wanted one, which may be a different key or
    // the end.
    if (it == m_entries.end() || it->key != key)
        return nullptr;
    return &*it;
}

std::optional<std::string> AssetTable::get(std::string_view key) const
{
    auto const* entry = find(key);
    if (!entry)
        return std::nullopt;
    return brotli_decompress(entry->compressed);
}

std::optional<std::string> brotli_decompress(std::span<unsigned char const> compressed)
{
    // The smart pointer destroys the decoder on each return path.
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder)
        return std::nullopt;
    std::string output;
    size_t available_in = compressed.size();
    uint8_t const* next_in = compressed.data();
    uint8_t buffer[64 * 1024];
    for (;;) {
        // The output window starts afresh each round, while available_in and next_in carry on
        // where the decoder stopped.
        size_t available_out = sizeof buffer;
        uint8_t* next_out = buffer;
        auto const status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Appended before the status is examined, since the final round also delivers bytes.
        output.append(reinterpret_cast<char const*>(buffer), sizeof buffer - available_out);
        if (status == BROTLI_DECODER_RESULT_SUCCESS)
            return output;
        if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
            continue;
        // An error, or input that ends before the stream does.
        return std::nullopt;
    }
}

}
