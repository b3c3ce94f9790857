/*
 * Stops the import with an InputError at the first curve holding a product's course, naming its
 * product species, or the curve's own name when none is given; other curves pass.
 */
#include "import/product_curves.h"

namespace velkor_import {

void refuse_product_curves(const formats::Dataset& set) {
    for (const formats::SourceCurve& c : set.curves) {
        if (c.measured != formats::Measured::PRODUCT) continue;
        const std::string id = !c.product_species.empty() ? c.product_species : c.name;
        throw formats::InputError(set.source + " holds only the product's course (" + id +
                                  "): product curves are fitted by the companions' experiment "
                                  "model, not yet by velkor-import");
    }
}

}  // namespace velkor_import
