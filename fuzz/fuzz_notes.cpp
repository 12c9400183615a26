// bl_note.dat as a damaged or hostile file: blalarm's run for the account
// in the input's first byte (account 0 also compacts), silent, without
// waiting for keys.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <sstream>
#include <string_view>

#include "fuzz/fuzz_files.h"
#include "notifier/blalarm.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/speaker.h"

namespace {

class SilentSpeaker : public platform::Speaker {
  public:
    void tone(unsigned, unsigned) override {}
    void off() override {}
    void bell() override {}
    bool hasToneGenerator() const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string account = size > 0 ? std::to_string(data[0] % 4) : "0";
    if (size > 0) {
        ++data;
        --size;
    }
    fuzz::writeFile("bl_note.dat", data, size);
    static SilentSpeaker speaker;
    static const platform::FixedClock clock(1700000000);
    platform::FakeEnvironment env;
    env.values["TALVOX"] = fuzz::dataDir();
    std::ostringstream out, err;
    static const int noKeys = ::open("/dev/null", O_RDONLY);
    notifier::RunContext context{out, err, noKeys, speaker, env, clock};
    const std::array<std::string_view, 2> args{"-s", account};
    (void)notifier::runBlalarm(args, context);
    return 0;
}
