// Start-up's choice of secret store, seen from outside: the real start-up and dispatcher (velmora-invoke) run
// in sessions made for each case, from a private unlocked keyring to no session bus at all.
#include "support/child_process.h"
#include "support/files.h"
#include "support/invoke_environment.h"

#include <gtest/gtest.h>

#include <functional>
#include <fmt/format.h>
#include <sys/stat.h>

using namespace velmora::test_support;

namespace {

// Runs velmora-invoke as a child process in a session prepared for each case, sends it one
// secret_backend_info request and checks three things: the answer, the log after its first line,
// and the files left in the data folder. A usable keyring must leave no new key file behind, while
// an unusable one must lead to the encrypted file, a logged reason and a fresh key. The fixture
// gives every run its own folders, and the table test clears the app's folders between its rows.
constexpr char const* backend_request = R"({"id":1,"command":"secret_backend_info"})" "\n";
constexpr char const* keyring_answer = R"({"id":1,"ok":{"backend":"keyring","warning":null}})" "\n";
constexpr char const* file_answer = R"({"id":1,"ok":{"backend":"encrypted_file","warning":"No OS keychain was found (common on headless Linux). )"
                                    R"(Secrets are encrypted at rest on disk instead, which is less secure than a real system keychain."}})" "\n";

// Waits for the name on the bus before going on: a call to the service itself would start one.
constexpr char const* wait_for_service = "for i in $(seq 100); do dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus "
                                         "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets "
                                         "| grep -q true && break; sleep 0.1; done";

class SetupSecretStoreTest : public ::testing::Test {
protected:
    std::filesystem::path data() const { return m_data.path() / "com.tarnweld.velmora"; }
    std::filesystem::path logs() const { return m_state.path() / "com.tarnweld.velmora" / "logs"; }
    std::string data_home() const { return "XDG_DATA_HOME=" + m_data.path().string(); }
    std::string state_home() const { return "XDG_STATE_HOME=" + m_state.path().string(); }

    // The environment of every run: the app's folders, and a HOME and runtime folder of the test's own, so a
    // keyring started for a case keeps its files there. `extra` adds to it.
    std::vector<std::string> environment(std::vector<std::string> extra = {}) const
    {
        // Neither a session bus address nor DISPLAY is listed here. The table's last row depends
        // on that, and the row with a dead bus passes its address in as an extra.
        std::vector<std::string> variables = { data_home(), state_home(), "HOME=" + m_home.path().string(),
            "XDG_RUNTIME_DIR=" + m_home.path().string(), "PATH=/usr/local/bin:/usr/bin:/bin" };
        variables.insert(variables.end(), extra.begin(), extra.end());
        return variables;
    }

    // velmora-invoke inside scripts/keyring-session.sh; `prepare` runs in the session before it.
    ChildOutcome run_with_keyring(std::string const& input, std::string const& prepare = "true") const
    {
        // The "sh" after the script text becomes $0, and what follows it becomes "$@". The two
        // folders are set once more through env, directly before the app starts, so they hold
        // whatever the surrounding session set. A failing prepare step stops at && and the app
        // never runs, which shows up in the exit code.
        return run_child({ "bash", VELMORA_SOURCE_DIR "/scripts/keyring-session.sh", "sh", "-c", prepare + " && exec \"$@\"", "sh", "env",
                             data_home(), state_home(), VELMORA_INVOKE_PATH },
            environment(), input);
    }

    // The log without time stamps, after the start-up line.
    std::vector<std::string> log_after_start() const
    {
        std::vector<std::string> lines;
        for (auto const& line : lines_of(read_file(logs() / "velmora.log")))
            lines.push_back(without_time_stamp(line));
        // EXPECT notes the failure but goes on, so the check below is still needed: erasing the
        // first element of an empty list is undefined.
        EXPECT_FALSE(lines.empty());
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }

    std::string profiles_line() const { return " INFO  [state] 0 saved connections in " + data().string(); }

    static std::string fallback_line(std::string const& reason)
    {
        return fmt::format(" WARN  [state] no usable OS keychain ({}); secrets are kept in an encrypted file instead", reason);
    }

    // Returns void because ASSERT_EQ leaves the function with a plain return. It ends only this
    // helper, and the calling test goes on.
    void expect_key_file_made() const
    {
        struct stat metadata {};
        ASSERT_EQ(::stat((data() / "secret.key").c_str(), &metadata), 0);
        EXPECT_EQ(metadata.st_size, 32);
        // st_mode also holds the file type, so the mask keeps just the permission bits: the owner
        // may read and write, nobody else may do anything.
        EXPECT_EQ(metadata.st_mode & 0777, 0600u);
    }

    TempFolder m_data;
    TempFolder m_state;
    TempFolder m_home;
};

TEST_F(SetupSecretStoreTest, AnUnlockedKeyringIsChosenAndNoKeyFileIsMade)
{
    auto outcome = run_with_keyring(backend_request);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(outcome.output, keyring_answer);
    EXPECT_EQ(log_after_start(), (std::vector<std::string> { profiles_line(), " INFO  [state] secrets are kept in the OS keychain" }));
    EXPECT_FALSE(std::filesystem::exists(data() / "secret.key"));
    EXPECT_FALSE(std::filesystem::exists(data() / "secrets.enc.json"));
}

