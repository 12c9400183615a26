#include "store/names_check.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "store/store_error.h"
#include "tests/support/scratch_dir.h"

namespace {

using test_support::ScratchDir;

// A file the checks cannot read is a store error naming the file, as every
// other failure of the store is: callers catch one kind of error.
TEST(NamesCheck, AnUnreadableFileIsAStoreErrorNamingIt) {
    const struct {
        const char* name;
        std::function<store::NamesFindings(const std::string&)> check;
    } cases[] = {
        {"bl_names.dat", [](const std::string& path) { return store::checkNamesFile(path); }},
        {"bl_setup.dat", [](const std::string& path) { return store::checkSetupFile(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir.file(c.name);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        try {
            c.check(path);
            ADD_FAILURE() << "no error";
        } catch (const store::StoreError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

TEST(NamesCheck, MissingFilesAreSound) {
    ScratchDir dir;
    for (const store::NamesFindings& found : {store::checkNamesFile(dir.file("bl_names.dat")),
                                              store::checkSetupFile(dir.file("bl_setup.dat"))}) {
        EXPECT_TRUE(found.faults.empty());
        EXPECT_TRUE(found.notes.empty());
    }
}

} // namespace
