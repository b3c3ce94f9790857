/*
 * Names each weighting, with an empty name for any other value.
 */
#include "analysis/rates_choices.h"

const char* weighting_name(Weighting w) {
    switch (w) {
        case Weighting::POOLED:
            return "pooled";
        case Weighting::OWN:
            return "own";
        case Weighting::NONE:
            return "none";
    }
    return "";
}
