#include "platform/directory_access.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

using test_support::ScratchDir;

// The system's answers, and a refusal that only the table can give here:
// the reason is what the calls through the table say.
TEST(DirectoryAccess, TheReasonIsTheSystemsAnswerThroughTheTable) {
    ScratchDir dir;
    EXPECT_EQ(platform::unwritableDirectoryReason(dir.path()), std::nullopt);
    EXPECT_EQ(platform::unwritableDirectoryReason(dir.path() + "/missing"),
              std::string(std::strerror(ENOENT)));

    struct ReadOnly : platform::SysCalls {
        int faccessat(int, const char*, int, int) override { return errno = EROFS, -1; }
    } readOnly;
    EXPECT_EQ(platform::unwritableDirectoryReason(dir.path(), readOnly),
              std::string(std::strerror(EROFS)));
}

} // namespace
