// The report of a screen (--by well): every well fitted on its own, its result written to
// PREFIX.groups.tsv and PREFIX.groups.jsonl as soon as it is made (report/screen_output.h),
// progress on standard error where that is a terminal, and a summary on standard output; with
// `pictures`, the summary picture's script PREFIX.summary.gp (report/screen_figure.h).
#pragma once

#include <string>

#include "analysis/analyse.h"
#include "report/report_options.h"

// The exit status: 0 reported, 1 a file could not be written, 2 nothing to fit (the reason on
// standard error, after `program`'s name).
int report_screen(const ReportOptions& options, AnalysisInput input, int threads,
                  const std::string& program);
