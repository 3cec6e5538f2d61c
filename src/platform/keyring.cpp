/*
 * Stores, finds and deletes credentials through libsecret, and can probe beforehand whether the
 * keyring is usable. The store, look-up and clear functions validate their names with
 * Attributes::make, build the match table with get() and then make one blocking libsecret call
 * under a shared schema. The probe talks to D-Bus directly instead, in steps that each need the
 * one before. GLib errors from both routes pass through failure_from, which frees them and sorts
 * them into the program's own reasons.
 */
#include "platform/keyring.h"

#include "foundation/encoding/utf8.h"

#include <memory>

#include <libsecret/secret.h>

namespace velmora {

namespace {

// Long enough for a busy service, short enough that start-up never seems to hang.
constexpr int probe_timeout_ms = 3000;

constexpr char const* secret_service_name = "org.freedesktop.secrets";
constexpr char const* secret_service_path = "/org/freedesktop/secrets";

// unique_ptr calls its deleter only for a non-null pointer, so none of these deleters checks for
// null.
struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct VariantDeleter {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashTableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueDeleter {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

using OwnedError = std::unique_ptr<GError, ErrorDeleter>;
using OwnedVariant = std::unique_ptr<GVariant, VariantDeleter>;
using OwnedConnection = std::unique_ptr<GDBusConnection, ObjectDeleter>;
using OwnedHashTable = std::unique_ptr<GHashTable, HashTableDeleter>;
using OwnedSecretValue = std::unique_ptr<SecretValue, SecretValueDeleter>;

// Items the program stores: the service name and the user name (the entry key) are what look-ups match on.
SecretSchema const& credential_schema()
{
    // Built once, on first use, and shared by later calls. Zeroing the struct matters: libsecret
    // reads the attribute list up to the first null name.
    static SecretSchema const schema = [] {
        SecretSchema made {};
        // With SECRET_SCHEMA_NONE the schema name is part of the match too, so changing it would
        // hide the items already stored.
        made.name = "com.tarnweld.velmora.Credential";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = { "service", SECRET_SCHEMA_ATTRIBUTE_STRING };
        made.attributes[1] = { "username", SECRET_SCHEMA_ATTRIBUTE_STRING };
        return made;
    }();
    return schema;
}

KeyringFailure platform_failure(std::string message)
{
    return KeyringFailure { KeyringFailure::Reason::Platform, std::move(message) };
}

// Takes ownership of the error and accepts null. Locked, denied and cancelled calls become Access;
// anything else, a timeout for example, stays Platform.
KeyringFailure failure_from(GError* raw_error)
{
    OwnedError error(raw_error);
    if (error == nullptr)
        return platform_failure("unknown error");
    auto reason = KeyringFailure::Reason::Platform;
    if (g_error_matches(error.get(), SECRET_ERROR, SECRET_ERROR_IS_LOCKED)
        || g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED)
        || g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)
        || g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        reason = KeyringFailure::Reason::Access;
    // "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: ..." reads better without the error's name.
    g_dbus_error_strip_remote_error(error.get());
    return KeyringFailure { reason, error->message ? error->message : "unknown error" };
}

// D-Bus strings are UTF-8 without NUL; a value cut at a NUL would name another profile's entry.
Result<void, KeyringFailure> check_attribute(std::string_view name, std::string_view value)
{
    if (value.find('\0') != std::string_view::npos)
        return KeyringFailure { KeyringFailure::Reason::InvalidAttribute, "it contains a NUL character", std::string(name) };
    if (!is_valid_utf8(value))
        return KeyringFailure { KeyringFailure::Reason::InvalidAttribute, "it is not valid UTF-8", std::string(name) };
    return {};
}

// The attributes that find one entry; the table borrows the strings, which must outlive it.
struct Attributes {
    std::string service;
    std::string user;
    OwnedHashTable table;

    // Leaves the table empty on purpose. The object is still to be moved out through the Result,
    // and moving a short std::string can change the address of its characters, so pointers
    // inserted here could dangle.
    static Result<Attributes, KeyringFailure> make(std::string_view service, std::string_view user)
    {
        TRY(check_attribute("service", service));
        TRY(check_attribute("username", user));
        Attributes attributes { std::string(service), std::string(user), OwnedHashTable(g_hash_table_new(g_str_hash, g_str_equal)) };
        return attributes;
    }

    // Call this once the object has reached its final place. It fills in the current string
    // addresses, and the returned table is usable only while this object lives and is not moved.
    GHashTable* get()
    {
        g_hash_table_replace(table.get(), const_cast<char*>("service"), service.data());
        g_hash_table_replace(table.get(), const_cast<char*>("username"), user.data());
        return table.get();
    }
};

// Makes one blocking call and takes over `parameters` if that is a floating variant, as
// g_variant_new returns. A reply of another type than `reply_type` comes back as an error, so
// callers can unpack without checking. The limit is per call: the probe's three calls can take up
// to 3 × 3000 ms, or 9 seconds, after connecting.
Result<OwnedVariant, KeyringFailure> call(GDBusConnection* bus, char const* destination, char const* path, char const* interface,
    char const* method, GVariant* parameters, GVariantType const* reply_type)
{
    GError* error = nullptr;
    // No auto-start: a service that isn't running stays that way.
    OwnedVariant reply(g_dbus_connection_call_sync(bus, destination, path, interface, method, parameters, reply_type,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, probe_timeout_ms, nullptr, &error));
    if (!reply)
        return failure_from(error);
    return reply;
}

}

Result<void, KeyringFailure> probe_secret_service()
{
    GError* error = nullptr;
    OwnedConnection bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus)
        return failure_from(error);

