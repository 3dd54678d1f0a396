#pragma once
// Values of a simulation set that once ran with status 0 and wrong results, or were read by the
// graphical program and refused only at Run. quillon_console refuses each with one line, and the
// graphical program's Read Simulation with the same words; both tests go through this one table, each
// on its own copy of a set of bulk copper at 20 keV with Chantler's absorption data
// (XRayMassAbsorptionCoefficientModel=3) and 5 eV channels.
#include <string>
#include <vector>

#include "Platform.h"
#include "TestFiles.h"

struct RefusedInput {
    const char* name;
    const char* extension;  // the file of the set that is changed: "mic", "par", ...
    std::string key;        // set to `value`; an empty key makes `value` the whole file
    std::string value;
    std::string reason;  // what the line ends with
    // Empty when the file's reader refuses; else the files whose settings set-up refuses together, in
    // the order set-up names them (specimen, physical model, microscope, parameters).
    std::vector<const char*> setUpFiles = {};
};

inline const char* fileKindOf(const std::string& extension) {
    if (extension == "sim") return "simulation";
    if (extension == "sam") return "specimen";
    if (extension == "mdl") return "physical-model";
    if (extension == "mic") return "microscope";
    if (extension == "par") return "simulation-parameter";
    return "results-selection";
}

// The line that refuses `input` in the set `stem`.*: the reader's ("cannot read the microscope file
// run.mic: ..."), or set-up's after `setUpLead`, which names the files that hold the settings.
inline std::string refusalLine(const RefusedInput& input, const std::string& stem,
                               const std::string& setUpLead) {
    if (input.setUpFiles.empty())
        return std::string("cannot read the ") + fileKindOf(input.extension) + " file " + stem + "." +
               input.extension + ": " + input.reason;
    std::string files;
    for (const char* extension : input.setUpFiles)
        files += (files.empty() ? "" : " and ") + stem + "." + extension;
    return setUpLead + files + ": " + input.reason;
}

