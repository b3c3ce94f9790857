/*
 * Fills a point's value and every derivative with a quiet NaN.
 */
#include "model/substrate_point.h"

#include <limits>

void set_undefined(SubstratePoint& out) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    out.s = out.ds_ds0 = out.ds_dt = nan;
    for (double& d : out.ds_dk)
        d = nan;
}
