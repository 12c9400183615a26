// bl_setup.dat as a damaged or hostile file: the load, a change, the claim
// of a new account's privileges and blcheck's check.

#include "fuzz/fuzz_files.h"
#include "platform/file_error.h"
#include "store/names_check.h"
#include "store/setup_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeFile("bl_setup.dat", data, size);
    fuzz::removeFile("bl_history.dat"); // each input's change starts a history of its own
    const std::string path = fuzz::path("bl_setup.dat");
    const store::FileOptions options{.lockWait = platform::WaitPolicy::noWait()};
    (void)store::loadSetup(path, true, options);
    (void)store::claimNewAccountPrivileges(path, size % 2 == 0, options);
    try {
        (void)store::updateSetup(
            path, 0, [](store::SetupRecord& r) { r.disallowNewAccounts = 1; }, nullptr, options);
    } catch (const store::SetupWriteError&) {
    }
    try {
        (void)store::checkSetupFile(path, options);
    } catch (const platform::FileError&) {
    }
    return 0;
}
