/*
 * Finds pictures for tools and windows by name. A PNG on disk wins over the built-in one in
 * PictureFileOrBuiltin alone; the other two functions read no file and answer unknown names with
 * an empty bitmap or icon.
 */
#include "ui/ToolPicture.h"

#include "ui/BuiltinPictures.h"

#include <wx/filefn.h>
#include <wx/log.h>

wxBitmap PictureFileOrBuiltin(const wxString& file)
{
    wxBitmap picture;
    if (wxFileExists(file)) {
        wxLogNull quiet;   // a damaged file falls back like a missing one, without an error box
        picture.LoadFile(file, wxBITMAP_TYPE_PNG);
    }
    return picture.IsOk() ? picture : BuiltinPicture(file);
}

wxBitmap BuiltinPictureAmong(const wxString& name, std::initializer_list<const char*> own)
{
    for (const char* known : own) {
        if (name == known) return BuiltinPicture(name);
    }
    return wxNullBitmap;
}

wxIcon BuiltinIcon(const wxString& name, const char* iconName)
{
    wxIcon icon;
    if (name == iconName) icon.CopyFromBitmap(BuiltinPicture(name));
    return icon;
}
