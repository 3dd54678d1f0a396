#pragma once
#include <cmath>

// A position (angstrom) or a direction (direction cosines). Plain value type.
struct stcPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // Scales the vector to unit length and returns its former length; a zero vector is left as it is.
    double normalize() {
        const double n = std::sqrt(x * x + y * y + z * z);
        if (n != 0.0) {
            x /= n;
            y /= n;
            z /= n;
        }
        return n;
    }
};

inline stcPoint operator+(const stcPoint& a, const stcPoint& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline stcPoint operator-(const stcPoint& a, const stcPoint& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline stcPoint operator-(const stcPoint& a) {
    return {-a.x, -a.y, -a.z};
}
inline stcPoint operator*(const stcPoint& a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline stcPoint operator*(double s, const stcPoint& a) {
    return {s * a.x, s * a.y, s * a.z};
}
inline bool operator==(const stcPoint& a, const stcPoint& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(const stcPoint& a, const stcPoint& b) {
    return !(a == b);
}

inline double dotProduct(const stcPoint& a, const stcPoint& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline double squaredLength(const stcPoint& a) {
    return a.x * a.x + a.y * a.y + a.z * a.z;
}
inline stcPoint crossProduct(const stcPoint& a, const stcPoint& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Rotations leave residues of order 1e-16 where a component should be exactly 0 (a direction along an
// axis); clearing those lets later exact comparisons see the axis.
inline void clearTinyComponents(stcPoint& v) {
    constexpr double kLimit = 1e-14;
    if (std::fabs(v.x) < kLimit) v.x = 0.0;
    if (std::fabs(v.y) < kLimit) v.y = 0.0;
    if (std::fabs(v.z) < kLimit) v.z = 0.0;
}
