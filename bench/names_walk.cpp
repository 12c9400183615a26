// The log-in walk over a full names file (32,767 accounts): one read of the
// file, every record unscrambled, every voter line formatted and put into the
// workstation's sorted voter list and the table by number, as the log-in
// does it; against a plain read of the same file. With --write-names-file
// it writes such a file for the real program (bench/main_screen_memory.sh).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/login.h"
#include "platform/clock.h"
#include "platform/shared_file.h"
#include "program/workstation.h"
#include "store/names_file.h"
#include "store/password_hash.h"
#include "store/scramble.h"
#include "store/voter_line.h"

namespace {

// Writes a names file of 32,767 accounts with random two-word names. With a
// password, account 0 is "Ann Able" and opens with it (hashed at the cost
// every workstation uses), so that the real program can log in to the file.
void writeFullNamesFile(const std::string& path, const std::string& password = {}) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> letter('a', 'z'), length(3, 11), word(0, 0x1F);
    std::ofstream out(path, std::ios::binary);
    const store::sle16 count{static_cast<std::int16_t>(store::maxAccounts)};
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    for (std::int32_t n = 0; n < store::maxAccounts; ++n) {
        std::string name;
        for (int part = 0; part < 2; ++part) {
            if (part) name += ' ';
            name += static_cast<char>(letter(rng) - 'a' + 'A');
            for (int i = length(rng); i > 0; --i)
                name += static_cast<char>(letter(rng));
        }
        store::AccountRecord record;
        record.setName(n == 0 && !password.empty() ? std::string("Ann Able") : name);
        record.privileges = static_cast<std::uint16_t>(word(rng));
        if (n == 0 && !password.empty()) store::setPassword(record, password);
        store::scrambleRecord(platform::bytesOf(record));
        out.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
}

class FullNamesFile {
  public:
    FullNamesFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ballorum-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        path_ = dir_ + "/bl_names.dat";
        writeFullNamesFile(path_);
    }
    ~FullNamesFile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string dir_, path_;
};

const FullNamesFile& fullFile() {
    static const FullNamesFile file;
    return file;
}

void BM_LoginWalk(benchmark::State& state) {
    const std::string dir = std::filesystem::path(fullFile().path()).parent_path().string();
    Workstation ws(store::DataPaths::fromDataDir(dir), platform::Clock::system());
    ws.names.openNamesFile(ws.paths.namesPath);
    for (auto _ : state) {
        ws.rebuildVoterLines(ws.names.readAllAccounts());
        benchmark::DoNotOptimize(ws.voterList.getCount());
    }
    state.counters["accounts"] = static_cast<double>(ws.voterList.getCount());
}
BENCHMARK(BM_LoginWalk)->Unit(benchmark::kMillisecond);

void BM_ReadAllAccounts(benchmark::State& state) {
    store::NamesFile names;
    names.openNamesFile(fullFile().path());
    for (auto _ : state)
        benchmark::DoNotOptimize(names.readAllAccounts().size());
}
BENCHMARK(BM_ReadAllAccounts)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
    const platform::SharedFile file =
        platform::SharedFile::open(fullFile().path(), platform::OpenMode::readOnly);
    for (auto _ : state) {
        const std::uint64_t size = file.size();
        auto bytes = std::make_unique_for_overwrite<std::byte[]>(size);
        benchmark::DoNotOptimize(file.readAt(0, std::span<std::byte>(bytes.get(), size)));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

} // namespace

// bench_names_walk --write-names-file PATH writes the full file with account
// 0 "Ann Able", password "pw", for bench/main_screen_memory.sh.
int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--write-names-file") {
        writeFullNamesFile(argv[2], "pw");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
