/*
 * Checks a target with MayOpenLink, then passes it to the function set here or, without one, to
 * the default browser.
 */
#include "ui/LinkOpener.h"

#include "text/WebAddress.h"

#include <wx/utils.h>

namespace {

LinkOpener& Opener()
{
    static LinkOpener opener;
    return opener;
}

} // namespace

void SetLinkOpener(LinkOpener opener) { Opener() = std::move(opener); }

bool OpenLink(const wxString& target)
{
    if (!MayOpenLink(target)) return false;
    if (Opener()) return Opener()(target);
    return wxLaunchDefaultBrowser(target);
}
