#include "experiment/curves_model.h"

Model curves_model(const Law& law, const std::vector<MeasuredCurve>& curves,
                   const ObservationOptions& options) {
    std::vector<ModelCurve> model_curves;
    for (const MeasuredCurve& c : curves) {
        ModelCurve m;
        m.name = c.file;
        m.s0 = c.s0;
        for (std::size_t i = 0; i < c.time.size(); ++i) {
            if (!c.compared[i]) continue;
            m.t.push_back(c.time[i] - c.time[0]);
            m.y.push_back(c.value[i]);
            m.point.push_back(static_cast<int>(i));
        }
        model_curves.push_back(std::move(m));
    }
    return make_model(law, std::move(model_curves), {}, options);
}

std::vector<double> law_start(const Law& law, const ConstantRanges& ranges,
                              const std::vector<double>& further) {
    std::vector<double> start;
    for (std::size_t j = 0; j < law.constants.size(); ++j) {
        if (j < ranges.constant_min.size())
            start.push_back(ranges.midpoint(static_cast<int>(j)));
        else if (j - ranges.constant_min.size() < further.size())
            start.push_back(further[j - ranges.constant_min.size()]);
        else
            start.push_back(0.0);
    }
    return start;
}
