// bl_elects.dat and bl_cats.dat as damaged or hostile files: the opening of
// the elect file and blcheck's walk of every list and chain. The first two
// bytes of the input say how much of the rest is the categories file.

#include "fuzz/fuzz_files.h"
#include "store/elect_check.h"
#include "store/elect_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t cats = 0;
    if (size >= 2) {
        cats = (data[0] | (data[1] << 8)) % (size - 1);
        data += 2;
        size -= 2;
    }
    fuzz::writeFile("bl_cats.dat", data, cats);
    fuzz::writeFile("bl_elects.dat", data + cats, size - cats);
    fuzz::removeFile("bl_elects.jnl");
    const store::FileOptions options{.lockWait = platform::WaitPolicy::noWait()};
    try {
        store::ElectFile elect;
        (void)elect.openElectFile(fuzz::path("bl_elects.dat"), options);
    } catch (const store::StoreError&) {
    }
    try {
        const store::CheckResult result = store::checkDataFiles(
            store::readDataFiles(fuzz::path("bl_elects.dat"), fuzz::path("bl_cats.dat"), options));
        (void)result.summary();
    } catch (const store::StoreError&) {
    }
    return 0;
}
