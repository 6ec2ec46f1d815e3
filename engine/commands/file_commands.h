#pragma once

#include <vector>

#include "command_branches.h"

// The file, folder, text-file and INI commands (all but the recursive two of
// file_tree_commands.h). Every branch holds the redirection guard of the platform mode of the
// moment while it works.
//
// Queued: "Create Folder", "Copy/Move Local Files", "Delete Files" and "Edit INI File" touch
// nothing; each runs *record-statement* with its row of the recording table (its parameters
// path-normalised), and Apply Changes carries the change out.
//
// Immediate, each defining its result variable (upper-cased when new) and assigning it with the
// command's source tag:
// - Get File Version | path | result ($NAME$ or NAME): the file's version "a.b.c.d", 0.0.0.0
//   without a (sound) version resource.
// - Check File Version | result | path | compare with a file (truth) | second path | version
//   text: "TRUE" when the first file is strictly newer than the second file or than the version
//   text (file_version.h); a version text such as "x.1" is a script error.
// - Does File/Folder Exist | result | path | file test (truth): "TRUE" or "FALSE"; the file test
//   asks whether the first match of the path (a pattern may have wildcards) is not a folder,
//   whatever its date; otherwise whether the path is a folder.
// - Check Disk Space | result ($NAME$ or NAME) | path | free (truth): the bytes available to the
//   user, or the drive's total, as decimal text; a path not created yet counts as its nearest
//   existing ancestor.
// - Get INI File Settings | result | file | section | key: the value, whole (empty when missing).
// - Read from Text File and Write to Text File: text_file_commands.h.
std::vector<NamedBranch> FileCommandBranches();
