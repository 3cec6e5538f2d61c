#pragma once
// A program run as a child process through pipes, with exactly the environment it is given (nothing of the
// test's own leaks in, so the outcome does not depend on the machine).

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velmora::test_support {

// How long a child may stay silent before it counts as stuck: generous, so only a hang trips it, and a
// stuck child then fails its test instead of hanging it.
inline constexpr int child_silence_limit_ms = 120000;

// A started child: the write end of its standard input and the read ends of its outputs, -1 where absent.
struct Child {
    pid_t pid { -1 };
    int input { -1 };
    int output { -1 };
    int errors { -1 };
};

// Starts `arguments` (the first looked up in PATH unless it has a slash) with exactly `environment`. Its
// standard error is a pipe of its own with `collect_errors`, else the test's. A pid of -1: no pipes.
inline Child spawn_child(std::vector<std::string> const& arguments, std::vector<std::string> const& environment, bool collect_errors)
{
    int in[2] { -1, -1 }, out[2] { -1, -1 }, err[2] { -1, -1 };
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || (collect_errors && ::pipe2(err, O_CLOEXEC) != 0)) {
        for (int fd : { in[0], in[1], out[0], out[1], err[0], err[1] }) {
            if (fd >= 0)
                ::close(fd);
        }
        return {};
    }
    // Built before the fork: the child only duplicates descriptors and executes.
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto const& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        if (collect_errors)
            ::dup2(err[1], 2);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (collect_errors)
        ::close(err[1]);
    // A child that ends before reading all its input (a failed start-up) closes the pipe: a write then fails
    // with EPIPE instead of killing the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    child.input = in[1];
    child.output = out[0];
    child.errors = err[0];
    return child;
}

// Waits for the child to end and answers its exit code, -1 where it did not exit. A `stuck` child is killed
// first, so the wait has an end.
inline int reap_child(pid_t pid, bool stuck)
{
    if (pid <= 0)
        return -1;
    if (stuck)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ChildOutcome {
    int exit_code { -1 };
    std::string output;
    std::string errors;
};

// Runs `arguments` with exactly `environment`: feeds `input` whole, closes standard input, collects both
// outputs until the child closes them and answers how it ended.
inline ChildOutcome run_child(std::vector<std::string> const& arguments, std::vector<std::string> const& environment, std::string const& input)
{
    ChildOutcome outcome;
    auto const child = spawn_child(arguments, environment, true);
    if (child.pid < 0) {
        outcome.errors = "could not make the child's pipes";
        return outcome;
    }
    for (std::size_t written = 0; written < input.size();) {
        auto const count = ::write(child.input, input.data() + written, input.size() - written);
        if (count <= 0)
            break;
        written += static_cast<std::size_t>(count);
    }
    ::close(child.input);

    pollfd streams[] = { { child.output, POLLIN, 0 }, { child.errors, POLLIN, 0 } };
    std::string* targets[] = { &outcome.output, &outcome.errors };
    int open_streams = 2;
    bool stuck = false;
    while (open_streams > 0) {
        if (::poll(streams, 2, child_silence_limit_ms) <= 0) {
            stuck = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0)
                continue;
            char buffer[4096];
            auto const count = ::read(streams[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(count));
                continue;
            }
            ::close(streams[i].fd);
            streams[i].fd = -1;
            --open_streams;
        }
    }
    for (auto const& stream : streams) {
        if (stream.fd >= 0)
            ::close(stream.fd);
    }
    outcome.exit_code = reap_child(child.pid, stuck);
    return outcome;
}

// A shell command's standard output and its status as `pclose` gives it (0 for a clean exit; -1 when it could
// not start), for looking at outside state with a system tool.
struct CommandOutput {
    std::string output;
    int status { -1 };
};

inline CommandOutput command_output(std::string const& command)
{
    CommandOutput result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    while (auto count = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, count);
    result.status = ::pclose(pipe);
    return result;
}

}
