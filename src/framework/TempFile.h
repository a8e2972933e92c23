#pragma once
// Temporary files, created exclusively (O_EXCL, mode 0600) in the user's temporary folder.

#include <string>

// Creates a new empty file named <prefix>XXXXXX<suffix> in the temporary folder and returns
// its path, or an empty string on failure. The name is unpredictable and never reused.
std::string CreateExclusiveTempFile(const std::string& prefix, const std::string& suffix);

// The user's temporary folder ($TMPDIR, default /tmp).
std::string TempFolder();
