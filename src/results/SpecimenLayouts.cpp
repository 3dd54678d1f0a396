// The predefined arrangements of a specimen's regions. Each rewrites the region volumes only; the
// elements stay as they are.
#include <cmath>

#include "geometry/PoissonDistribution.h"
#include "geometry/VolumeContainment.h"
#include "results/Specimen.h"

namespace {

// Random sphere layouts: mean radius, spread ln(2500) sqrt(2500), container half-width per region,
// spacing scale and Poisson mean of the prepared spacing list.
constexpr double kMeanRadius_A = 2500.0;
const double kRadiusSpread_A = std::log(2500.0) * std::sqrt(2500.0);
constexpr double kSpacingScale_A = 150.0;
constexpr double kSpacingMean = 50.0;

double& coordinate(stcPoint& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The region's volume becomes the default box (kind 1) and the box is returned.
stcBox& setDefaultBox(Region& region) {
    region.getVolume().setDefaultVolume(qelVolumeConvex::kBox);
    return *region.getVolume().getBox();
}

// A radius from a normal deviate of magnitude m: above or below the mean by the flip draw t.
double mirrorBelowMean(double radius, double t) {
    return t < 0.5 ? kMeanRadius_A - (radius - kMeanRadius_A) : radius;
}

}  // namespace

void Specimen::layoutGridRectangle() {
    if (regionCount_ < 1) return;
    for (int r = 0; r < regionCount_; ++r) setDefaultBox(*regions_[r]);
    if (regionCount_ < 2 || regionCount_ > 4) return;

    // Region 0 stays the whole specimen box, so that the other regions lie inside it; the part of the
    // grid that the table gives region 0 is the part no other region covers.
    const stcBox& whole = *ownRegion_.getVolume().getBox();
    const double mx = whole.min.x + 0.5 * (whole.max.x - whole.min.x);
    const double my = whole.min.y + 0.5 * (whole.max.y - whole.min.y);
    stcBox& b1 = *regions_[1]->getVolume().getBox();
    b1.min.x = mx;
    if (regionCount_ == 2) return;
    b1.max.y = my;
    stcBox& b2 = *regions_[2]->getVolume().getBox();
    b2.min.y = my;
    if (regionCount_ == 3) return;
    b2.max.x = mx;
    stcBox& b3 = *regions_[3]->getVolume().getBox();
    b3.min.x = mx;
    b3.min.y = my;
}

void Specimen::layoutStackX() {
    layoutStack(0);
}

void Specimen::layoutStackY() {
    layoutStack(1);
}

void Specimen::layoutStackZ() {
    layoutStack(2);
}

void Specimen::layoutStack(int axis) {
    if (regionCount_ < 2) return;
    for (int r = 0; r < regionCount_; ++r) setDefaultBox(*regions_[r]);
    stcBox whole = *ownRegion_.getVolume().getBox();
    const double lower = coordinate(whole.min, axis);
    const double w = (coordinate(whole.max, axis) - lower) / (regionCount_ - 1);
    // Each slab starts where the previous one ends.
    double start = lower;
    for (int r = 1; r < regionCount_; ++r) {
        stcBox& box = *regions_[r]->getVolume().getBox();
        coordinate(box.min, axis) = start;
        coordinate(box.max, axis) = start + w;
        start = coordinate(box.max, axis);
    }
}

void Specimen::layoutRandomGaussianSpheres() {
    if (regionCount_ < 2) return;
    for (int r = 1; r < regionCount_; ++r)
        regions_[r]->getVolume().setDefaultVolume(qelVolumeConvex::kSphere);
    placeRandomSpheres();
}

void Specimen::layoutRandomLogNormalPoissonSpheres() {
    if (regionCount_ < 2) return;
    for (int r = 1; r < regionCount_; ++r)
        regions_[r]->getVolume().setDefaultVolume(qelVolumeConvex::kSphere);

    // The prepared radius and spacing lists take their draws before the placement, which then places
    // the spheres as the Gaussian layout does.
    PoissonDistribution spacing(kSpacingMean, true);
    const double lower = spacing.getMinimumProbability();
    const double upper = spacing.getMaxProbability();
    const int n = regionCount_;
    stcVec<> radii(n);
    for (int i = 1; i < n; ++i) {
        const double h = generator_->getRandomNumber();
        radii[i] = kMeanRadius_A + kRadiusSpread_A * std::sqrt(-2.0 * std::log(h));
        radii[i] = mirrorBelowMean(radii[i], generator_->getRandomNumber());
    }
    const int pairs = n * (n - 1) / 2;
    stcVec<> spacings(pairs);
    for (int i = 1; i < pairs; ++i) {
        const double u = generator_->getRandomNumber();
        spacings[i] = kSpacingScale_A * spacing.inverse(lower + u * (upper - lower), false);
    }
    placeRandomSpheres();
}

void Specimen::placeRandomSpheres() {
    const double c = regionCount_ * kMeanRadius_A;
    const stcBox container({-c, -c, 0.0}, {c, c, 2.0 * c});
    for (int i = 1; i < regionCount_; ++i) {
        stcSphere candidate;
        for (;;) {
            const double h = generator_->getRandomNumber();
            double r = kMeanRadius_A + std::sqrt(-2.0 * std::log(h)) * kRadiusSpread_A;
            r = mirrorBelowMean(r, generator_->getRandomNumber());
            const double z = 2.0 * generator_->getRandomNumber() * c;
            const double y = (2.0 * generator_->getRandomNumber() - 1.0) * c;
            const double x = (2.0 * generator_->getRandomNumber() - 1.0) * c;
            // A draw far in the tail (h near 0) gives no sphere at all: a radius that is not a
            // positive number.
            if (!(r > 0.0) || !std::isfinite(r)) continue;
            candidate = stcSphere({x, y, z}, r);
            if (!isSphereInBox(candidate, container)) continue;
            bool overlaps = false;
            for (int k = 1; k < i && !overlaps; ++k) {
                const stcSphere& other = *regions_[k]->getVolume().getSphere();
                const double dx = x - other.centre.x, dy = y - other.centre.y, dz = z - other.centre.z;
                const double reach = r + other.radius;
                // Touching counts as overlapping.
                overlaps = reach * reach >= dx * dx + dy * dy + dz * dz;
            }
            if (!overlaps) break;
        }
        stcSphere& sphere = *regions_[i]->getVolume().getSphere();
        sphere.centre = candidate.centre;
        sphere.radius = candidate.radius;
    }
}
