// The scripts file: what is saved comes back, a damaged file costs only what is damaged and is kept,
// a file that cannot be written is named and nothing in memory is lost, a linked file stays linked.
#include "scripting/ScriptStore.h"
#include "support/WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;

Script Make(const wxString& name, const wxString& group, const wxString& body, bool enabled = true)
{
    Script script;
    script.name = name;
    script.group = group;
    script.body = body;
    script.enabled = enabled;
    return script;
}

// Binary mode here and in Read keeps every byte as given, so a "\r\n" or a zero byte reaches the
// disk untouched. The file is closed when the function returns, before a store opens the same
// path.
void Write(const wxString& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    file.Write(bytes.data(), bytes.size());
}

// The length comes from the file and not from a terminator, so content with zero bytes, as in the
// "binary" case below, is compared whole.
std::string Read(const wxString& path)
{
    wxFFile file(path, "rb");
    std::string bytes(static_cast<size_t>(file.Length()), '\0');
    file.Read(bytes.data(), bytes.size());
    return bytes;
}

// The size check is an ASSERT because the loop indexes both lists by the size of the first. In a
// helper it leaves only the helper: the calling test goes on, marked as failed.
void ExpectSame(const ScriptSet& a, const ScriptSet& b)
{
    ASSERT_EQ(a.scripts.size(), b.scripts.size());
    for (size_t i = 0; i < a.scripts.size(); ++i) {
        EXPECT_EQ(a.scripts[i].name, b.scripts[i].name);
        EXPECT_EQ(a.scripts[i].group, b.scripts[i].group);
        EXPECT_EQ(a.scripts[i].body, b.scripts[i].body);
        EXPECT_EQ(a.scripts[i].enabled, b.scripts[i].enabled);
    }
    EXPECT_EQ(a.groupsOff, b.groupsOff);
}

} // namespace

TEST(ScriptStore, WhatIsSavedComesBackExactly)
{
    TempDir dir;
    // The scripts file sits in the folder of the settings file, with "-scripts" put before the
    // extension.
    const wxString path = ScriptStore::PathBeside(dir.File("ombrel.cfg"));
    EXPECT_EQ(path, dir.File("ombrel-scripts.cfg"));
    ScriptSet set;
    set.scripts.push_back(Make(wxString::FromUTF8("Tells \xe2\x86\x92 window"), "Chat", "trigger('x', function() end)\n"));
    set.scripts.push_back(Make("Empty", "", ""));
    // Blank lines at both ends and a lone "\r\n" would be lost by a reader that trims or
    // normalises line ends. This is also the one disabled script, and its group is the one
    // switched off below.
    set.scripts.push_back(Make("Blank lines", "Combat", "\n\nlocal a = 1\r\n\n", false));
    // Name, group and body imitate the format's own header lines, so a body has to be taken by its
    // line count and not by looking for the next "script".
    set.scripts.push_back(Make("script on 3", "name x", "script on 1\nname y\ngroup z"));
    set.groupsOff.insert("Combat");
    {
        // The block ends this store before the next one opens the path, so the comparison rests on
        // the file. A file that does not exist yet is no problem, just an empty set.
        ScriptStore store(path);
        EXPECT_TRUE(store.Problem().empty());
        EXPECT_TRUE(store.Scripts().scripts.empty());
        ASSERT_TRUE(store.Save(set)) << store.LastSaveError();
    }
    ScriptStore again(path);
    EXPECT_TRUE(again.Problem().empty()) << again.Problem();
    ExpectSame(again.Scripts(), set);
    EXPECT_FALSE(wxFileName::FileExists(path + ".bad"));
}

TEST(ScriptStore, ADamagedFileKeepsWhatCouldBeReadAndIsKeptAsBad)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        size_t scriptsKept;
        // Only a part of the message; the path is looked for separately.
        const char* problem;
    };
    const std::string good = "ombrel-scripts 1\nscript on 1\nname A\ngroup G\necho('a')\n";
    // Reading stops at garbage, so B after it is not kept. A script that announces 5 lines and has
    // 1 is kept with what there is, which gives 2. The binary case passes its length, 7, because a
    // plain literal would end at the first zero byte.
    const Case cases[] = {
        {"garbage after a script", good + "rm -rf /\nscript on 1\nname B\ngroup G\necho('b')\n", 1, "at line 6"},
        {"cut short", good + "script on 5\nname B\ngroup G\necho('b')\n", 2, "the script \"B\" is cut short"},
        {"no header", "script on 1\nname A\ngroup G\necho('a')\n", 0, "at line 1"},
        {"missing name", good + "script on 1\ngroup G\n", 1, "at line 7"},
        {"binary", std::string("\x7f" "ELF\0\0\x01", 7), 0, "at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so a ".bad" file can only come from that case's own save.
        TempDir dir;
        const wxString path = dir.File("ombrel-scripts.cfg");
        Write(path, c.bytes);
        ScriptStore store(path);
        EXPECT_EQ(store.Scripts().scripts.size(), c.scriptsKept);
        EXPECT_NE(store.Problem().Find(path), wxNOT_FOUND) << store.Problem();
        EXPECT_NE(store.Problem().Find(c.problem), wxNOT_FOUND) << store.Problem();
        // The next save keeps the damaged file beside the new one.
        ScriptSet set = store.Scripts();
        set.scripts.push_back(Make("New", "", "echo('new')"));
        ASSERT_TRUE(store.Save(set));
        EXPECT_EQ(Read(path + ".bad"), c.bytes);
        EXPECT_TRUE(store.Problem().empty());
        ScriptStore again(path);
        EXPECT_TRUE(again.Problem().empty());
        EXPECT_EQ(again.Scripts().scripts.size(), c.scriptsKept + 1);
    }
}

