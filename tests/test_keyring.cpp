// Passwords in the desktop's keyring, and what happens without one. ctest runs this program twice: in a
// private keyring session, and with no session bus at all (OMBREL_TEST_KEYRING says which).
#include "session/PasswordKeyring.h"
#include "tests/support/KeyringCase.h"

#include <gtest/gtest.h>

using testsupport::KeyringExpected;

// The steps build on one another in a single keyring, so their order matters: each lookup reads
// what the stores, the move and the removals before it left behind.
TEST(PasswordKeyring, StoresFindsMovesAndRemovesByGameAndCharacter)
{
    // GTEST_SKIP leaves the test body at once, so nothing below runs in a session of the other
    // kind.
    if (KeyringExpected() != testsupport::Keyring::Present) GTEST_SKIP() << "runs with a private keyring";
    ASSERT_TRUE(PasswordKeyring::Available());
    const wxString odd = wxString::FromUTF8("a/b=c \"d\"\n😀");
    wxString problem, found;
    // Names that would collide if they were joined into one key stay apart.
    ASSERT_TRUE(PasswordKeyring::Store("a/b", "c", "first", &problem)) << problem;
    // Joined with a slash, both pairs would read "a/b/c". Were they one entry, this store would
    // overwrite "first" and the lookup of "a/b" below would find "second".
    ASSERT_TRUE(PasswordKeyring::Store("a", "b/c", "second", &problem)) << problem;
    ASSERT_TRUE(PasswordKeyring::Store(odd, odd, wxString::FromUTF8("pässwörd with spaces"), &problem)) << problem;
    ASSERT_TRUE(PasswordKeyring::Lookup("a/b", "c", &found));
    EXPECT_EQ(found, "first");
    ASSERT_TRUE(PasswordKeyring::Lookup("a", "b/c", &found));
    EXPECT_EQ(found, "second");
    ASSERT_TRUE(PasswordKeyring::Lookup(odd, odd, &found));
    EXPECT_EQ(found, wxString::FromUTF8("pässwörd with spaces"));

    // Storing under a pair that already has a password replaces it and is no error.
    ASSERT_TRUE(PasswordKeyring::Store("a", "b/c", "replaced", &problem)) << problem;
    ASSERT_TRUE(PasswordKeyring::Lookup("a", "b/c", &found));
    EXPECT_EQ(found, "replaced");

    // The arguments are the old game and character, then the new ones. The old pair must stop
    // resolving, and the new one must give the latest password, "replaced".
    ASSERT_TRUE(PasswordKeyring::Move("a", "b/c", "renamed", "b/c"));
    EXPECT_FALSE(PasswordKeyring::Lookup("a", "b/c", &found));
    ASSERT_TRUE(PasswordKeyring::Lookup("renamed", "b/c", &found));
    EXPECT_EQ(found, "replaced");

    EXPECT_TRUE(PasswordKeyring::Remove("renamed", "b/c"));
    EXPECT_TRUE(PasswordKeyring::Remove("renamed", "b/c"));   // already gone: no failure
    EXPECT_FALSE(PasswordKeyring::Lookup("renamed", "b/c", &found));
    // Removing one pair leaves the others: the first password stored is still found.
    EXPECT_TRUE(PasswordKeyring::Lookup("a/b", "c", &found));
    EXPECT_FALSE(PasswordKeyring::Lookup("nobody", "nothing", &found));
}

TEST(PasswordKeyring, WithoutAKeyringNothingIsStoredAndThePlayerIsTold)
{
    if (KeyringExpected() != testsupport::Keyring::Absent) GTEST_SKIP() << "runs with no session bus";
    EXPECT_FALSE(PasswordKeyring::Available());
    // The preset value shows whether a failed lookup writes to its output; it must stay as it was.
    wxString problem, found = "untouched";
    EXPECT_FALSE(PasswordKeyring::Store("game", "hero", "secret", &problem));
    EXPECT_TRUE(problem.Contains("asked for when you connect")) << problem;
    // The message may reach the screen, so it must not quote the password handed to Store.
    EXPECT_FALSE(problem.Contains("secret"));
    EXPECT_FALSE(PasswordKeyring::Lookup("game", "hero", &found));
    EXPECT_EQ(found, "untouched");
    EXPECT_FALSE(PasswordKeyring::Move("game", "hero", "game", "heroine"));
}
