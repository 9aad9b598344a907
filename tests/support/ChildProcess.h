#pragma once

#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace kite {
namespace testing {

// Starts command[0], looked up on PATH unless it holds a slash, with command as its
// arguments and the given descriptors as its standard input, output and error (-1: the
// test's own). The pid, or -1 when it could not be started.
//
// Spawned, not forked: a test process has threads, and a child forked from it that
// allocates before it runs its program can wait forever on a lock another thread held at
// the fork. Descriptors the caller opens for the child should be close-on-exec; the
// copies made here as its standard streams stay open.
inline pid_t spawnChild(std::vector<std::string> command, int input = -1, int output = -1, int error = -1) {
    if (command.empty()) return -1;
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (error >= 0) posix_spawn_file_actions_adddup2(&actions, error, STDERR_FILENO);
    pid_t child = -1;
    const bool spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return spawned ? child : -1;
}

}  // namespace testing
}  // namespace kite
