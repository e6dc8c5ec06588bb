#include "settings/SettingsStore.h"

#include "settings/FileToReplace.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/regex.h>
#include <wx/wfstream.h>
#include <wx/window.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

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

    // The errors and warnings, in order.
    const std::vector<wxString>& All() const { return m_messages; }
    wxString First() const { return m_messages.empty() ? wxString() : m_messages.front(); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning) m_messages.push_back(msg);
    }

private:
    bool m_wasEnabled;
    wxLog* m_previous;
    std::vector<wxString> m_messages;
};

std::unique_ptr<wxFileConfig> EmptyConfig()
{
    wxMemoryInputStream nothing("", 0);
    return std::make_unique<wxFileConfig>(nothing);
}

bool HasControlByte(const char* begin, const char* end)
{
    for (const char* p = begin; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
    }
    return false;
}

// A line of a hand-edited file may be UTF-8 or Latin-1, whatever its neighbours are.
wxString DecodeLine(const char* begin, const char* end)
{
    const auto length = static_cast<size_t>(end - begin);
    wxString text = wxString::FromUTF8(begin, length);
    if (text.empty() && length > 0) text = wxString(begin, wxConvISO8859_1, length);
    return text;
}

// Whether wxFileConfig takes the line whole: a comment, a group header closed by "]", or a key with "=".
// Its messages about the others do not always say which line they mean.
bool IsSettingsLine(const wxString& line)
{
    auto p = line.begin();
    while (p != line.end() && (*p == ' ' || *p == '\t')) ++p;
    if (p == line.end() || *p == ';' || *p == '#') return true;
    const wxUniChar wanted = *p == '[' ? ']' : '=';
    for (; p != line.end(); ++p) {
        if (*p == '\\' && ++p == line.end()) return false;   // a backslash escapes the next character
        if (*p == wanted) return true;
    }
    return false;
}

// The line number a wxFileConfig parse message names ("file '', line 3: ..."), or 0.
size_t LineNamedIn(wxString message)
{
    for (auto it = message.begin(); it != message.end(); ++it) {
        if (*it < ' ') *it = '?';   // the parser quotes the offending character, which may be a NUL
    }
    static const wxRegEx number("line ([0-9]+)");
    unsigned long line = 0;
    if (number.Matches(message)) number.GetMatch(message, 1).ToULong(&line);
    return line;
}

wxString LineList(const std::set<size_t>& lines)
{
    wxString list;
    size_t shown = 0;
    for (size_t line : lines) {
        if (shown == 10) return list + wxString::FromUTF8(", …");
        list << (shown++ ? ", " : "") << line;
    }
    return list;
}

} // namespace

SettingsStore::SettingsStore(const wxString& path) : m_path(path)
{
    if (wxFileName::FileExists(path)) Load(path);
    if (!m_config) m_config = EmptyConfig();   // a first start or an unreadable file: the next save writes it
    m_config->DisableAutoSave();
    // Values come back exactly as the program wrote them: "$HOME" in a field is text, not a variable.
    m_config->SetExpandEnvVars(false);
}

