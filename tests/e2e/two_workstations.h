#pragma once
// Two or more workstations on one data directory, each a ballorum in a tmux
// server of its own, and the steps a person takes at them: open an account,
// log in again, browse, leave a browse. The whole-vote tests share them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/support/scratch_dir.h"

namespace e2e {

class TwoWorkstations : public ::testing::Test {
  protected:
    test_support::ScratchDir dir;

    // One workstation: ballorum on the shared directory; the pane stays a
    // while after it ends (a server left behind by a crashed test ends by
    // itself).
    std::unique_ptr<TmuxSession> startWorkstation(const std::string& name) {
        const std::string command =
            std::string("'") + BALLORUM_BIN + "'; echo \"exit status $?\"; exec sleep 300";
        return std::make_unique<TmuxSession>(
            std::filesystem::path(dir.path()).filename().string() + "-" + name, command,
            std::vector<std::string>{"BALLORUM=" + dir.path(), "TERM=xterm-256color"});
    }

    // Types the text and Enter once the screen shows prompt.
    static void answer(const TmuxSession& t, const std::string& prompt, const std::string& text) {
        ASSERT_TRUE(t.waitFor(prompt)) << t.screen();
        t.type(text);
        t.keys({"Enter"});
    }

    // A new account: the name, the question that offers it, the password twice.
    static void
    openAccount(const TmuxSession& t, const std::string& name, const std::string& password,
                const std::string& question = "Shall we open an account in your name?") {
        answer(t, "Enter your full name:", name);
        answer(t, question, "");
        answer(t, "Please enter a password:", password);
        answer(t, "RE-ENTER TO CONFIRM", password);
        ASSERT_TRUE(t.waitForGone("RE-ENTER TO CONFIRM")) << t.screen();
    }

    // System / Login again: the lists of voters and categories are read at
    // a log-in, so they follow what the other workstation added since.
    static void logInAgain(const TmuxSession& t, const std::string& name,
                           const std::string& password) {
        t.keys({"M-s"});
        ASSERT_TRUE(t.waitFor("Change password")) << t.screen();
        t.keys({"l"});
        answer(t, "Enter your full name:", name);
        answer(t, "Please enter your password:", password);
        ASSERT_TRUE(t.waitForGone("Please enter your password:")) << t.screen();
        ASSERT_TRUE(t.waitFor("ACCOUNT #")) << t.screen();
    }

    // A browse over all categories from its keys, stopped at its first issue.
    static void browseAll(const TmuxSession& t, const std::vector<std::string>& command) {
        t.keys(command);
        ASSERT_TRUE(t.waitFor("** Scan All Categories **")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Display an Issue")) << t.screen();
    }
    // The end of a browse: its message, closed.
    static void closeEndMessage(const TmuxSession& t) {
        ASSERT_TRUE(t.waitFor("No more issues in this category.")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitForGone("No more issues in this category.")) << t.screen();
    }
    // Esc ends a browse at once.
    static void leaveBrowse(const TmuxSession& t) {
        t.keys({"Escape"});
        ASSERT_TRUE(t.waitForGone("Display an Issue")) << t.screen();
    }

    // Issues / Create at the manager's workstation, in a new category
    // "Roads": a yes/no issue open from now until tomorrow, refereed by the
    // first account; it stops at the preview, before the issue is stored.
    static void previewRoadsIssue(const TmuxSession& t, const std::string& question) {
        t.keys({"F6"});
        ASSERT_TRUE(t.waitFor("** Create a Category **")) << t.screen();
        t.keys({"Enter"});
        answer(t, "Please enter a name for the new category:", "Roads");
        ASSERT_TRUE(t.waitFor("Create an Issue")) << t.screen();
        t.type(question);
        t.keys({"Tab", "Tab", "Tab", "Tab"});
        t.type(tomorrow());
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Select a Referee")) << t.screen();
        t.keys({"Enter"}); // the first account, the first row
        ASSERT_TRUE(t.waitFor("Display an Issue")) << t.screen();
    }

    // The local date-hour a day from now.
    static std::string tomorrow() {
        const std::time_t then = std::time(nullptr) + 24 * 60 * 60;
        std::tm local{};
        localtime_r(&then, &local);
        char text[16];
        std::strftime(text, sizeof text, "%Y/%m/%d-%H", &local);
        return text;
    }

    // Runs argv and answers its output; it must end with status 0.
    static std::string run(const std::vector<std::string>& argv) {
        int status = -1;
        const std::string out = runAndRead(argv, &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << ": " << out;
        return out;
    }
};

} // namespace e2e