    // Asks the bus itself, not the service, so a missing service gives a clear answer instead of a
    // failed call.
    auto owned = TRY(call(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", secret_service_name), G_VARIANT_TYPE("(b)")));
    gboolean has_owner = FALSE;
    g_variant_get(owned.get(), "(b)", &has_owner);
    if (!has_owner)
        return platform_failure("no Secret Service is running on the session bus");

    auto alias = TRY(call(bus.get(), secret_service_name, secret_service_path, "org.freedesktop.Secret.Service", "ReadAlias",
        g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)")));
    char const* collection = nullptr;
    // "&o" borrows the path from `alias`, which must stay alive until the last use of `collection`
    // below.
    g_variant_get(alias.get(), "(&o)", &collection);
    // The service answers "/" when the alias points to no collection.
    if (collection == nullptr || std::string_view(collection) == "/")
        return platform_failure("the Secret Service has no default collection");

    auto locked = TRY(call(bus.get(), secret_service_name, collection, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), G_VARIANT_TYPE("(v)")));
    GVariant* boxed = nullptr;
    // Unpacking "v" returns a new reference, which OwnedVariant then releases.
    g_variant_get(locked.get(), "(v)", &boxed);
    OwnedVariant value(boxed);
    // The reply type only promises some variant, so its content is checked before it is read as a
    // boolean.
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN))
        return platform_failure("the default collection does not say whether it is locked");
    // A locked collection is reported as Access, whereas a missing service or collection is
    // Platform.
    if (g_variant_get_boolean(value.get()))
        return KeyringFailure { KeyringFailure::Reason::Access, "the default collection is locked" };
    return {};
}

// An item with the same service and user in the default collection is updated, not duplicated.
Result<void, KeyringFailure> keyring_store(std::string_view service, std::string_view user, std::string_view label, std::string_view secret)
{
    auto attributes = TRY(Attributes::make(service, user));
    // The label is handed over as a C string, so a NUL would cut it short just like an attribute.
    TRY(check_attribute("label", label));
    std::string const label_text(label);
    // The explicit size keeps a secret with NUL bytes whole and lets the view be unterminated.
    OwnedSecretValue value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    GError* error = nullptr;
    if (!secret_password_storev_binary_sync(&credential_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, label_text.c_str(),
            value.get(), nullptr, &error))
        return failure_from(error);
    return {};
}

Result<std::optional<std::string>, KeyringFailure> keyring_lookup(std::string_view service, std::string_view user)
{
    auto attributes = TRY(Attributes::make(service, user));
    GError* error = nullptr;
    OwnedSecretValue value(secret_password_lookupv_binary_sync(&credential_schema(), attributes.get(), nullptr, &error));
    // Test the error first: a null value also means that nothing matched, and a failure would
    // otherwise look like a missing entry.
    if (error != nullptr)
        return failure_from(error);
    if (!value)
        return std::optional<std::string>();
    gsize length = 0;
    auto const* bytes = secret_value_get(value.get(), &length);
    // Copies by length, so NUL bytes survive, and before `value` releases the buffer.
    return std::optional<std::string>(std::string(bytes, length));
}

// Checks the names as the look-up does, so an invalid one fails instead of passing for "nothing to
// delete".
Result<void, KeyringFailure> keyring_clear(std::string_view service, std::string_view user)
{
    auto attributes = TRY(Attributes::make(service, user));
    GError* error = nullptr;
    // False without an error means nothing matched, which is what was asked for.
    if (!secret_password_clearv_sync(&credential_schema(), attributes.get(), nullptr, &error) && error != nullptr)
        return failure_from(error);
    return {};
}

}
