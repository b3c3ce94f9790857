/*
 * Writes the free-fit-only report as PREFIX.json. It refuses when no point is compared, then
 * builds an ordered JSON object from the law, the answer, the free fit, the curves and the
 * warnings. It writes to the path the pending set gives, and commits that only if the stream
 * stayed good.
 */
#include "report/free_only.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "analysis/answer_json.h"
#include "outputs/pending_files.h"
#include "report/json_output.h"
#include "report/law_json.h"

using json = nlohmann::ordered_json;

int report_free_fit_only(const Analysis& report, const std::string& prefix) {
    const std::string program = report.program + "-report";
    // Status 2 is returned before any file is opened, so nothing is written.
    if (report.model.points() == 0) {
        std::cerr << program << ": no point of any curve is compared, so nothing can be fitted"
                  << std::endl;
        return 2;
    }

    json j = law_json(report.program, report.law);
    j["parameter_file"] = report.parameter_file;
    j["answer"] = answer_json(report.answer);
    j["points_compared"] = report.model.points();
    j["free_fit"] = free_fit_json(report);
    json curves = json::array();
    for (const CurveResult& curve : report.curves)
        curves.push_back(curve_json(curve));
    j["curves"] = curves;
    j["warnings"] = warnings_json(report);

    PendingFiles pending;
    const std::string path = pending.add(prefix + ".json");
    std::ofstream out(path, std::ios::binary);
    out << j.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    out.close();
    std::string failed;
    // Short-circuit order keeps a failed write from committing the pending file.
    if (!out || !pending.commit(failed)) {
        std::cerr << program << ": cannot write " << prefix << ".json: " << std::strerror(errno)
                  << std::endl;
        return 1;
    }
    return 0;
}
