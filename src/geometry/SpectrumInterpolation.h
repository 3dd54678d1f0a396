#pragma once
// Spectrum interpolation: n source points (energy-window centres x, values y) carried over to T
// target points (channel energies u, values t written in place). The caller sizes t to the channel
// count and zeroes it first; target points that a kind does not reach keep their zeros.
//
// c = floor(T / n) target points belong to each source point: the block of source point k is
// [k c, (k + 1) c). The spline kinds use the window spacing x[1] - x[0] for their end slopes.
#include <cstdint>

#include "geometry/stcVec.h"

// The kinds, as chosen by the run setting "SpectraInterpolation".
enum SpectrumInterpolationKind : std::int32_t {
    kSpectrumInterpolationCopy = 0,
    kSpectrumInterpolationLinearSimple = 1,
    kSpectrumInterpolationLinearDouble = 2,  // the default
    kSpectrumInterpolationSpline = 3,
    kSpectrumInterpolationSplineBatch = 4,
    kSpectrumInterpolationSplinePoint = 5,
};

// Kind 0 "Copy": every target of a block takes its source value.
void interpolateSpectrumCopy(const stcVec<double>& sourceValues, stcVec<double>& targetValues);
// Kind 1 "Linear Simple": the line through source points i and i + 1 over block i; the last block is
// not written.
void interpolateSpectrumLinearSimple(const stcVec<double>& sourceValues, const stcVec<double>& sourceEnergies,
                                     stcVec<double>& targetValues, const stcVec<double>& targetEnergies);
// Kind 2 "Linear Double": over block i (rounded from the real ratio T / n), the line into point i
// below x[i] (through the origin for i = 0) and the line out of it above; the last block is not
// written.
void interpolateSpectrumLinearDouble(const stcVec<double>& sourceValues, const stcVec<double>& sourceEnergies,
                                     stcVec<double>& targetValues, const stcVec<double>& targetEnergies);
// Kind 3 "Spline": one natural spline through all source points, at every target.
void interpolateSpectrumSpline(const stcVec<double>& sourceValues, const stcVec<double>& sourceEnergies,
                               stcVec<double>& targetValues, const stcVec<double>& targetEnergies);
// Kind 4 "Spline Batch": a spline per batch of four source points, its end slopes taken from the
// neighbouring points (natural at the outer ends); points beyond the last whole batch are not written.
void interpolateSpectrumSplineBatch(const stcVec<double>& sourceValues, const stcVec<double>& sourceEnergies,
                                    stcVec<double>& targetValues, const stcVec<double>& targetEnergies);
// Kind 5 "Spline Point": for each source point a spline through the up to seven points around it,
// over that point's block; natural where the window starts at the first point.
void interpolateSpectrumSplinePoint(const stcVec<double>& sourceValues, const stcVec<double>& sourceEnergies,
                                    stcVec<double>& targetValues, const stcVec<double>& targetEnergies);

// Calls the routine of the given kind; any other kind leaves the target as it is.
void interpolateSpectrum(std::int32_t kind, const stcVec<double>& sourceValues,
                         const stcVec<double>& sourceEnergies, stcVec<double>& targetValues,
                         const stcVec<double>& targetEnergies);
