#pragma once
// What --version prints: the program, the version and the commit it was built from.
#include <string>

// The commit (git describe), "unknown" outside a checkout.
const char* velkor_commit();

// "velkor-report 1.0.0 (commit 784eef7c1a2b)".
std::string version_line(const std::string& program);