TEST(ScriptStore, AFileThatCannotBeWrittenIsNamedAndTheScriptsStayInMemory)
{
    TempDir dir;
    // A plain file stands where the path needs a folder, so the write fails even for root, whom
    // missing permissions would not stop.
    Write(dir.File("not-a-folder"), "x");
    ScriptStore store(dir.File("not-a-folder/ombrel-scripts.cfg"));
    ScriptSet set;
    set.scripts.push_back(Make("Kept", "", "echo('kept')"));
    EXPECT_FALSE(store.Save(set));
    EXPECT_FALSE(store.LastSaveError().empty());
    ASSERT_EQ(store.Scripts().scripts.size(), 1u);
    EXPECT_EQ(store.Scripts().scripts[0].name, "Kept");
    EXPECT_EQ(Read(dir.File("not-a-folder")), "x");
}

TEST(ScriptStore, ANewFileIsThePlayersAloneAndAReplacedOneKeepsItsMode)
{
    // Under this mask a file created with the usual 0666 would come out as 0644, so 0600 below
    // shows that the store asks for the narrower mode.
    testsupport::ScopedUmask permissive(022);
    TempDir dir;
    const wxString path = dir.File("ombrel-scripts.cfg");
    ScriptSet set;
    set.scripts.push_back(Make("Greet", "", "send('wave')"));
    ASSERT_TRUE(ScriptStore(path).Save(set));
    EXPECT_EQ(testsupport::PermissionsOf(path), 0600);
    // 0640 is neither the mode of a new file nor what the mask would give, so finding it after the
    // save means it was carried over.
    ASSERT_EQ(chmod(path.fn_str(), 0640), 0);
    ASSERT_TRUE(ScriptStore(path).Save(set));
    EXPECT_EQ(testsupport::PermissionsOf(path), 0640);
}

TEST(ScriptStore, ALinkedFileStaysALinkAndOnlyThePlayersOwnTargetIsReplaced)
{
    TempDir dir;
    wxFileName::Mkdir(dir.File("dotfiles"));
    const wxString target = dir.File("dotfiles/scripts.lua");
    const wxString link = dir.File("ombrel-scripts.cfg");
    Write(target, "ombrel-scripts 1\nscript on 1\nname Old\ngroup \necho('old')\n");
    ASSERT_EQ(symlink(target.fn_str(), link.fn_str()), 0);
    ScriptSet set;
    set.scripts.push_back(Make("New", "G", "echo('new')"));
    {
        ScriptStore store(link);
        ASSERT_EQ(store.Scripts().scripts.size(), 1u);
        ASSERT_TRUE(store.Save(set)) << store.LastSaveError();
    }
    // lstat describes the link itself; stat would follow it, and S_ISLNK could not hold.
    struct stat st;
    ASSERT_EQ(lstat(link.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Read through the target's own path, which shows that the save went through the link.
    ExpectSame(ScriptStore(target).Scripts(), set);
    wxArrayString files;
    EXPECT_EQ(wxDir::GetAllFiles(dir.File("dotfiles"), &files), 1u);   // no temporary file left behind

    struct Refused
    {
        // Also the end of the link's file name, so it must differ from case to case: both share
        // one folder.
        const char* name;
        wxString pointsTo;
        const char* why;
    };
    const wxString foreign = dir.File("foreign.cfg");
    Write(foreign, "theirs");
    // Only root can give a file away, and root needs a file that is not its own; the group stays
    // as it is with -1. Other users get a system file instead.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(foreign.fn_str(), 65534, static_cast<gid_t>(-1)), 0);
    }
    const Refused refused[] = {
        {"another user's file", geteuid() == 0 ? foreign : wxString("/etc/hostname"), "another user"},
        {"a link to nothing", dir.File("gone/scripts.cfg"), "does not exist"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        const wxString away = dir.File(wxString("away-") + r.name);
        // symlink does not need its target to exist, so this also succeeds for the link to
        // nothing.
        ASSERT_EQ(symlink(r.pointsTo.fn_str(), away.fn_str()), 0);
        const bool existed = wxFileName::FileExists(r.pointsTo);
        const std::string before = existed ? Read(r.pointsTo) : std::string();
        ScriptStore store(away);
        EXPECT_FALSE(store.Save(set));
        EXPECT_NE(store.LastSaveError().Find(r.why), wxNOT_FOUND) << store.LastSaveError();
        EXPECT_EQ(store.Scripts().scripts.size(), 1u);   // still run, and saved by the next OK
        ASSERT_EQ(lstat(away.fn_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // A refused save must not create the missing target either.
        EXPECT_EQ(wxFileName::FileExists(r.pointsTo), existed);
        if (existed) {
            EXPECT_EQ(Read(r.pointsTo), before);
        }
    }
}
