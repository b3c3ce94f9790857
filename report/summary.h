// The report's summary on standard output: a dozen lines, then every warning.
#pragma once

#include "analysis/analysis.h"

void print_summary(const Analysis& report);

// "FILE:LINE: MESSAGE" (or "FILE: MESSAGE", or the message alone), indented.
void print_warnings(const Analysis& report);
