// The mechanisms shipped with the programs: the files of mechanisms/ in the source tree, which
// the build copies beside the programs' folder (build/mechanisms/ beside build/bin/). A
// mechanism is named by its file, or by the name of a shipped one ("competitive").
#pragma once

#include <string>
#include <vector>

// What `name` means: itself where it is a file; else the shipped mechanism NAME.txt in the
// folder mechanisms/ beside the folder of `program` (the program's path, as argv[0] or
// /proc/self/exe gives it); "" where neither is.
std::string mechanism_path(const std::string& name, const std::string& program);

// The names of the shipped mechanisms beside `program`, sorted; none where the folder is not
// there.
std::vector<std::string> shipped_mechanisms(const std::string& program);
