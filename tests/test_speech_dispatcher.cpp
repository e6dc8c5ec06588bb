// The client's own voice through a real speech-dispatcher: a private one, started for the test with an
// output module that writes each message into a file instead of a sound card, so that what would have
// been said can be read back.
#include "session/SpeechDispatcher.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::TempDir;
using testsupport::WaitUntil;

namespace {

void WriteFile(const wxString& path, const std::string& text)
{
    wxFFile file(path, "w");
    ASSERT_TRUE(file.IsOpened()) << path;
    file.Write(text.data(), text.size());
}

// A speech-dispatcher of the test's own on a socket in a temporary folder; SPEECHD_ADDRESS points there
// while it runs.
class RecordingSpeechServer
{
public:
    RecordingSpeechServer()
    {
        const std::string dir(m_dir.Path().utf8_string());
        wxMkdir(m_dir.File("modules"));
        wxMkdir(m_dir.File("log"));
        WriteFile(m_dir.File("speechd.conf"),
                  "AddModule \"recorder\" \"sd_generic\" \"recorder.conf\"\nDefaultModule recorder\n"
                  // No sound is made, but the module opens a sound output all the same: libao's needs no
                  // sound server.
                  "AudioOutputMethod \"libao\"\n");
        // Each message on a line of its own in spoken.txt; the module quotes $DATA for the shell.
        WriteFile(m_dir.File("modules/recorder.conf"),
                  "GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> " + dir + "spoken.txt\"\n"
                  "AddVoice \"en\" \"MALE1\" \"en\"\nGenericLanguage \"en\" \"en\" \"utf-8\"\n");
        m_socket = dir + "speechd.sock";
        m_pid = fork();
        if (m_pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            execlp("speech-dispatcher", "speech-dispatcher", "-s", "-t", "0", "-C", dir.c_str(), "-m",
                   OMBREL_SPEECHD_MODULES, "-S", m_socket.c_str(), "-P", (dir + "pid").c_str(), "-L",
                   (dir + "log").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setenv("SPEECHD_ADDRESS", ("unix_socket:" + m_socket).c_str(), 1);
    }
    ~RecordingSpeechServer()
    {
        Kill();
        unsetenv("SPEECHD_ADDRESS");
    }
    RecordingSpeechServer(const RecordingSpeechServer&) = delete;
    RecordingSpeechServer& operator=(const RecordingSpeechServer&) = delete;

    // Whether it runs and listens; it prints why not in the test's output.
    bool Ready()
    {
        if (m_pid <= 0 || !WaitUntil([&] { return access(m_socket.c_str(), F_OK) == 0 || Exited(); }, 20000) || Exited()) {
            wxString log;
            wxFFile(m_dir.File("log/speech-dispatcher.log"), "r").ReadAll(&log);
            ADD_FAILURE() << "speech-dispatcher did not start:\n" << log;
            return false;
        }
        return true;
    }
    std::string Spoken() const
    {
        wxString text;
        if (!wxFileExists(m_dir.File("spoken.txt"))) return {};
        wxFFile file(m_dir.File("spoken.txt"), "r");
        if (file.IsOpened()) file.ReadAll(&text, wxConvUTF8);
        return text.utf8_string();
    }
    void Kill()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    bool Exited()
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid) m_pid = -1;
        return m_pid <= 0;
    }

    TempDir m_dir;
    std::string m_socket;
    pid_t m_pid = -1;
};

} // namespace

TEST(SpeechDispatcher, TextReachesTheServiceAndAServiceThatDiedIsAFailureNotACrash)
{
    // A service started when none answers is this test's business, not the machine's.
    setenv("SPEECHD_CMD", "/bin/false", 1);
    RecordingSpeechServer server;
    ASSERT_TRUE(server.Ready());
    SpeechDispatcher speech;
    // Text from a game is only text: the protocol's end-of-message line and quotes go through as said.
    const std::string tricky = "The guard says 'halt'.\n.\nÆthelred arrives.";
    EXPECT_TRUE(speech.Say("You see a goblin.", false));
    EXPECT_TRUE(speech.Say(tricky, true));
    ASSERT_TRUE(WaitUntil([&] { return server.Spoken().find("Æthelred arrives.") != std::string::npos; }, 20000))
        << server.Spoken();
    EXPECT_NE(server.Spoken().find("The guard says 'halt'."), std::string::npos) << server.Spoken();
    speech.Stop();

    // Writing to the socket of a service that is gone raises SIGPIPE, which would end the client as it
    // ends a program run from a desktop (the test's runner may have left the signal ignored).
    server.Kill();
    const auto before = std::signal(SIGPIPE, SIG_DFL);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(speech.Say("Anyone there?", false));
    speech.Stop();
    std::signal(SIGPIPE, before);
    unsetenv("SPEECHD_CMD");
}

TEST(SpeechDispatcher, WithoutAServiceNothingIsSaidAndItIsNotStartedAgainForEveryBurst)
{
    TempDir dir;
    // What would start the service counts its starts, and fails.
    const std::string starts = dir.File("starts").utf8_string();
    WriteFile(dir.File("start.sh"), "#!/bin/sh\necho start >> '" + starts + "'\nexit 1\n");
    ASSERT_TRUE(wxFileName(dir.File("start.sh")).SetPermissions(wxS_IRUSR | wxS_IXUSR));
    setenv("SPEECHD_CMD", dir.File("start.sh").utf8_string().c_str(), 1);
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + dir.File("none.sock").utf8_string()).c_str(), 1);
    SpeechDispatcher speech;
    for (int i = 0; i < 100; ++i) ASSERT_FALSE(speech.Say("Hello?", false));
    speech.Stop();
    wxString started;
    wxFFile(dir.File("starts"), "r").ReadAll(&started);
    EXPECT_EQ(started, "start\n");
    unsetenv("SPEECHD_ADDRESS");
    unsetenv("SPEECHD_CMD");
}
