// Every law of the comparison fitted to the same compared points, every constant free, side by
// side on the machine's cores: each fit is the model engine's, a pure function of its model.
#pragma once

#include <string>
#include <vector>

#include "compare/ranking.h"
#include "compare/third_constant.h"
#include "experiment/measured_curves.h"
#include "model/law.h"

struct LawToFit {
    std::string program;  // velkor, velkor-pi, ...
    const Law* law;
    Range third;  // the range of a third constant, where the law has one
};

// The laws' fits, in the order given. `ranges`: the parameter file's (Km, Vmax).
std::vector<LawFit> fit_laws(const std::vector<LawToFit>& laws,
                             const std::vector<MeasuredCurve>& curves,
                             const ConstantRanges& ranges, const std::string& parameter_file);
