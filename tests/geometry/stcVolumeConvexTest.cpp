// Properties shared by the three shapes, over random shapes and random lines with fixed seeds: every
// crossing lies on the surface and on the line, crossings come in ascending order within the line's
// length, the stretch between two crossings is inside, and the line is outside just before its entry
// and just after its exit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "GeometryTestUtil.h"
#include "geometry/stcBox.h"
#include "geometry/stcCylinder.h"
#include "geometry/stcSphere.h"
#include "geometry/stcVolumeConvex.h"

namespace {

using geometry_test::randomDirection;
using geometry_test::randomPoint;
using geometry_test::uniform;

struct RandomShape {
    std::unique_ptr<stcVolumeConvex> volume;
    // Distance of a point from the shape's surface (exact for points on or near it).
    std::function<double(const stcPoint&)> surfaceDistance;
};

RandomShape makeSphere(std::mt19937_64& rng) {
    auto sphere = std::make_unique<stcSphere>(randomPoint(rng, -5, 5), uniform(rng, 0.5, 6));
    const stcSphere s = *sphere;
    return {std::move(sphere),
            [s](const stcPoint& p) { return std::fabs(std::sqrt(squaredLength(p - s.centre)) - s.radius); }};
}

RandomShape makeBox(std::mt19937_64& rng) {
    const stcPoint low = randomPoint(rng, -8, 2);
    const stcPoint high = low + stcPoint{uniform(rng, 0.5, 8), uniform(rng, 0.5, 8), uniform(rng, 0.5, 8)};
    auto box = std::make_unique<stcBox>(low, high);
    return {std::move(box), [low, high](const stcPoint& p) {
                // Outside distance per axis, and inside the distance to the nearest face.
                const double dx = std::fmax(low.x - p.x, p.x - high.x),
                             dy = std::fmax(low.y - p.y, p.y - high.y),
                             dz = std::fmax(low.z - p.z, p.z - high.z);
                const double outside =
                    std::sqrt(std::pow(std::fmax(dx, 0.0), 2) + std::pow(std::fmax(dy, 0.0), 2) +
                              std::pow(std::fmax(dz, 0.0), 2));
                return outside > 0 ? outside : -std::fmax(dx, std::fmax(dy, dz));
            }};
}

RandomShape makeCylinder(std::mt19937_64& rng) {
    auto cylinder = std::make_unique<stcCylinder>(randomPoint(rng, -5, 5), randomDirection(rng),
                                                  uniform(rng, 0.5, 8), uniform(rng, 0.5, 4));
    const stcCylinder c = *cylinder;
    return {std::move(cylinder), [c](const stcPoint& p) {
                const stcPoint d = p - c.origin;
                const double axial = dotProduct(d, c.direction);
                const double radial = std::sqrt(squaredLength(d - axial * c.direction));
                const double outAxial = std::fmax(-axial, axial - c.length), outRadial = radial - c.radius;
                if (outAxial <= 0 && outRadial <= 0) return -std::fmax(outAxial, outRadial);
                return std::hypot(std::fmax(outAxial, 0.0), std::fmax(outRadial, 0.0));
            }};
}

void checkCrossings(const RandomShape& shape, const stcLine& line) {
    double t[2];
    stcPoint p[2];
    const int n = shape.volume->computeLineIntersections(line, t, p);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 2);
    for (int i = 0; i < n; ++i) {
        EXPECT_LT(shape.surfaceDistance(p[i]), 1e-9) << "crossing " << i << " off the surface";
        EXPECT_LT(geometry_test::distance(p[i], line.origin + t[i] * line.direction), 1e-9);
        EXPECT_GE(t[i], 0.0);
        if (line.length >= 0) {
            EXPECT_LE(t[i], line.length);
        }
    }
    if (n == 2) {
        EXPECT_LE(t[0], t[1]);
        if (t[1] - t[0] > 1e-6) {
            EXPECT_TRUE(shape.volume->containsPoint(line.origin + 0.5 * (t[0] + t[1]) * line.direction));
            EXPECT_FALSE(shape.volume->containsPoint(line.origin + (t[1] + 1e-6) * line.direction));
            if (t[0] > 1e-6) {
                EXPECT_FALSE(shape.volume->containsPoint(line.origin + (t[0] - 1e-6) * line.direction));
            }
        }
    }
    // An unbounded line from outside either misses or crosses twice (or touches); from well inside
    // it leaves once.
    if (line.length < 0 && shape.surfaceDistance(line.origin) > 1e-6) {
        const bool inside = shape.volume->containsPoint(line.origin);
        if (inside) {
            EXPECT_EQ(n, 1);
        } else {
            EXPECT_NE(n, 1);
        }
    }
}

}  // namespace

TEST(stcVolumeConvex, RandomLinesCrossOnTheSurface) {
    std::mt19937_64 rng(2024);
    const std::function<RandomShape(std::mt19937_64&)> makers[] = {makeSphere, makeBox, makeCylinder};
    const char* names[] = {"sphere", "box", "cylinder"};
    for (int kind = 0; kind < 3; ++kind) {
        for (int i = 0; i < 300; ++i) {
            SCOPED_TRACE(std::string(names[kind]) + " " + std::to_string(i));
            const RandomShape shape = makers[kind](rng);
            for (int k = 0; k < 10; ++k) {
                const stcPoint origin = randomPoint(rng, -12, 12);
                // Half of the lines are aimed at the shape's centre so that most of them cross it.
                stcPoint direction = k % 2 == 0 ? randomDirection(rng) : shape.volume->getCenter() - origin;
                direction.normalize();
                const double length = k % 3 == 0 ? uniform(rng, 0.0, 20.0) : -1.0;
                checkCrossings(shape, stcLine(origin, direction, length));
            }
        }
    }
}

// The crossing record of a bounded line that ends inside, for each shape.
TEST(stcVolumeConvex, RecordOfALineEndingInsideGivesTheEndPoint) {
    const stcSphere sphere({0, 0, 0}, 1.0);
    const stcBox box({-1, -1, -1}, {1, 1, 1});
    const stcCylinder cylinder({0, 0, -1}, {0, 0, 1}, 2.0, 1.0);
    const stcVolumeConvex* volumes[] = {&sphere, &box, &cylinder};
    for (const stcVolumeConvex* volume : volumes) {
        LineSegment segment;
        const stcLine line({-3, 0, 0}, {1, 0, 0}, 2.5);
        EXPECT_EQ(line.intersectVolume(*volume, segment), 1);
        EXPECT_DOUBLE_EQ(segment.entryDistance, 2.0);
        EXPECT_EQ(segment.entryPoint, (stcPoint{-1, 0, 0}));
        EXPECT_DOUBLE_EQ(segment.exitDistance, 2.5);
        EXPECT_EQ(segment.exitPoint, (stcPoint{-0.5, 0, 0}));
        // Unbounded, from outside: no end point to give.
        const stcLine ray({-3, 0, 0}, {1, 0, 0}, -1.0);
        LineSegment through;
        EXPECT_EQ(volume->intersectLine(ray, through), 2);
        EXPECT_DOUBLE_EQ(through.exitDistance, 4.0);
    }
}
