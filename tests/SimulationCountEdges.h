#pragma once
// The electron and photon counts at the edges of their ranges, as a file or a cell of the Simulation
// Settings dialog writes them: the simulation-parameter reader, set-up and the dialog accept exactly
// the same (the native tests try the first two, the GUI tests the dialog).
struct CountEdge {
    const char* key;   // of the simulation-parameter file
    const char* text;  // its value
    bool accepted;
};

inline constexpr CountEdge kCountEdges[] = {
    {"ElectronNbr", "0", false},         {"ElectronNbr", "1", true},
    {"ElectronNbr", "4294967295", true}, {"ElectronNbr", "4294967296", false},
    {"PhotonNbr", "-1", false},          {"PhotonNbr", "0", true},
    {"PhotonNbr", "4294967295", true},   {"PhotonNbr", "4294967296", false},
};
