/*
 * Checks the in-place scrambling of a record and its undoing, on a worked three-byte case, on
 * random records and on zeros. Random buffers come from generators with fixed seeds, so a failing
 * run repeats with the same bytes. The round trip keeps the plain buffer, scrambles a copy, undoes
 * it and compares; the spread test scrambles two buffers one byte apart and compares what is
 * stored.
 */
#include "store/scramble.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Buffer = std::vector<std::byte>;

Buffer randomBuffer(std::size_t length, std::mt19937& rng) {
    Buffer b(length);
    for (auto& x : b)
        x = static_cast<std::byte>(rng() & 0xFF);
    return b;
}

Buffer scrambled(Buffer b) {
    store::scrambleRecord(b);
    return b;
}

TEST(Scramble, AbcExample) {
    Buffer b{std::byte{0x61}, std::byte{0x62}, std::byte{0x63}};
    // Stored 0x60 is 0x61^0x62^0x63, 0x01 is 0x62^0x63, and the last byte 0x03 is 0x61^0x62, the
    // XOR of the bytes before it.
    store::scrambleRecord(b);
    EXPECT_EQ(b, (Buffer{std::byte{0x60}, std::byte{0x01}, std::byte{0x03}}));
    EXPECT_EQ(store::unscrambleRecord(b), 0);
    EXPECT_EQ(b, (Buffer{std::byte{0x61}, std::byte{0x62}, std::byte{0x63}}));
}

TEST(Scramble, RoundTripOfRecordLengthsWithHighBytes) {
    std::mt19937 rng(1);
    for (std::size_t length : {28u, 50u}) {
        for (int round = 0; round < 100; ++round) {
            Buffer plain = randomBuffer(length, rng);
            // Over 100 rounds the 0xFF visits every position: each of 28 at least three times,
            // each of 50 twice.
            plain[round % length] = std::byte{0xFF}; // always some byte of 128 or above
            Buffer b = scrambled(plain);
            EXPECT_EQ(store::unscrambleRecord(b), 0);
            EXPECT_EQ(b, plain) << "length " << length;
        }
    }
}

TEST(Scramble, AllZeroStaysZero) {
    for (std::size_t length : {28u, 50u}) {
        EXPECT_EQ(scrambled(Buffer(length)), Buffer(length));
    }
}

// A change of plain byte k shows in stored bytes 0..k and in the last one;
// a change of the last plain byte shows in stored bytes 0..L-2 only.
TEST(Scramble, ChangeOfOnePlainByteReachesTheStoredBytesToItsLeft) {
    std::mt19937 rng(2);
    const std::size_t length = 50;
    const Buffer plain = randomBuffer(length, rng);
    const Buffer before = scrambled(plain);
    for (std::size_t k = 0; k < length; ++k) {
        Buffer changed = plain;
        // XOR with a nonzero value always alters the byte, so the two plain buffers differ at k
        // and nowhere else.
        changed[k] ^= std::byte{0x5A};
        const Buffer after = scrambled(changed);
        for (std::size_t i = 0; i < length; ++i) {
            const bool last = i == length - 1;
            const bool expectChange = (k == length - 1) ? !last : (i <= k || last);
            EXPECT_EQ(after[i] != before[i], expectChange) << "k " << k << " i " << i;
        }
    }
}

TEST(Scramble, CheckValueIsZeroOnBuffersNeverScrambled) {
    std::mt19937 rng(3);
    for (std::size_t length : {2u, 28u, 50u}) {
        for (int round = 0; round < 100; ++round) {
            Buffer b = randomBuffer(length, rng);
            EXPECT_EQ(store::unscrambleRecord(b), 0);
        }
    }
}

} // namespace
