#include "app/SettingsStore.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/wfstream.h>
#include <wx/window.h>

namespace {

// Collects what wx would otherwise show in log windows while the store reads or writes its file, so the
// player sees one message of ours instead; the previous log target is back when this goes out of scope.
class CollectLog : public wxLog
{
public:
    CollectLog() : m_wasEnabled(wxLog::EnableLogging(true)), m_previous(wxLog::SetActiveTarget(this)) {}
    ~CollectLog() override
    {
        wxLog::SetActiveTarget(m_previous);
        wxLog::EnableLogging(m_wasEnabled);
    }
    CollectLog(const CollectLog&) = delete;
    CollectLog& operator=(const CollectLog&) = delete;

    // The first error or warning, or empty.
    const wxString& First() const { return m_first; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning && m_first.empty()) m_first = msg;
    }

private:
    bool m_wasEnabled;
    wxLog* m_previous;
    wxString m_first;
};

std::unique_ptr<wxFileConfig> EmptyConfig()
{
    wxMemoryInputStream nothing("", 0);
    return std::make_unique<wxFileConfig>(nothing);
}

// wxFileConfig names the (here nameless) file in front of its parse messages: "file '', line 3: ...".
wxString ParserDetail(wxString message)
{
    message.StartsWith("file '', ", &message) || message.StartsWith("file '': ", &message);
    for (auto it = message.begin(); it != message.end(); ++it) {
        if (*it < ' ') *it = '?';   // the parser quotes the offending character, which may be anything
    }
    while (message.EndsWith(".")) message.RemoveLast();
    if (message.length() > 200) message = message.Left(200) + wxString::FromUTF8("…");
    return message;
}

// Offset of the first byte that no settings file of ours holds, or -1.
long FirstControlByte(const wxMemoryBuffer& bytes)
{
    const auto* data = static_cast<const unsigned char*>(bytes.GetData());
    for (size_t i = 0; i < bytes.GetDataLen(); ++i) {
        unsigned char c = data[i];
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return static_cast<long>(i);
    }
    return -1;
}

wxString NotUsed(const wxString& path, const wxString& why)
{
    return wxString::Format(_("The settings file \"%s\" %s. Ombrel starts with default settings and leaves "
                              "the file as it is until you save settings."),
                            path, why);
}

} // namespace

SettingsStore::SettingsStore(const wxString& path) : m_path(path)
{
    if (wxFileName::FileExists(path)) Load(path);
    if (!m_config) m_config = EmptyConfig();   // a first start or a damaged file: the next save writes it
    m_config->DisableAutoSave();
    // Values come back exactly as the program wrote them: "$HOME" in a field is text, not a variable.
    m_config->SetExpandEnvVars(false);
}

void SettingsStore::Load(const wxString& path)
{
    CollectLog log;
    wxFile file;
    wxMemoryBuffer bytes;
    wxFileOffset length = -1;
    if (file.Open(path)) length = file.Length();
    if (length < 0) {
        m_problem = NotUsed(path, wxString::Format(_("could not be read (%s)"), wxSysErrorMsgStr()));
    } else if (static_cast<unsigned long long>(length) > MaxFileSize) {
        m_problem = NotUsed(path, wxString::Format(_("is too large to be a settings file (%lld bytes)"),
                                                   static_cast<long long>(length)));
    } else if (file.Read(bytes.GetWriteBuf(length), length) != length) {
        m_problem = NotUsed(path, wxString::Format(_("could not be read (%s)"), wxSysErrorMsgStr()));
    } else {
        bytes.UngetWriteBuf(length);
        long bad = FirstControlByte(bytes);
        if (bad >= 0) {
            m_problem = NotUsed(path, wxString::Format(_("is damaged: it holds a byte that is not text at "
                                                         "offset %ld"),
                                                       bad));
        } else {
            wxMemoryInputStream in(bytes.GetData(), bytes.GetDataLen());
            m_config = std::make_unique<wxFileConfig>(in);
            if (!log.First().empty()) {
                m_problem = NotUsed(path, _("is damaged: ") + ParserDetail(log.First()));
                m_config.reset();
            }
        }
    }
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::Save()
{
    CollectLog log;
    wxTempFileOutputStream out(m_path);
    bool ok = out.IsOk() && m_config->Save(out) && out.Close();
    if (!ok) {
        int code = wxSysErrorCode();
        m_saveError = code ? wxSysErrorMsgStr(code) : log.First();
        if (m_saveError.empty()) m_saveError = _("the file could not be written");
        out.Discard();
        return false;
    }
    m_saveError.clear();
    m_problem.clear();
    return true;
}

SettingsStore* FindSettingsStore(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent()) {
        if (auto* owner = dynamic_cast<SettingsOwner*>(w)) return owner->GetSettingsStore();
    }
    return nullptr;
}

void ReportSettingsProblem(const SettingsStore& store)
{
    if (!store.Problem().empty()) wxMessageBox(store.Problem(), "Message", wxOK | wxCENTRE);
}

bool SaveSettingsOrReport(SettingsStore& store)
{
    if (store.Save()) return true;
    wxMessageBox(wxString::Format(_("Your settings could not be saved to \"%s\": %s."), store.Path(),
                                  store.LastSaveError()),
                 "Message", wxOK | wxCENTRE);
    return false;
}
