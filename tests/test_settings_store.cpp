/*
 * Checks how settings are read from a file, held in memory and written back, using files in
 * temporary folders. The usual round puts exact bytes on disk, opens a store, changes values
 * through Config(), calls Save() and then opens a second store or reads the raw bytes to see what
 * arrived. A change lives only in its store until Save(), and damage met while reading stays in
 * Problem() until a save has replaced the file. SaveSettingsOrReport() and ReportSettingsProblem()
 * turn such texts into one message box, which ExpectMessage() catches and answers.
 */
#include "dialogs/SettingsOwner.h"
#include "settings/SettingsStore.h"
#include "tests/test_dialog_fixture.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

using testsupport::TempDir;

namespace {

// Binary mode and the explicit size let NUL bytes and invalid text reach the file unchanged. A
// failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes on.
void WriteBytes(const wxString& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    ASSERT_TRUE(file.IsOpened());
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size());
}

// Anything logged while it is active would have reached a log window in the program.
class FailOnLog : public wxLog
{
public:
    // SetActiveTarget() returns the target it replaces. The destructor must put that one back, or
    // wxLog would go on using an object that no longer exists.
    FailOnLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~FailOnLog() override { wxLog::SetActiveTarget(m_previous); }

protected:
    // The level is ignored, so a warning fails the test as much as an error does. ADD_FAILURE
    // records the text and lets the test run on.
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override
    {
        ADD_FAILURE() << "logged: " << msg.utf8_str().data();
    }

private:
    wxLog* m_previous;
};

// Texts that a config reader may well alter: blanks at the ends, environment variables, quotes,
// backslashes, comment signs and a tab.
const char* const kVerbatim[] = {"  spaced  ", "   ", "$HOME", "${HOME}", "\"quoted\"", "back\\slash", "%PATH%",
                                 ";", "#", "tab\there"};

} // namespace

TEST(SettingsStore, MissingFileGivesDefaultsAndIsNeverCreatedByReading)
{
    TempDir dir;
    const wxString path = dir.File("ombrel.cfg");
    {
        SettingsStore store(path);
        EXPECT_TRUE(store.Problem().empty());
        EXPECT_EQ(store.Config().Read("/General/Server", "none"), "none");
        EXPECT_EQ(store.Config().ReadLong("/Colours/UseColours", 1), 1);
        EXPECT_FALSE(store.Config().HasEntry("/General/Server"));   // no defaults recorded
    }
    EXPECT_FALSE(wxFileName::FileExists(path));
}

TEST(SettingsStore, SavedValuesAreReadBackIncludingTextAcrossBufferBoundaries)
{
    TempDir dir;
    const wxString path = dir.File("ombrel.cfg");
    // A long value puts the non-ASCII characters of the next one wherever a reader's buffer might split.
    const wxString filler(wxString('x', 1013));
    const wxString host = wxString::FromUTF8("café.example.org ÿ");
    {
        SettingsStore store(path);
        for (int i = 0; i < 8; ++i) {
            // The lengths run from 1013 characters for Key0 down to 1006 for Key7, so that the
            // lines do not all have the same alignment.
            store.Config().Write(wxString::Format("/Filler/Key%d", i), filler.Left(1013 - i));
            store.Config().Write(wxString::Format("/Text/Host%d", i), host);
        }
        store.Config().Write("/General/Port", "4000");
        store.Config().Write("/Terminal/LocalEcho", false);
        // Values come back exactly as written: no trimming, no unquoting, no environment variables.
        for (size_t i = 0; i < std::size(kVerbatim); ++i) {
            store.Config().Write(wxString::Format("/Verbatim/Value%zu", i), wxString(kVerbatim[i]));
        }
        ASSERT_TRUE(store.Save()) << store.LastSaveError().utf8_str().data();
    }
    // The first store is gone by now, so this one has nothing but the file to go by.
    SettingsStore again(path);
    EXPECT_TRUE(again.Problem().empty()) << again.Problem().utf8_str().data();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(again.Config().Read(wxString::Format("/Text/Host%d", i)), host);
    EXPECT_EQ(again.Config().Read("/General/Port"), "4000");
    // The bool written as false reads back as the number 0; the fallback of 1 shows that the value
    // came from the file.
    EXPECT_EQ(again.Config().ReadLong("/Terminal/LocalEcho", 1), 0);
    for (size_t i = 0; i < std::size(kVerbatim); ++i) {
        EXPECT_EQ(again.Config().Read(wxString::Format("/Verbatim/Value%zu", i)), wxString(kVerbatim[i]));
    }
}

