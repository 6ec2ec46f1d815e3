#pragma once

#include <vector>

#include "command_branches.h"

// The text-file commands, under the redirection guard of the platform mode of the moment.
//
// Read from Text File | path (optionally "#READALL\" + path) | line variable | end-of-file
// variable (optional): reads the next line of the file, or with "#READALL\" every line left
// joined by "$NEWLINE$". The file stays open between statements (the run's TextFileReadState):
// the same path (compared in lower case) goes on where the last read stopped, another path
// starts that one at its first line. At the end of the file the line variable keeps its value,
// the end-of-file variable becomes "TRUE" and the file is closed, so that the next read starts
// again at line 1; otherwise it becomes "FALSE". A file that cannot be opened reads as an
// empty one.
//
// Write to Text File | path | text | insert at the top (truth): loads the file's lines (a file
// that does not exist as no lines), inserts the text as the first line or appends it as the last,
// gives the file normal attributes and writes every line followed by CR LF. An open read of the
// same path is closed first. A file that exists but cannot be read in full is left as it is:
// writing it would lose the lines that could not be read. Save failures are silent.
std::vector<NamedBranch> TextFileCommandBranches();
