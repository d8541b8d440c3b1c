#pragma once

#include <QString>

namespace talix::deployment {

// Where the running program's own files are. The same binaries run from a build folder
// (bin/ and lib/ side by side) and from an installed tree (bin/ and a private library
// folder, lib/talix under the same prefix); every path is found from the program's own
// location, so an installed tree that was moved or extracted elsewhere still finds itself.

// The installed tree's private library folder beside the running program (programDir()), or "" when the program
// does not run from an installed tree.
QString installedLibraryFolder();

// True when the program runs from an installed tree (its private library folder is there).
bool runsInstalled();

// A library that comes with the programs (the module, the ERP's server extension): in the
// installed tree's library folder, else lib/ beside bin/ (a build folder), else beside the
// program. Named even when missing (the first of those places), so that loading it says
// which file is not there.
QString programLibrary(const QString& fileName);

} // namespace talix::deployment
