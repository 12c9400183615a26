// bl_names.dat as a damaged or hostile file: the log-in's walk, an append,
// a record's update, the read-only snapshot and blcheck's check.

#include "fuzz/fuzz_files.h"
#include "platform/file_error.h"
#include "store/names_check.h"
#include "store/names_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeFile("bl_names.dat", data, size);
    const std::string path = fuzz::path("bl_names.dat");
    const store::FileOptions options{.lockWait = platform::WaitPolicy::noWait()};
    // If openNamesFile or any later call throws a StoreError, the rest of this block is skipped.
    try {
        store::NamesFile names;
        names.openNamesFile(path, options);
        (void)names.readAllAccounts();
        (void)names.damaged();
        // Reads the first two records, the last one and one past the end. With a count of 0 the
        // numbers are 0, 1, -1 and 0, so a negative one is tried too.
        for (std::int32_t n : {0, 1, names.accountCount() - 1, names.accountCount()})
            (void)names.readAccount(n);
        store::AccountRecord record;
        record.setName("Fuzz");
        (void)names.appendAccount(record);
        (void)names.updateAccount(0, [](store::AccountRecord& r) { r.setName("Changed"); });
    } catch (const store::StoreError&) {
    }
    // A separate try, so these two run even when the block above stopped early. They see the file
    // as that block left it, after names has gone out of scope.
    try {
        (void)store::readNamesSnapshot(path, options);
        (void)store::checkNamesFile(path, options);
    } catch (const store::StoreError&) {
    } catch (const platform::FileError&) {
    }
    return 0;
}
