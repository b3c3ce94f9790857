/*
 * Joins the program name, VELKOR_VERSION and the build's commit into one version line.
 */
#include "version/program_version.h"

std::string version_line(const std::string& program) {
    return program + " " + VELKOR_VERSION + " (commit " + velkor_commit() + ")";
}