TEST(SettingsStore, HandEditedLatin1FileIsRead)
{
    TempDir dir;
    // The byte E9 followed by a full stop is not valid UTF-8, so the line has to be taken as
    // Latin-1, where E9 is "é".
    WriteBytes(dir.File("ombrel.cfg"), "[General]\nServer=caf\xe9.example.org\n");
    SettingsStore store(dir.File("ombrel.cfg"));
    EXPECT_TRUE(store.Problem().empty()) << store.Problem().utf8_str().data();
    EXPECT_EQ(store.Config().Read("/General/Server"), wxString::FromUTF8("café.example.org"));
}

TEST(SettingsStore, ChangesThatWereNotSavedNeverReachTheFile)
{
    TempDir dir;
    const wxString path = dir.File("ombrel.cfg");
    WriteBytes(path, "[General]\nServer=mud.example.org\n");
    {
        SettingsStore store(path);
        store.Config().Write("/General/Server", "other.example.org");
    }
    // Read after the store is destroyed, so a config object that writes its pending changes in its
    // destructor would be noticed.
    EXPECT_EQ(ReadFileBytes(path), "[General]\nServer=mud.example.org\n");
}

TEST(SettingsStore, DamagedLinesAreSkippedTheRestIsUsedAndTheFileIsKeptAsBadOnSave)
{
    // A fixed seed gives the same 4096 bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const struct {
        const char* what;
        // A std::string because one case holds a NUL, at which a plain literal would be cut off.
        // Its length of 34 is 10 bytes for the group line, 16 for the Server line with the NUL,
        // and 8 for the Port line.
        std::string bytes;
        const char* server;   // what "/General/Server" reads afterwards
        // "default" is the fallback the checks pass to Read(), so it means that the line gave no
        // value.
        const char* port;
        const char* problemMentions;
    } cases[] = {
        {"a stray control byte in a comment", "# notes \x01\n[General]\nServer=mud.example.org\nPort=4000\n",
         "mud.example.org", "4000", "line 1"},
        {"a NUL byte in a value", std::string("[General]\nServer=mud\0.org\nPort=23\n", 34), "default", "23",
         "line 2"},
        {"a line that is no setting", "[General]\nServer mud.example.org\nPort=4000\n", "default", "4000",
         "line 2"},
        {"a truncated group", "[General]\nServer=mud.example.org\nPort=4000\n[Termin", "mud.example.org", "4000",
         "line 4"},
        {"a 10 MB line", "[General]\nPort=4000\nServer=" + std::string(10 * 1024 * 1024, 'a') + "\n", "default",
         "4000", "KB"},
        {"random bytes", noise, "default", "default", "skipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString path = dir.File("ombrel.cfg");
        WriteBytes(path, c.bytes);
        const wxString original = ReadFileBytes(path);
        {
            // Declared before the store and so destroyed after it, which means that anything the
            // store's destructor logs is caught too.
            FailOnLog noLogWindows;
            SettingsStore store(path);
            EXPECT_NE(store.Problem().Find(path), wxNOT_FOUND) << store.Problem().utf8_str().data();
            EXPECT_NE(store.Problem().Find(c.problemMentions), wxNOT_FOUND) << store.Problem().utf8_str().data();
            EXPECT_EQ(store.Config().Read("/General/Server", "default"), c.server);
            EXPECT_EQ(store.Config().Read("/General/Port", "default"), c.port);
            store.Config().Write("/General/Port", "4001");   // changed but not saved
        }
        // EXPECT_EQ would print both sides on a failure, up to 10 MB each here.
        EXPECT_TRUE(ReadFileBytes(path) == original);
        EXPECT_FALSE(wxFileName::FileExists(path + ".bad"));

        SettingsStore store(path);
        store.Config().Write("/Terminal/LocalEcho", "0");
        ASSERT_TRUE(store.Save()) << store.LastSaveError().utf8_str().data();
        EXPECT_TRUE(store.Problem().empty());
        // The save writes only what could be read, so the skipped lines survive in this copy
        // alone.
        EXPECT_TRUE(ReadFileBytes(path + ".bad") == original);
        SettingsStore saved(path);
        EXPECT_TRUE(saved.Problem().empty()) << saved.Problem().utf8_str().data();
        EXPECT_EQ(saved.Config().Read("/General/Server", "default"), c.server);
        // Still the port from the damaged file: the 4001 written to the first store was never
        // saved.
        EXPECT_EQ(saved.Config().Read("/General/Port", "default"), c.port);
        EXPECT_EQ(saved.Config().Read("/Terminal/LocalEcho", "1"), "0");

        // Later saves of a sound file leave the kept copy alone.
        saved.Config().Write("/Terminal/LocalEcho", "1");
        ASSERT_TRUE(saved.Save());
        EXPECT_TRUE(ReadFileBytes(path + ".bad") == original);
    }
}

