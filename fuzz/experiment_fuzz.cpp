// The reader of the experiment's description (experiment.json): any bytes are read or refused
// with InputError; a description read is written again and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "experiment/experiment_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const ExperimentDescription d = read_experiment(text, "experiment.json");
        const std::string written = experiment_text(d);
        if (experiment_text(read_experiment(written, "again")) != written) std::abort();
        for (const CurveRecord& c : d.curves)
            if (d.curve(c.file) == nullptr) std::abort();
    } catch (const formats::InputError&) {
    }
    return 0;
}
