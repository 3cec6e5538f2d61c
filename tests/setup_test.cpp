#include "app/setup.h"

#include "foundation/file_io.h"
#include "platform/headless_app.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/invoke_environment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

// Start-up looks for a keychain once per process. Here there is never a session bus, whatever the machine
// running the tests has, so the secret store is always the encrypted file (setup_secret_store_test runs
// start-up with a keyring).
ScopedEnvironment const no_session_bus { "DBUS_SESSION_BUS_ADDRESS", std::string(dead_session_bus_address) };

#if defined(__OPTIMIZE__)
constexpr char const* build_kind = "release";
#else
constexpr char const* build_kind = "debug";
#endif

class SetupTest : public ::testing::Test {
protected:
    std::filesystem::path data() const { return m_data.path() / "com.tarnweld.velmora"; }
    std::filesystem::path logs() const { return m_state.path() / "com.tarnweld.velmora" / "logs"; }

    std::string startup_line() const
    {
        return fmt::format("INFO  [logging] Velmora 0.1.0 starting on linux x86_64 ({} build); logs in {}", build_kind, logs().string());
    }

    std::string profiles_line(size_t count = 0) const
    {
        return fmt::format("INFO  [state] {} saved connections in {}", count, data().string());
    }

    static std::string secrets_line()
    {
        return "WARN  [state] no usable OS keychain (Platform failure: Could not connect: No such file or directory); "
               "secrets are kept in an encrypted file instead";
    }

    // What a start-up that goes well writes: the start-up line, the profile count, where secrets are kept.
    std::vector<std::string> good_start() const { return { startup_line(), profiles_line(), secrets_line() }; }

    void write_data_file(char const* name, std::string const& bytes)
    {
        std::filesystem::create_directories(data());
        std::ofstream(data() / name, std::ios::binary) << bytes;
    }