inline std::vector<RefusedInput> refusedInputs() {
    const std::string crystal = " is not Si or Ge, the crystals the detector model computes";
    const std::string channels =
        "BeamEnergy * 1000 / EnergyChannelWidth, the channel count, must be in [1, 65536], ";
    const std::string version = " is not a version (three whole numbers joined by dots, as 1.7.1)";
    const std::string resultsHeader =
        std::string(80, '*') + "\n***                           Results Parameters\n";
    const std::string noName = " does not end in a file name (as results/run)";
    const bool utf8 = platform::textIsUtf8();
    return {
        // A crystal the detector model does not compute: summarised as germanium, with the element's
        // own density, while the efficiency is silicon's.
        {"crystal of hydrogen", "mic", "DetectorCrystalAtom", "1", "DetectorCrystalAtom=1" + crystal},
        {"crystal of helium", "mic", "DetectorCrystalAtom", "2", "DetectorCrystalAtom=2" + crystal},
        {"crystal of aluminium", "mic", "DetectorCrystalAtom", "13", "DetectorCrystalAtom=13" + crystal},
        {"crystal of arsenic", "mic", "DetectorCrystalAtom", "33", "DetectorCrystalAtom=33" + crystal},
        {"crystal of uranium", "mic", "DetectorCrystalAtom", "92", "DetectorCrystalAtom=92" + crystal},
        // No whole channel below the beam energy: the spectra were extrapolated into -nan.
        {"channel of 1e300 eV",
         "par",
         "EnergyChannelWidth",
         "1e300",
         channels + "not 2e-296 (BeamEnergy=20, EnergyChannelWidth=1e+300)",
         {"mic", "par"}},
        {"channel of 1e200 eV",
         "par",
         "EnergyChannelWidth",
         "1e200",
         channels + "not 2e-196 (BeamEnergy=20, EnergyChannelWidth=1e+200)",
         {"mic", "par"}},
        // Kinds of interpolation that do not exist left the spectra as they were.
        {"interpolation -1", "par", "SpectraInterpolation", "-1",
         "SpectraInterpolation=-1 is not from 0 to 5"},
        {"interpolation 6", "par", "SpectraInterpolation", "6", "SpectraInterpolation=6 is not from 0 to 5"},
        {"interpolation 1000", "par", "SpectraInterpolation", "1000",
         "SpectraInterpolation=1000 is not from 0 to 5"},
        // Versions of other spellings read as 1.7.1, and 1.8e308 as 1.8.308.
        {"version 1x7y1", "mic", "Version", "1x7y1", "Version=1x7y1" + version},
        {"version 1,7,1", "par", "Version", "1,7,1", "Version=1,7,1" + version},
        {"version 1.7,1", "sam", "Version", "1.7,1", "Version=1.7,1" + version},
        {"version 1.8e308", "rp", "Version", "1.8e308", "Version=1.8e308" + version},
        // Results selections that select nothing the user meant: every result was computed.
        {"empty results selection", "rp", "", "", "it holds no Version line and no setting (cut short?)"},
        {"results selection cut before its Version line", "rp", "", resultsHeader,
         "it holds no Version line and no setting (cut short?)"},
        {"results selection of another kind", "rp", "",
         "Name:\tquillon_console\nUmask:\t0022\nState:\tR (running)\nPid:\t4242\n",
         "the line \"Name:\\x09quillon_console\" is not a known key with a valid value"},
        // Base names without a name of their own: "out/_Options.txt" and the rest.
        {"base name ending in /", "par", "BaseFileName", "out/", "BaseFileName=out/" + noName},
        {"base name ending in \\", "par", "BaseFileName", "out\\", "BaseFileName=out\\" + noName},
        // A NUL byte cut the line that told the cause.
        {"NUL byte inside a line", "mic", "", std::string("Version=1.7.1\nBeamEnergy=20") + '\0' + " keV\n",
         "line 2 holds a NUL byte: BeamEnergy=20\\x00 keV"},
        // Control bytes of a file are quoted escaped: raw, ESC ] re-titled the terminal, backspaces
        // erased the message on screen and a box showed a binary file's bytes. A CR ends the line.
        {"escape sequence in a value", "mic", "BeamEnergy",
         "\x1b]0;x\x07"
         "20",
         "BeamEnergy=\\x1b]0;x\\x0720 is not a number"},
        {"bell in a value", "mic", "BeamEnergy",
         "2\x07"
         "0",
         "BeamEnergy=2\\x070 is not a number"},
        {"backspaces in a value", "mic", "BeamEnergy", "20\b\b\b\b\b\b\b\b\b\b\b\b\bok",
         "BeamEnergy=20" + repeatedText("\\x08", 13) + "ok is not a number"},
        {"DEL in a value", "mic", "BeamEnergy",
         "\x7f"
         "20",
         "BeamEnergy=\\x7f20 is not a number"},
        {"CR after an escape sequence", "mic", "BeamEnergy", "\x1b[2J\r20",
         "BeamEnergy=\\x1b[2J is not a number"},
        {"binary file", "mic", "",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\x1b\x08\r\n",
                     14),
         "line 1 holds a NUL byte: \\x7fELF\\x02\\x01\\x01\\x00\\x00\\x1b\\x08"},
        // C1 controls and bytes outside UTF-8 are quoted escaped too (C2 9B and a lone 9B each start a
        // terminal command); other UTF-8 is quoted as it is. Where text is in a Windows code page (the
        // graphical program), those bytes are letters of the page and quoted as they are.
        {"C1 control sequence in a value", "mic", "BeamEnergy",
         "\xc2\x9b"
         "2J20",
         utf8 ? "BeamEnergy=\\xc2\\x9b2J20 is not a number"
              : "BeamEnergy=\xc2\x9b"
                "2J20 is not a number"},
        {"lone CSI byte in a value", "mic", "BeamEnergy",
         "\x9b"
         "2J20",
         utf8 ? "BeamEnergy=\\x9b2J20 is not a number"
              : "BeamEnergy=\x9b"
                "2J20 is not a number"},
        {"Latin-1 letter in a value", "mic", "BeamEnergy", "20\xe9",
         utf8 ? "BeamEnergy=20\\xe9 is not a number" : "BeamEnergy=20\xe9 is not a number"},
        {"UTF-8 in a value", "mic", "BeamEnergy", "20\xc2\xa0keV",
         "BeamEnergy=20\xc2\xa0keV is not a number"},
        // A count that is no whole number is told its own range, not its type's.
        {"electron count not whole", "par", "ElectronNbr", "1.5",
         "ElectronNbr=1.5 is not a whole number from 1 to 4294967295"},
        // The graphical program read it and refused it only at Run.
        {"curium beyond the absorption data",
         "sam",
         "AtomicNumber",
         "96",
         "region 0: AtomicNumber=96 is beyond the absorption data of XRayMassAbsorptionCoefficientModel=3 "
         "(elements 1 to 92)",
         {"sam", "mdl"}},
    };
}
