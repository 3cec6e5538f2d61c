/*
 * Works out where a dead-lettered message was first published, for transfers that send messages
 * back to their origin. The x-death header is found in the raw AMQP properties, its oldest table
 * is converted to JSON, and the exchange and routing key are read from that. A missing or mistyped
 * piece gives no origin, and the transfer engine then keeps the message and counts it as failed.
 */
#include "rmq/transfer/transfer_engine.h"

#include "rmq/amqp/amqp_bytes.h"
#include "rmq/amqp/message_record.h"

#include <string_view>

namespace velmora {

namespace {

// The last entry of the name wins, as it does in field_table_to_json.
amqp_field_value_t const* find_header(amqp_table_t const& headers, std::string_view key)
{
    amqp_field_value_t const* found = nullptr;
    for (int index = 0; index < headers.num_entries; ++index) {
        if (amqp_text(headers.entries[index].key) == key)
            found = &headers.entries[index].value;
    }
    return found;
}

// RabbitMQ puts the latest dead-lettering first, so the last table is the first dead-lettering.
amqp_table_t const* first_dead_lettering(amqp_array_t const& deaths)
{
    for (int index = deaths.num_entries - 1; index >= 0; --index) {
        // Entries of other kinds are passed over: for [table A, table B, integer] the result is
        // table B.
        if (deaths.entries[index].kind == AMQP_FIELD_KIND_TABLE)
            return &deaths.entries[index].value.table;
    }
    return nullptr;
}

std::optional<std::string> origin_routing_key(JsonObject const& death)
{
    if (auto const* keys = death.find("routing-keys"); keys != nullptr && keys->is_array()) {
        auto const& elements = keys->as_array();
        // Only the first key is used: ["a", "b"] gives "a". An empty array, or a first element
        // that is not a string, falls through to the queue name.
        if (!elements.empty() && elements.front().is_string())
            return elements.front().as_string();
    }
    if (auto const* queue = death.find("queue"); queue != nullptr && queue->is_string())
        return queue->as_string();
    return std::nullopt;
}

}

std::optional<std::pair<std::string, std::string>> dead_letter_origin(amqp_basic_properties_t const& properties)
{
    // The headers field holds a value only when its flag is set, so this comes before any read of
    // it.
    if (!(properties._flags & AMQP_BASIC_HEADERS_FLAG))
        return std::nullopt;
    auto const* deaths = find_header(properties.headers, "x-death");
    if (deaths == nullptr || deaths->kind != AMQP_FIELD_KIND_ARRAY)
        return std::nullopt;
    auto const* table = first_dead_lettering(deaths->value.array);
    if (table == nullptr)
        return std::nullopt;

    auto const death = field_table_to_json(*table);
    auto const* exchange = death.find("exchange");
    // An empty string passes, since it names the default exchange.
    if (exchange == nullptr || !exchange->is_string())
        return std::nullopt;
    auto routing_key = origin_routing_key(death);
    if (!routing_key)
        return std::nullopt;
    return std::pair { exchange->as_string(), std::move(*routing_key) };
}

}
