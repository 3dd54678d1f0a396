#pragma once
#include "geometry/stcBox.h"
#include "geometry/stcCylinder.h"
#include "geometry/stcPlane.h"
#include "geometry/stcSphere.h"

// Whether one volume lies wholly inside another: the region tree's parent test and the random-sphere
// layouts' placement test. Every test takes (inner, outer) and compares exactly. Where a plane test
// decides (a sphere against a face or a cap), touching the outer boundary counts as not inside.

bool isSphereInSphere(const stcSphere& inner, const stcSphere& outer);
// Every corner inside the outer volume (inclusive); sound for any convex outer volume.
bool isBoxInVolume(const stcBox& inner, const stcVolumeConvex& outer);
bool isSphereInBox(const stcSphere& inner, const stcBox& outer);
// The cylinder's exact bounding box within the box (inclusive); never for a negative height.
bool isCylinderInBox(const stcCylinder& inner, const stcBox& outer);
bool isSphereInCylinder(const stcSphere& inner, const stcCylinder& outer);
bool isCylinderInSphere(const stcCylinder& inner, const stcSphere& outer);
// Both rims of the inner cylinder within the outer's axial range and radius (inclusive).
bool isCylinderInCylinder(const stcCylinder& inner, const stcCylinder& outer);

// The plane of the cylinder's top cap, its normal pointing out of the cylinder.
void setTopCapPlane(const stcCylinder& cylinder, stcPlane& plane);