void SettingsStore::Load(const wxString& path)
{
    wxFile file;
    wxFileOffset length = -1;
    {
        wxLogNull quiet;   // the reason is told in our own message
        if (file.Open(path)) length = file.Length();
    }
    const size_t wanted = length < 0 ? 0 : static_cast<size_t>(std::min<wxFileOffset>(length, MaxFileSize));
    wxMemoryBuffer bytes;
    if (length < 0 || file.Read(bytes.GetWriteBuf(wanted), wanted) != static_cast<ssize_t>(wanted)) {
        m_problem = wxString::Format(_("The settings file \"%s\" could not be read (%s). Ombrel starts with "
                                       "default settings and keeps the file as \"%s\" when you save settings."),
                                     path, wxSysErrorMsgStr(), path + ".bad");
        m_keepAsBad = true;
        return;
    }
    bytes.UngetWriteBuf(wanted);
    const bool cut = static_cast<size_t>(length) > wanted;

    // Lines that no settings file of ours holds are left out, and so are the lines that wxFileConfig then
    // rejects (it would write them back on save). They stay as empty lines so that line numbers are the file's.
    std::set<size_t> skipped;
    std::vector<wxString> lines;
    const char* p = static_cast<const char*>(bytes.GetData());
    const char* const end = p + bytes.GetDataLen();
    while (p < end) {
        const char* eol = std::find(p, end, '\n');
        if (eol == end && cut) {   // the part of a line that the size limit cut off
            skipped.insert(lines.size() + 1);
            break;
        }
        const char* content = eol > p && eol[-1] == '\r' ? eol - 1 : eol;
        wxString line = HasControlByte(p, content) ? wxString() : DecodeLine(p, content);
        if (line.empty() != (p == content) || !IsSettingsLine(line)) {
            skipped.insert(lines.size() + 1);
            line.clear();
        }
        lines.push_back(line);
        p = eol == end ? end : eol + 1;
    }

    bool rejected = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t line : skipped) {
            if (line <= lines.size()) lines[line - 1].clear();
        }
        wxString text;
        for (const wxString& line : lines) text << line << '\n';
        CollectLog log;
        const wxScopedCharBuffer utf8 = text.utf8_str();
        wxMemoryInputStream in(utf8.data(), utf8.length());
        m_config = std::make_unique<wxFileConfig>(in, wxConvUTF8);
        if (log.All().empty()) break;
        rejected = true;
        for (const wxString& message : log.All()) {
            const size_t line = LineNamedIn(message);
            if (line) skipped.insert(line);
        }
    }
    if (skipped.empty() && !rejected && !cut) return;

    m_keepAsBad = true;
    wxString what = cut ? wxString::Format(_("is larger than %zu KB; only its beginning was read"),
                                           MaxFileSize / 1024)
                        : wxString(_("has lines that could not be read"));
    if (!skipped.empty()) what += wxString::Format(_(" (skipped: line %s)"), LineList(skipped));
    m_problem = wxString::Format(_("The settings file \"%s\" %s. Every other setting is used; the file is kept "
                                   "as \"%s\" when you next save settings."),
                                 path, what, path + ".bad");
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::CopyFrom(const SettingsStore& other)
{
    wxMemoryOutputStream out;
    other.m_config->Save(out, wxConvUTF8);
    wxMemoryInputStream in(out);
    m_config = std::make_unique<wxFileConfig>(in, wxConvUTF8);
    m_config->DisableAutoSave();
    m_config->SetExpandEnvVars(false);
}

bool SettingsStore::Save()
{
    CollectLog log;
    wxString target;
    if (!FileToReplace(m_path, target, m_saveError)) return false;
    const wxString folder = wxFileName(target).GetPath();
    if (!folder.empty() && !wxFileName::DirExists(folder) &&
        !wxFileName::Mkdir(folder, wxS_IRUSR | wxS_IWUSR | wxS_IXUSR, wxPATH_MKDIR_FULL)) {
        m_saveError = wxString::Format(_("its folder could not be made (%s)"), wxSysErrorMsgStr());
        return false;
    }
    // What could not be read is kept before anything replaces it.
    const wxString bad = target + ".bad";
    if (m_keepAsBad && wxFileName::FileExists(target) && !wxCopyFile(target, bad, true)) {
        m_saveError = wxString::Format(_("the damaged file could not be kept as \"%s\" (%s)"), bad,
                                       wxSysErrorMsgStr());
        return false;
    }
    bool made = false;
    if (!MakePrivateIfMissing(target, made, m_saveError)) return false;
    wxTempFileOutputStream out(target);
    bool ok = out.IsOk() && m_config->Save(out) && out.Close();
    if (!ok) {
        int code = wxSysErrorCode();
        m_saveError = code ? wxSysErrorMsgStr(code) : log.First();
        if (m_saveError.empty()) m_saveError = _("the file could not be written");
        out.Discard();
        if (made) wxRemoveFile(target);
        return false;
    }
    m_saveError.clear();
    m_problem.clear();
    m_keepAsBad = false;
    return true;
}