TEST(SettingsStore, UTF8AndLatin1LinesMayStandInOneFile)
{
    TempDir dir;
    // The first line holds "é" as the UTF-8 pair C3 A9, the second as the single Latin-1 byte E9.
    // Treating the whole file as Latin-1 would turn the first into "Ã©", so the encoding has to be
    // settled line by line.
    WriteBytes(dir.File("ombrel.cfg"), "[General]\nServer=caf\xc3\xa9.example.org\nName=Ren\xe9\n");
    SettingsStore store(dir.File("ombrel.cfg"));
    EXPECT_TRUE(store.Problem().empty()) << store.Problem().utf8_str().data();
    EXPECT_EQ(store.Config().Read("/General/Server"), wxString::FromUTF8("café.example.org"));
    EXPECT_EQ(store.Config().Read("/General/Name"), wxString::FromUTF8("René"));
}

TEST(SettingsStore, ALinkedFileStaysALinkAndOnlyThePlayersOwnTargetIsReplaced)
{
    TempDir dir;
    wxFileName::Mkdir(dir.File("dotfiles"));
    const wxString target = dir.File("dotfiles/ombrel.cfg");
    const wxString link = dir.File("ombrel.cfg");
    WriteBytes(target, "[General]\nServer=mud.example.org\n");
    ASSERT_EQ(symlink(target.fn_str(), link.fn_str()), 0);
    {
        SettingsStore store(link);
        EXPECT_EQ(store.Config().Read("/General/Server"), "mud.example.org");
        store.Config().Write("/General/Port", "4000");
        ASSERT_TRUE(store.Save()) << store.LastSaveError().utf8_str().data();
    }
    struct stat st;
    // lstat() looks at the link itself, where stat() would follow it. A save that renamed a new
    // file over the link would leave a regular file here.
    ASSERT_EQ(lstat(link.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(link));
    EXPECT_NE(ReadFileBytes(target).Find("Port=4000"), wxNOT_FOUND);
    wxArrayString files;
    EXPECT_EQ(wxDir::GetAllFiles(dir.File("dotfiles"), &files), 1u);   // no temporary file left behind

    // A file of another user behind the link is refused, naming it, and stays as it was.
    const wxString foreign = dir.File("foreign.cfg");
    WriteBytes(foreign, "[General]\nServer=theirs\n");
    // Only root can give a file away, so as root the test hands foreign.cfg to uid 65534.
    // Otherwise the link leads to /etc/hostname, which belongs to root.
    const uid_t other = geteuid() == 0 ? 65534 : 0;
    if (geteuid() == 0) {
        // A group of -1 leaves the file's group as it is.
        ASSERT_EQ(chown(foreign.fn_str(), other, static_cast<gid_t>(-1)), 0);
    }
    const wxString foreignLink = dir.File("linked-away.cfg");
    ASSERT_EQ(symlink((geteuid() == 0 ? foreign : wxString("/etc/hostname")).fn_str(), foreignLink.fn_str()), 0);
    const wxString before = ReadFileBytes(foreignLink);
    SettingsStore store(foreignLink);
    store.Config().Write("/General/Port", "4000");
    SeenMessage seen;
    // Starts as true, so that the check below passes only if the call really returned false.
    bool saved = true;
    wxTEST_DIALOG(saved = SaveSettingsOrReport(store), ExpectMessage(&seen));
    EXPECT_FALSE(saved);
    EXPECT_NE(seen.message.Find(foreignLink), wxNOT_FOUND) << seen.message.utf8_str().data();
    EXPECT_NE(seen.message.Find("another user"), wxNOT_FOUND) << seen.message.utf8_str().data();
    EXPECT_EQ(ReadFileBytes(foreignLink), before);
    ASSERT_EQ(lstat(foreignLink.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(SettingsStore, TheProblemIsToldInOneMessage)
{
    TempDir dir;
    WriteBytes(dir.File("ombrel.cfg"), "[General\n");
    SettingsStore damaged(dir.File("ombrel.cfg"));
    SeenMessage seen;
    wxTEST_DIALOG(ReportSettingsProblem(damaged), ExpectMessage(&seen));
    EXPECT_EQ(seen.message, damaged.Problem());
    EXPECT_EQ(seen.caption, "Message");

    WriteBytes(dir.File("good.cfg"), "[General]\nServer=mud.example.org\n");
    SettingsStore good(dir.File("good.cfg"));
    ReportSettingsProblem(good);   // no message: the harness fails the test on any dialog
}

TEST(SettingsStore, EmptyFileIsNoProblem)
{
    TempDir dir;
    WriteBytes(dir.File("ombrel.cfg"), "");
    SettingsStore store(dir.File("ombrel.cfg"));
    EXPECT_TRUE(store.Problem().empty());
}

TEST(SettingsStore, FailedSaveIsReportedNamingTheFileAndKeepsTheValues)
{
    TempDir dir;
    // A file where the folder should be makes the save fail even for root, who may write anywhere else;
    // a read-only folder is what a player meets, and can be tried when the tests do not run as root.
    WriteBytes(dir.File("not-a-folder"), "");
    wxFileName::Mkdir(dir.File("read-only"));
    // Written while the folder still allows it, since the next line takes the write permission
    // away. Execute permission stays, as without it the file inside could not be opened for
    // reading either.
    WriteBytes(dir.File("read-only/ombrel.cfg"), "[General]\nPort=23\n");
    wxFileName(dir.File("read-only/")).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_EXECUTE);
    std::vector<wxString> paths = {dir.File("not-a-folder/ombrel.cfg")};
    if (geteuid() != 0) paths.push_back(dir.File("read-only/ombrel.cfg"));

    for (const wxString& path : paths) {
        SCOPED_TRACE(path.utf8_str().data());
        const wxString before = ReadFileBytes(path);
        SettingsStore store(path);
        store.Config().Write("/General/Server", "mud.example.org");

        SeenMessage seen;
        bool saved = true;
        {
            // The failed save must reach the player through the one expected message; a logged
            // error would bring up a second window.
            FailOnLog noLogWindows;
            wxTEST_DIALOG(saved = SaveSettingsOrReport(store), ExpectMessage(&seen));
        }
        EXPECT_FALSE(saved);
        EXPECT_FALSE(store.LastSaveError().empty());
        EXPECT_NE(seen.message.Find(path), wxNOT_FOUND) << seen.message.utf8_str().data();
        EXPECT_EQ(seen.caption, "Message");
        EXPECT_TRUE(seen.style & wxCENTRE);
        // The values stay in memory after a failed save, so a later attempt can still write them.
        EXPECT_EQ(store.Config().Read("/General/Server"), "mud.example.org");
        EXPECT_EQ(ReadFileBytes(path), before);
    }
    // Deleting a file needs write permission on its folder, so the temporary folder could not be
    // cleared without this.
    wxFileName(dir.File("read-only/")).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_WRITE | wxPOSIX_USER_EXECUTE);
}

TEST(SettingsStore, ANewFileIsThePlayersAloneAndAReplacedOneKeepsItsMode)
{
    // With this mask a file created in the ordinary way gets 0644, so finding 0600 shows that the
    // store sets the mode itself.
    testsupport::ScopedUmask permissive(022);
    TempDir dir;
    const wxString path = dir.File("ombrel.cfg");
    // -1 stands for no file at all. The other two are modes of a file that is already there.
    for (int existing : {-1, 0600, 0640}) {
        SCOPED_TRACE(existing);
        // The file of the round before has to go, or its mode would be taken over in this one.
        wxRemoveFile(path);
        if (existing >= 0) {
            WriteBytes(path, "[General]\nPort=23\n");
            ASSERT_EQ(chmod(path.fn_str(), static_cast<mode_t>(existing)), 0);
        }
        SettingsStore store(path);
        store.Config().Write("/Certificates/localhost_4000", "AB:CD");
        ASSERT_TRUE(store.Save()) << store.LastSaveError();
        // Without a file the result is 0600; a file that was 0640 stays 0640, although its content
        // is replaced.
        EXPECT_EQ(testsupport::PermissionsOf(path), existing >= 0 ? existing : 0600);
        EXPECT_EQ(SettingsStore(path).Config().Read("/Certificates/localhost_4000"), "AB:CD");
    }
}

TEST(SettingsStore, FoundThroughTheParentChain)
{
    TempDir dir;
    auto* frame = new SettingsFrame(dir.File("ombrel.cfg"));
    // Two plain windows deep, so the search has to pass a parent that owns no store before it
    // reaches the frame.
    auto* inner = new wxWindow(new wxWindow(frame, wxID_ANY), wxID_ANY);
    EXPECT_EQ(FindSettingsStore(inner), &frame->Store());
    EXPECT_EQ(FindSettingsStore(frame), &frame->Store());
    auto* lone = new wxFrame(nullptr, wxID_ANY, "no store");
    // A chain that ends without an owner gives null, as does starting from null, so callers have
    // to check the result.
    EXPECT_EQ(FindSettingsStore(lone), nullptr);
    EXPECT_EQ(FindSettingsStore(nullptr), nullptr);
    frame->Destroy();
    lone->Destroy();
}
