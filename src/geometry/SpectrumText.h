#pragma once
// The body shared by the region and atom spectrum exports: per channel "%e\t%e\n" with the channel's
// energy and its value. Channels run evenly from 0 to E0; a value of 0 is written as 0.1 so that a
// logarithmic plot of the text has no zero.
#include <cstdio>

#include "geometry/stcVec.h"

// A spectrum of one channel has no spacing; its channel is written at E0, like the last channel of
// a longer one.
void writeSpectrumChannels(std::FILE* file, const stcVec<>& spectrum, double E0_keV);
