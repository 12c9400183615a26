#include "store/password_hash.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/shared_file.h"
#include "store/scramble.h"
#include "tests/support/cheap_cost.h"

namespace {

using store::AccountRecord;

// Cheap enough for many hashes; the format is the same as with the default.
constexpr store::PasswordCost cheap = test_support::cheapCost;

AccountRecord hashedRecord(const std::string& password) {
    AccountRecord r;
    r.setName("Joan Smith");
    r.privileges = 0x0005;
    store::setPassword(r, password, cheap);
    return r;
}

// A plain password as older files hold it: the characters, salt all zero.
AccountRecord plainRecord(const std::string& password) {
    AccountRecord r;
    r.setName("Joan Smith");
    r.passwordLength = static_cast<std::uint8_t>(password.size());
    std::memcpy(r.password, password.data(), password.size());
    return r;
}

bool matches(const AccountRecord& r, const std::string& typed) {
    return store::passwordMatches(r, typed, cheap);
}

struct MatchCase {
    std::string stored;
    std::string typed;
    bool accepted;
};

const MatchCase matchCases[] = {
    {"abc", "abc", true},
    {"abc", "ABC", true}, // a to z without regard to case
    {"ABC", "abc", true},
    {"aBc", "AbC", true},
    {"abc", "abcdef", true}, // a text that begins with the password
    {"abc", "ab", false},    // shorter than the password
    {"abc", "", false},
    {"abc", "abd", false},
    {"Pass-12", "pASS-12", true}, // digits and signs compared exactly
    {"Pass-12", "Pass_12", false},
    {"\x84", "\x8E", false}, // only a to z are folded (CP437 umlauts)
    {"abcdefghijkl", "ABCDEFGHIJKL", true},
    {"abcdefghijkl", "abcdefghijk", false},
};

TEST(PasswordHash, HashedRecordsCompareAsTheLogInDoes) {
    for (const MatchCase& c : matchCases)
        EXPECT_EQ(matches(hashedRecord(c.stored), c.typed), c.accepted)
            << "'" << c.stored << "' typed '" << c.typed << "'";
}

TEST(PasswordHash, PlainRecordsOfOlderFilesStillCompareAsTheLogInDoes) {
    for (const MatchCase& c : matchCases) {
        const AccountRecord r = plainRecord(c.stored);
        ASSERT_FALSE(store::isHashed(r));
        EXPECT_EQ(matches(r, c.typed), c.accepted)
            << "'" << c.stored << "' typed '" << c.typed << "'";
    }
}

TEST(PasswordHash, SettingReplacesAPlainPasswordByItsHash) {
    AccountRecord r = plainRecord("abc");
    store::setPassword(r, "xyz", cheap);
    EXPECT_TRUE(store::isHashed(r));
    EXPECT_TRUE(matches(r, "XYZ"));
    EXPECT_FALSE(matches(r, "abc"));
}

// The stored bytes are scrypt over the folded text with the record's salt,
// so every workstation computes the same hash.
TEST(PasswordHash, StoredBytesAreScryptOfTheFoldedText) {
    const AccountRecord r = hashedRecord("pAss-12word");
    unsigned char expected[13];
    ASSERT_EQ(EVP_PBE_scrypt("PASS-12WORD", 11, r.salt, sizeof r.salt, cheap.N, cheap.r, cheap.p, 0,
                             expected, sizeof expected),
              1);
    EXPECT_EQ(r.passwordLength, 11);
    EXPECT_EQ(0, std::memcmp(r.password, expected, sizeof expected));
}

TEST(PasswordHash, SettingKeepsNameAndPrivilegesAndTakesTwelveCharacters) {
    const AccountRecord r = hashedRecord("abcdefghijklmnop");
    EXPECT_EQ(r.nameText(), "Joan Smith");
    EXPECT_EQ(r.privileges, 0x0005);
    EXPECT_EQ(r.passwordLength, 12);
    EXPECT_TRUE(matches(r, "abcdefghijkl"));
    EXPECT_TRUE(matches(r, "abcdefghijklXY"));
}

TEST(PasswordHash, SaltIsFreshAndNeverAllZero) {
    AccountRecord previous = hashedRecord("abc");
    for (int i = 0; i < 50; ++i) {
        const AccountRecord r = hashedRecord("abc");
        EXPECT_TRUE(
            std::any_of(std::begin(r.salt), std::end(r.salt), [](auto b) { return b != 0; }));
        EXPECT_NE(0, std::memcmp(r.salt, previous.salt, sizeof r.salt));
        EXPECT_NE(0, std::memcmp(r.password, previous.password, sizeof r.password));
        previous = r;
    }
}

TEST(PasswordHash, PasswordTextIsNowhereInTheStoredRecord) {
    for (const std::string password : {"secretpw", "SECRETPW", "aaaaaaaaaaaa"}) {
        AccountRecord r = hashedRecord(password);
        // A name that fills the field: the NUL padding of a short name turns
        // into a run of one repeated random byte in the stored form, which
        // could read as "AAAA" and make this test fail by chance.
        r.setName("Joan Margaret Smithfield");
        const auto plain = platform::bytesOf(r);
        const std::string plainText(reinterpret_cast<const char*>(plain.data()), plain.size());
        AccountRecord stored = r;
        store::scrambleRecord(platform::bytesOf(stored));
        const auto scrambled = platform::bytesOf(stored);
        const std::string scrambledText(reinterpret_cast<const char*>(scrambled.data()),
                                        scrambled.size());

        std::string upper = password;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        for (const std::string& form : {password, upper}) {
            EXPECT_EQ(plainText.find(form.substr(0, 4)), std::string::npos) << form;
            EXPECT_EQ(scrambledText.find(form.substr(0, 4)), std::string::npos) << form;
        }
    }
}

TEST(PasswordHash, RecordWithoutAUsableLengthMatchesNothing) {
    for (int length : {0, 13, 200}) {
        AccountRecord r = plainRecord("");
        r.passwordLength = static_cast<std::uint8_t>(length);
        EXPECT_FALSE(matches(r, "")) << length;
        EXPECT_FALSE(matches(r, std::string(20, 'a'))) << length;
        AccountRecord h = hashedRecord("abc");
        h.passwordLength = static_cast<std::uint8_t>(length);
        EXPECT_FALSE(matches(h, std::string(20, 'a'))) << length;
    }
}

TEST(PasswordHash, EmptyPasswordIsRefused) {
    AccountRecord r = hashedRecord("abc");
    const AccountRecord before = r;
    EXPECT_THROW(store::setPassword(r, "", cheap), std::invalid_argument);
    EXPECT_EQ(0, std::memcmp(&r, &before, sizeof r));
}

// The cost every workstation uses is within what the library accepts.
TEST(PasswordHash, DefaultCostWorks) {
    AccountRecord r;
    store::setPassword(r, "abc");
    EXPECT_TRUE(store::passwordMatches(r, "ABC"));
    EXPECT_FALSE(store::passwordMatches(r, "abd"));
}

} // namespace
