/*
 * Parses the scripts file into a ScriptSet and writes it back. Loading happens once, in the
 * constructor, and stops at the first fault, leaving what was read so far in m_scripts. A load
 * that fails or finds a fault sets m_keepAsBad, which makes Save copy the old file aside before
 * replacing it; only a successful save clears that flag. Load and Save must agree on the line
 * format, above all on how body lines are counted.
 */
#include "scripting/ScriptStore.h"

#include "settings/FileToReplace.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kHeader = "ombrel-scripts 1";

// FromUTF8 gives an empty string for invalid bytes, so an empty result from a non-empty line means
// the whole line is read as Latin-1 instead.
wxString FromFile(const std::string& line)
{
    wxString text = wxString::FromUTF8(line.data(), line.size());
    if (text.empty() && !line.empty()) text = wxString(line.data(), wxConvISO8859_1, line.size());
    return text;
}

// Names and groups are one line each.
wxString OneLine(const wxString& text)
{
    // A line break left in a name would put its second half where Load expects the "group " line.
    wxString line = text;
    line.Replace("\r", " ");
    line.Replace("\n", " ");
    return line;
}

} // namespace

ScriptStore::ScriptStore(const wxString& path) : m_path(path)
{
    if (wxFileName::FileExists(path)) Load();
}

wxString ScriptStore::PathBeside(const wxString& settingsPath)
{
    return wxFileName(settingsPath).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + "ombrel-scripts.cfg";
}

void ScriptStore::Load()
{
    wxLogNull quiet;   // failures are told in Problem(), once
    wxFile file;
    // A length of -1 stands for "could not be read"; a short read below sets it back to that.
    wxFileOffset length = -1;
    if (file.Open(m_path)) length = file.Length();
    std::string bytes;
    if (length >= 0 && static_cast<unsigned long long>(length) <= MaxFileSize) {
        bytes.resize(static_cast<size_t>(length));
        if (file.Read(bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) length = -1;
    }
    if (length < 0 || static_cast<unsigned long long>(length) > MaxFileSize) {
        m_keepAsBad = true;
        m_problem = wxString::Format(length < 0 ? _("The scripts file \"%s\" could not be read. Ombrel starts "
                                                    "without scripts and keeps the file as \"%s.bad\" before it "
                                                    "saves scripts.")
                                                : _("The scripts file \"%s\" is too large to be a scripts file. "
                                                    "Ombrel starts without scripts and keeps the file as "
                                                    "\"%s.bad\" before it saves scripts."),
                                     m_path, wxFileName(m_path).GetFullName());
        return;
    }

    std::vector<std::string> lines;
    for (size_t start = 0; start <= bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    // "a\nb\n" splits into "a", "b" and "", and the last would be taken for a faulty script start.
    // An empty file ends up with no lines at all.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();   // the final line end
    // Drops the '\r' of a CR LF line end from the format's own lines; body lines are taken from
    // lines directly and keep theirs.
    auto header = [&lines](size_t i) {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    };

    size_t fault = 0;   // 1-based line of the first fault
    wxString why;
    size_t i = 0;
    if (lines.empty() || header(0) != kHeader) {
        fault = 1;
        why = _("it does not start with \"ombrel-scripts 1\"");
    } else {
        i = 1;
    }
    while (!fault && i < lines.size()) {
        const std::string line = header(i);
        if (line.compare(0, 10, "group-off ") == 0) {
            m_scripts.groupsOff.insert(FromFile(line.substr(10)));
            ++i;
            continue;
        }
        unsigned long count = 0;
        const bool on = line.compare(0, 10, "script on ") == 0, off = line.compare(0, 11, "script off ") == 0;
        // A count of 0 is a fault because Save writes at least 1, even for an empty body.
        if ((!on && !off) || !wxString(line.substr(on ? 10 : 11)).ToULong(&count) || count == 0) {
            fault = i + 1;
            why = _("a script should start here");
            break;
        }
        Script script;
        script.enabled = on;
        if (i + 2 >= lines.size() || header(i + 1).compare(0, 5, "name ") != 0 ||
            header(i + 2).compare(0, 6, "group ") != 0) {
            fault = i + 2;
            why = _("a script's name and group should follow");
            break;
        }
        script.name = FromFile(header(i + 1).substr(5));
        script.group = FromFile(header(i + 2).substr(6));
        i += 3;
        // The count comes from the file, so it is capped at the lines left: with a count of 5 and
        // 3 lines left, those 3 are kept and the fault is set one past the last line.
        const size_t available = std::min<size_t>(count, lines.size() - i);
        for (size_t k = 0; k < available; ++k) script.body += (k ? "\n" : "") + FromFile(lines[i + k]);
        i += available;
        m_scripts.scripts.push_back(script);
        if (available < count) {
            fault = lines.size() + 1;
            why = wxString::Format(_("the script \"%s\" is cut short"), script.name);
        }
    }
    if (fault) {
        m_keepAsBad = true;
        m_problem = wxString::Format(_("The scripts file \"%s\" is damaged at line %zu: %s. Ombrel keeps the "
                                       "scripts it could read and keeps the file as \"%s.bad\" before it saves "
                                       "scripts."),
                                     m_path, fault, why, wxFileName(m_path).GetFullName());
    }
}

bool ScriptStore::Save(const ScriptSet& scripts)
{
    m_scripts = scripts;
    wxString text = wxString(kHeader) + "\n";
    for (const wxString& group : scripts.groupsOff) text += "group-off " + OneLine(group) + "\n";
    for (const Script& script : scripts.scripts) {
        // One more than the line breaks, as Load puts breaks only between lines: "a\nb\n" counts
        // as 3 lines, the last one empty, and reads back unchanged.
        text += wxString::Format("script %s %zu\n", script.enabled ? "on" : "off",
                                 static_cast<size_t>(script.body.Freq('\n')) + 1);
        text += "name " + OneLine(script.name) + "\n";
        text += "group " + OneLine(script.group) + "\n";
        text += script.body + "\n";
    }
    const wxScopedCharBuffer bytes = text.utf8_str();

    wxLogNull quiet;
    // If the copy fails, nothing has been replaced and m_keepAsBad stays set, so the next save
    // tries again.
    if (m_keepAsBad && wxFileName::FileExists(m_path) && !wxCopyFile(m_path, m_path + ".bad")) {
        m_saveError = wxString::Format(_("the damaged file could not be kept as \"%s.bad\""), m_path);
        return false;
    }
    wxString target;
    bool made = false;
    if (!FileToReplace(m_path, target, m_saveError) || !MakePrivateIfMissing(target, made, m_saveError)) return false;
    wxTempFileOutputStream out(target);
    // Close is what puts the temporary file in the target's place, so it must come last and only
    // after a complete write.
    const bool ok = out.IsOk() && out.WriteAll(bytes.data(), bytes.length()) && out.Close();
    if (!ok) {
        // Read before Discard and wxRemoveFile, which could change the system's last error.
        const int code = wxSysErrorCode();
        m_saveError = code ? wxSysErrorMsgStr(code) : _("the file could not be written");
        out.Discard();
        if (made) wxRemoveFile(target);
        return false;
    }
    // Left set, the flag would make the next save copy the good file over the damaged one kept as
    // ".bad".
    m_keepAsBad = false;
    m_saveError.clear();
    m_problem.clear();
    return true;
}
