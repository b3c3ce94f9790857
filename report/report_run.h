// The report's problem as this program reads it (its readers, records of its CONSTANTS), and
// its analysis with this program's own parts: its fit made again by its engine, and the checks
// of its input files. Built per program; everything else of the report renders the analysis.
#pragma once

#include <string>

#include "analysis/analyse.h"
#include "problem/problem_curves.h"
#include "report/report_options.h"

struct ReportProblem {
    ReadProblem read;     // the records as the readers filled them
    AnalysisInput input;  // the problem as the analysis takes it
};

// The program's law, by the id the program table gives it.
const Law& program_law();

// Reads the parameter file, the experiment's description beside it (where the import wrote
// one) and the mechanism asked for (`program`: the program's path, beside which the shipped
// mechanisms are). False, with the reason, where a file cannot be opened or read.
bool read_report_problem(const ReportOptions& options, const std::string& program,
                         ReportProblem& problem, std::string& error);

// The whole analysis. Throws formats::InputError where the description does not fit the curves.
Analysis analyse_report(ReportProblem& problem, const AnalysisContext& context);

// The free fit alone, after the input checks (with every point taken as reached).
Analysis analyse_free_fit(ReportProblem& problem, const AnalysisContext& context);