TEST_F(SetupSecretStoreTest, WithAKeyringAKeyFileLeftFromEarlierIsNotTouched)
{
    std::filesystem::create_directories(data());
    // One byte short of the 32 that expect_key_file_made asks for. Start-up still succeeds and the
    // bytes stay the same, so with a keyring the file is neither used nor replaced.
    std::string const key(31, 'k');
    std::ofstream(data() / "secret.key", std::ios::binary) << key;
    auto outcome = run_with_keyring(backend_request);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(outcome.output, keyring_answer);
    EXPECT_EQ(read_file(data() / "secret.key"), key);
}

// Where the keyring can't be used without asking the user, or isn't there, start-up takes the encrypted file
// at once: no prompt, no service started through D-Bus activation.
TEST_F(SetupSecretStoreTest, EveryUnusableKeyringFallsBackToTheEncryptedFile)
{
    std::string const invoke = VELMORA_INVOKE_PATH;
    struct Row {
        char const* name;
        // A function and not a finished outcome, so that each run starts only after the loop has
        // cleared the folders.
        std::function<ChildOutcome()> start;
        std::string reason;
    };
    Row const rows[] = {
        { "locked default collection",
            [&] {
                // The lock request runs inside the session before the app starts. Its reply goes
                // to /dev/null because the child's output is compared in full.
                return run_with_keyring(backend_request,
                    "dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
                    "org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login >/dev/null");
            },
            "Couldn't access platform storage: the default collection is locked" },
        { "running keyring without a default collection",
            [&] {
                // The daemon is started without a default collection being made. The wait gives up
                // after 100 rounds of 0.1 s, about ten seconds, and the app then starts anyway, so
                // a daemon that never came up shows as a different reason in the log.
                return run_child({ "dbus-run-session", "--", "sh", "-c",
                                     std::string("gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1; ") + wait_for_service + "; exec \"$@\"", "sh",
                                     invoke },
                    environment(), backend_request);
            },
            "Platform failure: the Secret Service has no default collection" },
        // The bus could start gnome-keyring on demand; the probe must not, and the service is still not running after.
        { "session bus without a running keyring",
            [&] {
                // The app isn't started with exec here, because the shell has to ask the bus
                // afterwards. It keeps the app's exit status and turns it into 99 if the service
                // is running by then, so a probe that started the keyring fails the exit code
                // check.
                return run_child({ "dbus-run-session", "--", "sh", "-c",
                                     "\"$@\"; status=$?; dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                                     "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q false || status=99; exit $status",
                                     "sh", invoke },
                    environment(), backend_request);
            },
            "Platform failure: no Secret Service is running on the session bus" },
        { "bus address that leads nowhere",
            [&] { return run_child({ invoke }, environment({ dead_session_bus_variable() }), backend_request); },
            "Platform failure: Could not connect: No such file or directory" },
        { "no bus address and no display",
            [&] { return run_child({ invoke }, environment(), backend_request); },
            "Platform failure: Cannot autolaunch D-Bus without X11 $DISPLAY" },
    };
    for (auto const& row : rows) {
        // A key file left by the row before would satisfy expect_key_file_made without this run
        // having made one, and old log lines would end up in the comparison.
        std::filesystem::remove_all(m_data.path() / "com.tarnweld.velmora");
        std::filesystem::remove_all(m_state.path() / "com.tarnweld.velmora");
        auto outcome = row.start();
        ASSERT_EQ(outcome.exit_code, 0) << row.name << ": " << outcome.errors;
        EXPECT_EQ(outcome.output, file_answer) << row.name;
        EXPECT_EQ(log_after_start(), (std::vector<std::string> { profiles_line(), fallback_line(row.reason) })) << row.name;
        expect_key_file_made();
        // Choosing the store makes the key but no secrets file, as nothing has been saved yet.
        EXPECT_FALSE(std::filesystem::exists(data() / "secrets.enc.json")) << row.name;
    }
}

TEST_F(SetupSecretStoreTest, AKeyFileOfTheWrongLengthEndsStartUp)
{
    std::filesystem::create_directories(data());
    std::ofstream(data() / "secret.key", std::ios::binary) << std::string(33, 'k');
    // The dead bus address sends start-up to the encrypted file, which is where the key's length
    // matters.
    auto outcome = run_child({ VELMORA_INVOKE_PATH }, environment({ dead_session_bus_variable() }), backend_request);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, "velmora-invoke: startup failed: secret.key is corrupt (wrong length)\n");
    // The failure is logged twice, first where the file is opened and then by start-up as a whole.
    // The fallback line comes before both, since the keyring is tried first.
    EXPECT_EQ(log_after_start(), (std::vector<std::string> {
                                     profiles_line(),
                                     fallback_line("Platform failure: Could not connect: No such file or directory"),
                                     " ERROR [state] can't open the encrypted secret file: secret.key is corrupt (wrong length)",
                                     " ERROR [app] startup failed: secret.key is corrupt (wrong length)",
                                 }));
    // The bad key is left exactly as it was. Overwriting it would make secrets encrypted with the
    // old key unreadable for good.
    EXPECT_EQ(read_file(data() / "secret.key"), std::string(33, 'k'));
}

}
