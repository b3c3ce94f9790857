// Curves of a product's course reach the problem building here. velkor fits the substrate's
// course only; the companions' experiment model fits P = n (S0 - S), and until velkor-import
// writes such problems, a dataset holding them is refused with one line.
#pragma once

#include "formats/dataset.h"

namespace velkor_import {

// Throws formats::InputError when any curve holds a product's course.
void refuse_product_curves(const formats::Dataset& set);

}  // namespace velkor_import
