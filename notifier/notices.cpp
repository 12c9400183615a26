#include "notifier/notices.h"

#include <array>

namespace notifier {

namespace {

constexpr unsigned stepMs = 20;

// Invitation: a falling run, 800 Hz down to 40 Hz in steps of 40 Hz.
constexpr std::array<Tone, 20> invitedTune = [] {
    std::array<Tone, 20> tune{};
    for (unsigned i = 0; i < tune.size(); ++i)
        tune[i] = {40 * (20 - i), stepMs};
    return tune;
}();

// Referee: a rising run from a pause (0 Hz) up to 760 Hz.
constexpr std::array<Tone, 20> refereeTune = [] {
    std::array<Tone, 20> tune{};
    for (unsigned i = 0; i < tune.size(); ++i)
        tune[i] = {40 * i, stepMs};
    return tune;
}();

constexpr std::array<Tone, 1> canceledTune = {{{440, 50}}};

constexpr Notice invited{"You are invited to vote in a Ballorumvote...", invitedTune, true};
constexpr Notice referee{"Time to referee a Ballorumvote...", refereeTune, true};
constexpr Notice canceled{"Your vote was canceled...", canceledTune, false};

} // namespace

const Notice* noticeFor(char code) {
    switch (code) {
    case store::noteInvited:
        return &invited;
    case store::noteReferee:
        return &referee;
    case store::noteCanceled:
        return &canceled;
    default:
        return nullptr;
    }
}

bool survivesCompaction(const store::NoteRecord& note, std::uint16_t account) {
    if (note.code == store::noteDone) return false;
    return note.account != account || noticeFor(note.code) != nullptr;
}

} // namespace notifier
