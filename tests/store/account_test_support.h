#pragma once
// Support for the tests of the account-side files: a fresh temporary data
// directory removed with everything in it, whole-file byte helpers, and
// several processes started at one moment.

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace store_test {

using test_support::Bytes;

using AccountFilesDir = test_support::ScratchDir;

using test_support::readBytes;
using test_support::writeBytes;

// Forks one child per index; every child waits on a pipe until all are
// forked, runs body(index), sends the text it answers back through its own
// pipe and exits. Answers the children's texts by index; a child that fails
// to report or exits abnormally fails the test.
inline std::vector<std::string> runTogether(int children,
                                            const std::function<std::string(int)>& body) {
    int start[2];
    if (pipe(start) != 0) ADD_FAILURE() << "pipe failed";
    std::vector<pid_t> pids;
    std::vector<int> results;
    for (int index = 0; index < children; ++index) {
        int result[2];
        if (pipe(result) != 0) ADD_FAILURE() << "pipe failed";
        const pid_t pid = fork();
        if (pid == 0) {
            close(start[1]);
            close(result[0]);
            char go;
            while (read(start[0], &go, 1) < 0 && errno == EINTR) {
            }
            std::string answer;
            int code = 0;
            try {
                answer = body(index);
            } catch (...) {
                code = 1;
            }
            std::size_t done = 0;
            while (done < answer.size()) {
                const ssize_t put = write(result[1], answer.data() + done, answer.size() - done);
                if (put <= 0) _exit(2);
                done += static_cast<std::size_t>(put);
            }
            _exit(code);
        }
        close(result[1]);
        pids.push_back(pid);
        results.push_back(result[0]);
    }
    close(start[0]);
    close(start[1]); // every child's read ends now: they start together

    std::vector<std::string> answers;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        std::string answer;
        char chunk[256];
        for (;;) {
            const ssize_t got = read(results[i], chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            answer.append(chunk, static_cast<std::size_t>(got));
        }
        close(results[i]);
        int status = 0;
        waitpid(pids[i], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << i;
        answers.push_back(answer);
    }
    return answers;
}

} // namespace store_test
