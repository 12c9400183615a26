// The elect file's operations on a damaged or hostile file: votes, issue
// changes, settlements and a new issue, each answered or refused, never a
// crash or a write out of bounds.

#include "fuzz/fuzz_files.h"
#include "store/elect_file.h"
#include "store/elect_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeFile("bl_elects.dat", data, size);
    fuzz::removeFile("bl_elects.jnl");
    const store::FileOptions options{.lockWait = platform::WaitPolicy::noWait()};
    try {
        store::ElectFile elect;
        (void)elect.openElectFile(fuzz::path("bl_elects.dat"), options);
        const auto last = static_cast<std::uint16_t>(size >= 2 ? (data[0] | (data[1] << 8)) : 0);
        for (std::uint16_t n = 1; n <= 6 && n <= last; ++n) {
            try {
                (void)elect.addVoterEntry(n, 1, static_cast<std::uint16_t>(n + 3));
                (void)elect.forEachVoterEntry(elect.readElectRecord(n),
                                              [](std::size_t, const store::VoterEntry&) {});
                (void)elect.updateIssue(n, [](store::IssueRecord&) {});
                (void)elect.settleIssue(n, 1, 1);
            } catch (const store::StoreError&) {
            }
        }
        store::IssueRecord issue{};
        store::setIssueText(issue, "Fuzzed");
        (void)elect.linkNewIssue(issue);
    } catch (const store::StoreError&) {
    }
    return 0;
}