    std::vector<std::string> data_entries() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(data()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    LogCapture m_log;
    TempFolder m_data;
    TempFolder m_state;
    ScopedEnvironment m_data_home { "XDG_DATA_HOME", m_data.path().string() };
    ScopedEnvironment m_state_home { "XDG_STATE_HOME", m_state.path().string() };
};

TEST_F(SetupTest, FirstStartCreatesOnlyTheDataFolderAndRegistersBothRecords)
{
    HeadlessApp app(1);
    auto registry = setup_app(app);
    ASSERT_FALSE(registry.is_error()) << registry.error().text;
    ASSERT_TRUE(registry.value().state);
    ASSERT_TRUE(registry.value().store);
    auto const& known_hosts = registry.value().state->known_hosts;
    ASSERT_TRUE(known_hosts);
    EXPECT_EQ(known_hosts->path, data() / "ssh_known_hosts.json");
    EXPECT_TRUE(known_hosts->map.empty());
    EXPECT_EQ(registry.value().store->path, data() / "sidebar_layout.json");

    EXPECT_TRUE(std::filesystem::is_directory(data()));
    // Without a keychain, the encrypted file's key is the only file made.
    EXPECT_EQ(data_entries(), std::vector<std::string> { "secret.key" });
    EXPECT_TRUE(registry.value().state->secrets_in_file);
    ASSERT_TRUE(registry.value().state->secret_store);
    EXPECT_FALSE(std::filesystem::exists(logs()));
    EXPECT_TRUE(registry.value().state->connection_store->list_profiles().empty());
    EXPECT_EQ(m_log.lines(), good_start());
}

TEST_F(SetupTest, LoadsKnownHostsAndMovesAsideAnythingButAnObjectOfStrings)
{
    struct Row {
        std::string file;
        StringMap expected;
        // Not an object of strings: kept under another name, so the next save can't destroy it.
        bool moved_aside;
    };
    Row const rows[] = {
        { R"({"broker:22":"SHA256:abc"})", { { "broker:22", "SHA256:abc" } }, false },
        { " \n{\"a:22\":\"x\",\"b:2222\":\"y\"}\n", { { "a:22", "x" }, { "b:2222", "y" } }, false },
        { "{}", {}, false },
        { "[]", {}, true },
        { R"({"broker:22":5})", {}, true },
        { R"({"broker:22":"SHA256:abc")", {}, true },
        { R"({"broker:22":"SHA256:abc"} {})", {}, true },
        { "", {}, true },
    };
    for (auto const& row : rows) {
        std::filesystem::remove_all(data());
        LogCapture log;
        write_data_file("ssh_known_hosts.json", row.file);
        HeadlessApp app(1);
        auto registry = setup_app(app);
        ASSERT_FALSE(registry.is_error()) << row.file;
        EXPECT_EQ(registry.value().state->known_hosts->map, row.expected) << row.file;
        if (!row.moved_aside) {
            EXPECT_EQ(read_file(data() / "ssh_known_hosts.json"), row.file);
            EXPECT_EQ(log.lines(), good_start()) << row.file;
            continue;
        }
        EXPECT_FALSE(std::filesystem::exists(data() / "ssh_known_hosts.json")) << row.file;
        std::vector<std::filesystem::path> copies;
        for (auto const& entry : std::filesystem::directory_iterator(data())) {
            if (entry.path().filename().string().starts_with("ssh_known_hosts.json.corrupt-"))
                copies.push_back(entry.path());
        }
        ASSERT_EQ(copies.size(), 1u) << row.file;
        EXPECT_EQ(read_file(copies[0]), row.file);
        auto const lines = log.lines();
        ASSERT_EQ(lines.size(), 4u) << row.file;
        EXPECT_EQ(lines[0], startup_line());
        EXPECT_EQ(lines[1], profiles_line());
        EXPECT_TRUE(lines[2].starts_with(fmt::format("WARN  [state] {} is not a JSON object of strings (", (data() / "ssh_known_hosts.json").string())))
            << lines[2];
        EXPECT_TRUE(lines[2].ends_with(fmt::format("); moved it to {} and starting with no remembered SSH hosts", copies[0].string()))) << lines[2];
        EXPECT_EQ(lines[3], secrets_line());
    }
}

TEST_F(SetupTest, UnreadableFilesAndFoldersEndStartUp)
{
    struct Row {
        std::function<void()> prepare;
        std::string failure;
        bool profiles_loaded;
    };
    Row const rows[] = {
        { [&] { std::filesystem::create_directories(data() / "ssh_known_hosts.json"); }, "io error: Is a directory", true },
        { [&] { write_data_file("ssh_known_hosts.json", "{\"h:22\":\"\xff\"}"); }, "io error: stream did not contain valid UTF-8", true },
        { [&] { std::ofstream(data()) << "a file where the data folder belongs"; }, "io error: Not a directory", false },
        { [&] { write_data_file("connections.json", "[{]"); }, "invalid input: connections.json is corrupt: key must be a string at line 1 column 3", false },
        { [&] { std::filesystem::create_directories(data() / "connections.json"); }, "io error: Is a directory", false },
    };
    for (auto const& row : rows) {
        std::filesystem::remove_all(data());
        row.prepare();
        LogCapture log;
        HeadlessApp app(1);
        auto registry = setup_app(app);
        ASSERT_TRUE(registry.is_error()) << row.failure;
        EXPECT_EQ(registry.error().text, row.failure);
        auto expected = row.profiles_loaded ? std::vector<std::string> { startup_line(), profiles_line() } : std::vector<std::string> { startup_line() };
        expected.push_back("ERROR [app] startup failed: " + row.failure);
        EXPECT_EQ(log.lines(), expected);
    }
}

TEST_F(SetupTest, WithoutAnyDataFolderStartUpFailsWithUnknownPath)
{
    ScopedEnvironment no_data_home("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment no_home("HOME", std::nullopt);
    HeadlessApp app(1);
    auto registry = setup_app(app);
    ASSERT_TRUE(registry.is_error());
    // The shell's panic carries this text, so it must be the lookup's own, as logged.
    EXPECT_EQ(registry.error().text, "unknown path");
    EXPECT_EQ(m_log.lines(), (std::vector<std::string> { startup_line(), "ERROR [app] startup failed: unknown path" }));
}

TEST_F(SetupTest, NamesAnUnknownLogFolderAndGoesOn)
{
    ScopedEnvironment no_state_home("XDG_STATE_HOME", std::nullopt);
    ScopedEnvironment no_home("HOME", std::nullopt);
    HeadlessApp app(1);
    ASSERT_FALSE(setup_app(app).is_error());
    EXPECT_EQ(m_log.lines(),
        (std::vector<std::string> { fmt::format("INFO  [logging] Velmora 0.1.0 starting on linux x86_64 ({} build); logs in unknown (unknown path)", build_kind), profiles_line(), secrets_line() }));
}

TEST_F(SetupTest, RestoresTheWindowAndKeepsItsPlace)
{
    write_data_file("window-size.json", R"({"width":1400,"height":900})");
    auto window = std::make_shared<FakeWindow>();
    FakeApp app(window, 1);
    ASSERT_FALSE(setup_app(app).is_error());
    EXPECT_EQ(window->sizes, (std::vector<std::pair<double, double>> { { 1400, 900 } }));
    ASSERT_TRUE(window->event_handler);

    window->event_handler(WindowEvent::Resized);
    EXPECT_TRUE(eventually([&] { return app.saves.load() == 1; }));
    EXPECT_EQ(m_log.lines(), good_start());
}

TEST_F(SetupTest, AnUnusableWindowSizeIsOneWarnLineAfterTheStartUpLine)
{
    write_data_file("window-size.json", R"({"width":800,"height":700})");
    auto window = std::make_shared<FakeWindow>();
    FakeApp app(window, 1);
    ASSERT_FALSE(setup_app(app).is_error());
    EXPECT_TRUE(window->sizes.empty());
    EXPECT_EQ(m_log.lines(), (std::vector<std::string> { startup_line(), "WARN  [window_size] ignoring an unusable window-size.json", profiles_line(), secrets_line() }));
}

TEST_F(SetupTest, LoadsSavedProfilesAndLeavesACorruptFileUntouched)
{
    auto const golden = read_file(VELMORA_SOURCE_DIR "/tests/fixtures/profiles/connections.json");
    write_data_file("connections.json", golden);
    {
        LogCapture log;
        HeadlessApp app(1);
        auto registry = setup_app(app);
        ASSERT_FALSE(registry.is_error()) << registry.error().text;
        auto const count = registry.value().state->connection_store->list_profiles().size();
        EXPECT_GT(count, 0u);
        EXPECT_EQ(log.lines(), (std::vector<std::string> { startup_line(), profiles_line(count), secrets_line() }));
    }
    auto const corrupt = golden.substr(0, golden.size() / 2);
    write_data_file("connections.json", corrupt);
    HeadlessApp app(1);
    ASSERT_TRUE(setup_app(app).is_error());
    EXPECT_EQ(read_file(data() / "connections.json"), corrupt);
}

TEST_F(SetupTest, TheEncryptedFileStoreKeepsSecretsUnderAPrivateKey)
{
    HeadlessApp app(1);
    auto registry = setup_app(app);
    ASSERT_FALSE(registry.is_error()) << registry.error().text;
    auto& store = *registry.value().state->secret_store;
    ASSERT_FALSE(store.set("abc", SecretKind::Password, "hunter2").is_error());
    struct stat metadata {};
    ASSERT_EQ(::stat((data() / "secret.key").c_str(), &metadata), 0);
    EXPECT_EQ(metadata.st_size, 32);
    EXPECT_EQ(metadata.st_mode & 0777, 0600u);
    auto const key = read_file(data() / "secret.key");
    EXPECT_NE(read_file(data() / "secrets.enc.json").find("\"abc:password\": "), std::string::npos);

    // The next start reads the same key and the stored value.
    HeadlessApp again(1);
    auto restarted = setup_app(again);
    ASSERT_FALSE(restarted.is_error()) << restarted.error().text;
    EXPECT_EQ(read_file(data() / "secret.key"), key);
    auto value = restarted.value().state->secret_store->get("abc", SecretKind::Password);
    ASSERT_FALSE(value.is_error()) << value.error().text;
    EXPECT_EQ(value.value(), std::optional<std::string>("hunter2"));
}

TEST_F(SetupTest, AKeyFileThatCantBeUsedEndsStartUp)
{
    struct Row {
        std::function<void()> prepare;
        std::string failure;
    };
    Row const rows[] = {
        { [&] { write_data_file("secret.key", std::string(31, 'k')); }, "secret.key is corrupt (wrong length)" },
        { [&] { write_data_file("secret.key", std::string(33, 'k')); }, "secret.key is corrupt (wrong length)" },
        { [&] { std::filesystem::create_directories(data() / "secret.key"); }, "Is a directory" },
    };
    for (auto const& row : rows) {
        std::filesystem::remove_all(data());
        row.prepare();
        auto const before = std::filesystem::is_regular_file(data() / "secret.key") ? read_file(data() / "secret.key") : "";
        LogCapture log;
        HeadlessApp app(1);
        auto registry = setup_app(app);
        ASSERT_TRUE(registry.is_error()) << row.failure;
        // The text alone, without an error kind's prefix.
        EXPECT_EQ(registry.error().text, row.failure);
        auto expected = good_start();
        expected.push_back("ERROR [state] can't open the encrypted secret file: " + row.failure);
        expected.push_back("ERROR [app] startup failed: " + row.failure);
        EXPECT_EQ(log.lines(), expected);
        if (!before.empty()) {
            EXPECT_EQ(read_file(data() / "secret.key"), before);
        }
    }
}

// Waits (10 s at most) until a file named "<file_name>.*" appears in the watched folder.
bool wait_for_created(int inotify, std::string_view file_name)
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd ready { inotify, POLLIN, 0 };
        if (::poll(&ready, 1, 10000) != 1)
            return false;
        auto const length = ::read(inotify, buffer, sizeof buffer);
        if (length <= 0)
            return false;
        for (char* at = buffer; at < buffer + length;) {
            auto const* event = reinterpret_cast<inotify_event const*>(at);
            if (event->len > 0 && std::string_view(event->name).starts_with(fmt::format("{}.", file_name)))
                return true;
            at += sizeof(inotify_event) + event->len;
        }
    }
}

