#pragma once
// Where a profile named on the command line is read from: a user's own copy first, then the
// ones installed with the program.
#include <vector>

#include "engine/TableProfile.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace ostrel {

// No profile of that name is anywhere.
OSTREL_EXCEPTION(EUnknownProfile, Exception)

// The folders searched for NAME.profile, in order: $XDG_CONFIG_HOME/ostrel/profiles (else
// ~/.config/ostrel/profiles), "profiles" beside the executable (the build folder), and
// ../share/ostrel/profiles from the executable's folder (an installed program).
std::vector<String> ProfileFolders();

// NameOrFile: a name ("google"), or a file when it holds a path delimiter or ends in
// ".profile". Raises EUnknownProfile (listing the names found) when there is no such
// profile, ETableProfileError for a line it cannot read, EFOpenError for a file it cannot open.
TTableProfile LoadProfile(const String& NameOrFile);

}  // namespace ostrel
