#pragma once

#include <vector>

#include "command_branches.h"

// The web-server commands, over the run's WebAdministration (web_administration.h). They act at
// once and swallow every failure of the administration objects: reads give empty text ("!ERROR!"
// for Get IIS Property), writes stop at the first call that fails. Parameters are
// path-normalised; site numbers, codes, application modes and execute levels that are not
// integers are a script error, except the site number of Create IIS Site (the next free one).
//
// - Get IIS Site List | result (may be written between dollar signs): the "ServerComment" of
//   every child of the web service whose class is "IIsWebServer" (either case), "$NEWLINE$"
//   between them.
// - Get IIS Site Index | description (translatable 1) | result (dollar signs allowed): the
//   name (number) of the first such site whose "ServerComment" equals the description.
// - Get IIS Property | site-level | - | site | folder | property | result (dollar signs
//   allowed): the property of the site, or of its virtual folder "Root" / "Root/" + folder, as
//   text. Set IIS Property | site-level | - | site | folder | property | value: Put as text,
//   then SetInfo.
// - Create IIS Site | description (translatable 1) | site | IP | host header | port | secure
//   port | connection timeout | keep-alive | logging | "ASP" | "*.exe" | unlimited | - |
//   maximum connections | server size: opens or creates the site and sets its properties.
// - Create Virtual Folder | name (translatable 1) | path | AccessSource | AccessRead |
//   AccessWrite | EnableDirBrowsing | log visits | ContentIndexed | mode[|pool] |
//   level[|ASP.NET choice] | EnableDefaultDoc | default documents (translatable 2) | footer
//   (translatable 3) | AuthAnonymous | AuthNTLM | AuthBasic | MIME list | site, under the
//   redirection guard. Each MIME entry replaces the folder's mapping of the same extension or
//   is appended. When everything succeeded and an ASP.NET choice other than "0" names a plain
//   framework folder (FrameworkFolder), the framework's aspnet_regiis.exe runs hidden with
//   `-s "w3svc/N/Root/name"` and is waited for.
// - Delete IIS Site | site. Delete Virtual Folder | site | folder.
// - Control IIS Site | site | code: 0 Start, 1 Stop, 2 Start then Pause, 3 Start then Continue;
//   a missing site, or any other code, does nothing.
// - IIS Anonymous User | result (as written): AnonymousUserName (web_site_rules.h).
std::vector<NamedBranch> WebServerCommandBranches();
