#pragma once
// A specimen element that most absorption data lack: neptunium (93) is beyond Henke's, Heinrich's 1966
// and Chantler's tables, and only Heinrich's 1987 parameterisation covers it, up to its K edge. The
// native and the GUI tests both put it into a region of copper alone.
#include "geometry/Region.h"

// A tenth of neptunium in `copper`, or, with `held` false, copper alone again.
inline void holdNeptunium(Region& copper, bool held) {
    if (held) {
        copper.getAtom(0).setMassFraction(0.9);
        copper.addElement(93, 0.1);
    } else {
        copper.removeElement(1);  // after copper
        copper.getAtom(0).setMassFraction(1.0);
    }
    copper.update();
}
