/*
 * Range checks on the bake settings, run before any of them is divided by or turned into cell
 * counts. Check returns at the first field that fails, so its later tests can rely on the earlier
 * ones.
 */
#include "platform/nav/NavMeshSettings.h"

#include <cmath>

namespace hollow {

namespace {
std::string Need(const char* field, float value, const char* range) {
  return std::string(field) + " is " + std::to_string(value) + ", needs " + range;
}
}  // namespace

std::string NavMeshSettings::Check() const {
  const struct {
    const char* name;
    float value;
    bool positive;  // else >= 0
  } lengths[] = {{"agentRadius", agentRadius, false},
                 {"agentHeight", agentHeight, true},
                 {"maxClimb", maxClimb, false},
                 {"cellSize", cellSize, true},
                 {"cellHeight", cellHeight, true},
                 {"minRegionArea", minRegionArea, false},
                 {"mergeRegionArea", mergeRegionArea, false},
                 {"maxEdgeLength", maxEdgeLength, false},
                 {"maxEdgeError", maxEdgeError, false},
                 {"detailSampleDistance", detailSampleDistance, false},
                 {"detailSampleMaxError", detailSampleMaxError, false}};
  for (const auto& l : lengths) {
    // Must come first: NaN makes both comparisons below false and would slip through them.
    if (!std::isfinite(l.value)) return Need(l.name, l.value, "a finite number");
    if (l.positive && l.value <= 0) return Need(l.name, l.value, "a value above 0");
    if (!l.positive && l.value < 0) return Need(l.name, l.value, "a value of 0 or more");
  }
  // Written as a negated range so that NaN is refused too.
  if (!(maxSlope >= 0 && maxSlope < 90)) return Need("maxSlope", maxSlope, "[0, 90) degrees");
  if (maxVertsPerPoly < 3 || maxVertsPerPoly > 6)
    return "maxVertsPerPoly is " + std::to_string(maxVertsPerPoly) + ", needs [3, 6]";
  // The division is sound because cellSize was found to be above 0.
  if (agentRadius / cellSize > 250) return Need("agentRadius", agentRadius, "at most 250 cellSize");
  // Ensures that the bake's rounded-up height is at least 3 cells, the least Recast accepts.
  if (agentHeight < 3 * cellHeight)
    return Need("agentHeight", agentHeight, "at least three cellHeight");
  return {};
}

}  // namespace hollow