// Kills a process that saves the profile file over and over (SIGKILL, as soon as a save has made its temporary
// file) and answers the temporary files it left.
std::vector<std::string> kill_a_save(std::filesystem::path const& folder)
{
    auto const target = folder / "connections.json";
    // A valid profile list, large enough that writing it takes a while.
    std::string const text = "[]" + std::string(std::size_t(16) << 20, ' ');
    int const inotify = ::inotify_init1(IN_CLOEXEC);
    if (inotify < 0 || ::inotify_add_watch(inotify, folder.c_str(), IN_CREATE) < 0)
        return {};
    pid_t const child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (int round = 0; round < 1000; ++round)
            (void)replace_file_atomically(target, text);
        ::_exit(0);
    }
    bool const created = wait_for_created(inotify, "connections.json");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(inotify);
    std::vector<std::string> left;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        auto const name = entry.path().filename().string();
        if (created && name.starts_with("connections.json.") && name.ends_with(".tmp") && name.size() == std::string_view("connections.json.XXXXXX.tmp").size())
            left.push_back(name);
    }
    return left;
}

TEST_F(SetupTest, TheStartAfterASaveWasKilledRemovesTheTemporaryFilesOfItsOwnFilesOnly)
{
    write_data_file("connections.json", "[]");
    write_data_file("secrets.enc.json.AitPRM.tmp", "{}");
    write_data_file("notes.txt.K616iU.tmp", "another program's");
    write_data_file("connections.json.tmp", "the user's");
    // The kill lands while the temporary file exists, except when the save happened to finish just then.
    std::vector<std::string> left;
    for (int attempt = 0; attempt < 20 && left.empty(); ++attempt)
        left = kill_a_save(data());
    ASSERT_EQ(left.size(), 1u) << "no save was killed mid-write";

    HeadlessApp app(1);
    auto registry = setup_app(app);
    ASSERT_FALSE(registry.is_error()) << registry.error().text;
    EXPECT_TRUE(registry.value().state->connection_store->list_profiles().empty());
    EXPECT_EQ(data_entries(), (std::vector<std::string> { "connections.json", "connections.json.tmp", "notes.txt.K616iU.tmp", "secret.key" }));
    EXPECT_EQ(m_log.lines(),
        (std::vector<std::string> { startup_line(),
            fmt::format("INFO  [state] removed 2 temporary files left by an interrupted save: {}, secrets.enc.json.AitPRM.tmp", left[0]),
            profiles_line(), secrets_line() }));
}

}
