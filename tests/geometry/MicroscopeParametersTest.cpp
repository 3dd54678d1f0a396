/*
 * Round-trips the microscope file through MicroscopeParameters. A writer bound by setMicroscope to
 * one Microscope writes the shared header lines and then key=value lines in the form of its
 * program version. A reader bound to another Microscope fills it from such a file, and isFileOk,
 * getFailureReason and the log report whether and why a read failed. The tests check that the
 * current and the 1.1.1 formats give every value back to the last bit, and that a refused read
 * leaves the target as it was. findUnacceptableValue applies the reader's ranges to a microscope
 * built in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DebugLog.h"
#include "PhysicalConstants.h"
#include "TestFiles.h"
#include "geometry/MicroscopeParameters.h"
#include "options/ParameterFileFuzz.h"

namespace {

// Every value the file carries, and the crystal data that follow from the element.
void expectSameMicroscope(const Microscope& a, const Microscope& b) {
    // Most values are compared exactly, because a read must give back the very double that was
    // written. Tilt, take-off angle and pitch allow 1e-12, because the file holds them in degrees;
    // the tests that need their exact bits check them separately.
    EXPECT_EQ(a.incidentEnergy_keV, b.incidentEnergy_keV);
    EXPECT_EQ(a.beamCurrent_A, b.beamCurrent_A);
    EXPECT_EQ(a.acquisitionTime_s, b.acquisitionTime_s);
    EXPECT_EQ(a.spotDiameter_A, b.spotDiameter_A);
    EXPECT_EQ(a.beamPosition.x, b.beamPosition.x);
    EXPECT_EQ(a.beamPosition.y, b.beamPosition.y);
    EXPECT_EQ(a.beamPosition.z, b.beamPosition.z);
    EXPECT_NEAR(a.beamAngles.first, b.beamAngles.first, 1e-12);
    EXPECT_EQ(a.getBeamStandardDeviation(), b.getBeamStandardDeviation());
    const XRayDetector& da = a.detector;
    const XRayDetector& db = b.detector;
    // The crystal's atomic number, kind and density follow from the element the file names, so
    // they also show whether a read took the DetectorCrystalAtom line.
    EXPECT_EQ(da.crystalAtomicNumber, db.crystalAtomicNumber);
    EXPECT_EQ(da.crystalKind, db.crystalKind);
    EXPECT_EQ(da.crystalDensity_g_cm3, db.crystalDensity_g_cm3);
    EXPECT_EQ(da.crystalThickness_cm, db.crystalThickness_cm);
    EXPECT_EQ(da.crystalRadius_cm, db.crystalRadius_cm);
    EXPECT_EQ(da.crystalDistance_cm, db.crystalDistance_cm);
    EXPECT_EQ(da.deadLayer_A, db.deadLayer_A);
    EXPECT_EQ(da.diffusionLength_A, db.diffusionLength_A);
    EXPECT_EQ(da.surfaceQualityFactor, db.surfaceQualityFactor);
    EXPECT_EQ(da.noise_eV, db.noise_eV);
    EXPECT_NEAR(da.takeOffAngle_rad, db.takeOffAngle_rad, 1e-12);
    EXPECT_NEAR(da.angles.second, db.angles.second, 1e-12);
    // Index 0 is each electron detector's low angle and index 1 its high one, as in the Low and
    // High keys of the file.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(da.brightFieldRange_rad[i], db.brightFieldRange_rad[i]);
        EXPECT_EQ(da.darkFieldRange_rad[i], db.darkFieldRange_rad[i]);
        EXPECT_EQ(da.haadfRange_rad[i], db.haadfRange_rad[i]);
    }
}

bool readMicroscope(const TestFolder& folder, const std::string& content, Microscope& target) {
    // Every call writes over the same run.mic, so a loop can reuse one folder; the reader is
    // always built for the current version, whichever format the content has.
    writeTextFile(folder / "run.mic", content);
    MicroscopeParameters options(currentProgramVersion);
    options.setMicroscope(&target);
    options.read(folder / "run.mic");
    return options.isFileOk();
}

std::string headerText() {
    std::string text;
    // Each header line ends with a newline, so an expected file text can begin with this string
    // instead of repeating the lines.
    for (const std::string& line : MicroscopeParameters::createHeaderLines()) text += line + "\n";
    return text;
}

// A microscope whose every file value differs from the defaults.
Microscope changedMicroscope() {
    // Energy, current, time, diameter, beam x and y, spot sigma, crystal element and geometry, and
    // noise differ from the defaults here. A read target that starts from this microscope
    // therefore shows any value a read failed to take, and any part of a file that a refused read
    // applied.
    Microscope m;
    m.incidentEnergy_keV = 15.0;
    m.beamCurrent_A = 2.5e-10;
    m.acquisitionTime_s = 60.0;
    m.spotDiameter_A = 25.0;
    m.beamPosition = stcPoint{100.0, -50.0, 0.0};
    // Mean 0 and sigma 7.5 Å, against the 3.03 Å that the default 10 Å diameter gives.
    m.setGaussianDistribution(0.0, 7.5);
    m.detector.setCrystal(32.0, 0.25, 0.5, 5.0);
    m.detector.noise_eV = 60.0;
    return m;
}

}  // namespace

TEST(MicroscopeParameters, BulkCopperAt20keVReadsBackAndWritesBackIdentical) {
    TestFolder folder;
    Microscope written;
    MicroscopeParameters writer(currentProgramVersion);
    writer.setMicroscope(&written);
    writer.write(folder / "bulk_cu_20kev.mic");
    ASSERT_TRUE(writer.isFileOk());
    const std::string text = readTextFile(folder / "bulk_cu_20kev.mic");
    // The expected text fixes the default file in full, key order and number forms included. Some
    // keys keep six decimals or a fixed exponent. Others, such as the standard deviation 10 × 0.5
    // / 1.65, carry every digit needed to read back exactly.
    EXPECT_EQ(
        text,
        headerText() +
            "Version=1.7.1\nBeamEnergy=20.000000\nBeamCurrent=1.000000e-09\nAcquisitionTime=100.000000\n"
            "BeamDiameter=10\nBeamPosX=0\nBeamPosY=0\nBeamTilt=0.000000\n"
            "BeamStandardDeviation=3.0303030303030303\nDetectorCrystalAtom=Si\n"
            "DetectorCrystalThickness=0.300000\nDetectorCrystalRadius=0.29999999999999999\n"
            "DetectorCrystalDistance=4\nDetectorDeadLayer=2000\nDetectorDiffusionLenght=500\n"
            "DetectorSurfaceQuality=1.000000\nDetectorNoise=50\nDetectorTOA=40.000000\n"
            "DetectorPitch=90.000000\nDetectorBFLow=0.000000\nDetectorBFHigh=0.010000\n"
            "DetectorDFLow=0.020000\nDetectorDFHigh=0.100000\nDetectorHAADFLow=0.150000\n"
            "DetectorHAADFHigh=0.300000\n");

    // The reader's target starts from changedMicroscope, so matching the written defaults shows
    // that each value came from the file.
    Microscope read = changedMicroscope();
    MicroscopeParameters reader(currentProgramVersion);
    reader.setMicroscope(&read);
    reader.read(folder / "bulk_cu_20kev.mic");
    ASSERT_TRUE(reader.isFileOk());
    expectSameMicroscope(read, written);
    // Writing the read microscope back gives the same bytes, so a read followed by a write loses
    // nothing.
    reader.write(folder / "again.mic");
    EXPECT_EQ(readTextFile(folder / "again.mic"), text);
}

TEST(MicroscopeParameters, ChangedValuesSurviveTheTrip) {
    TestFolder folder;
    Microscope written = changedMicroscope();
    // 0.5 rad is about 28.6478897 degrees; six decimals, 28.647890, would read back as a different
    // double.
    written.beamAngles.first = 0.5;
    MicroscopeParameters writer(currentProgramVersion);
    writer.setMicroscope(&written);
    writer.write(folder / "changed.mic");
    const std::string text = readTextFile(folder / "changed.mic");
    EXPECT_NE(text.find("\nBeamCurrent=2.500000e-10\n"), std::string::npos);
    // The crystal is written by its symbol, Ge for the atomic number 32 that changedMicroscope
    // set.
    EXPECT_NE(text.find("\nDetectorCrystalAtom=Ge\n"), std::string::npos);

    Microscope read;
    ASSERT_TRUE(readMicroscope(folder, text, read));
    // Six decimals of degrees would not give the tilt back: it is written in all the digits it needs.
    EXPECT_EQ(text.find("\nBeamTilt=28.647890\n"), std::string::npos);
    EXPECT_EQ(read.beamAngles.first, 0.5);
    // Passing the written detector through set brings its derived values to those the read
    // computes. Because set leaves the crystal as silicon, as SetWritesNewValuesInBothBlocks
    // shows, setCrystal then restores the germanium the file holds.
    written.detector.set(written.detector.angles, written.detector.takeOffAngle_rad, written);
    written.detector.setCrystal(32.0, 0.25, 0.5, 5.0);
    expectSameMicroscope(read, written);
    EXPECT_EQ(read.detector.crystalKind, XRayDetector::kCrystalGermanium);
}

// Values the dialogs take with more digits than the file's six decimals, or below them, are written
// so that both formats read them back as they were, to the last bit; those the decimals give back
// keep them.
TEST(MicroscopeParameters, EveryValueReadsBackAsWritten) {
    // Each case changes one value of a default microscope and names the line that a versioned file
    // must hold for it.
    struct Case {
        const char* name;
        void (*change)(Microscope&);
        const char* versionedLine;  // what the versioned file holds
    };
    const Case cases[] = {
        {"energy", [](Microscope& m) { m.incidentEnergy_keV = 15.1234567; }, "BeamEnergy=15.1234567"},
        {"energy in six decimals", [](Microscope& m) { m.incidentEnergy_keV = 15.123456; },
         "BeamEnergy=15.123456"},
        {"current", [](Microscope& m) { m.beamCurrent_A = 1.23456789e-10; }, "BeamCurrent=1.23456789e-10"},
        {"acquisition time below the decimals", [](Microscope& m) { m.acquisitionTime_s = 1.4e-6; },
         "AcquisitionTime=1.4e-06"},
        {"thickness below the decimals", [](Microscope& m) { m.detector.crystalThickness_cm = 4e-7; },
         "DetectorCrystalThickness=4e-07"},
        {"surface quality", [](Microscope& m) { m.detector.surfaceQualityFactor = 0.12345678; },
         "DetectorSurfaceQuality=0.12345678"},
        {"take-off angle typed in degrees",
         [](Microscope& m) { m.detector.takeOffAngle_rad = 40.1234567 * kRadiansPerDegree; },
         "DetectorTOA=40.1234567"},
        {"take-off angle in six decimals",
         [](Microscope& m) { m.detector.takeOffAngle_rad = 35.5 * kRadiansPerDegree; },
         "DetectorTOA=35.500000"},
        {"pitch typed in degrees",
         [](Microscope& m) { m.detector.angles.second = 123.45678912 * kRadiansPerDegree; },
         "DetectorPitch=123.45678912"},
        {"tilt typed in degrees", [](Microscope& m) { m.beamAngles.first = -0.0000004 * kRadiansPerDegree; },
         "BeamTilt=-4e-07"},
        {"bright-field angle below the decimals",
         [](Microscope& m) { m.detector.brightFieldRange_rad[1] = 3e-7; }, "DetectorBFHigh=3e-07"},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        // Each value is written in both formats and is always read back by a current-version
        // reader.
        for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
            SCOPED_TRACE(std::string(c.name) + ", version " + version->toString());
            Microscope written;
            c.change(written);
            // The changed value must pass the reader's own ranges; otherwise a refused read would
            // hide whether the value travelled.
            ASSERT_EQ(MicroscopeParameters::findUnacceptableValue(written), "");
            MicroscopeParameters writer(*version);
            writer.setMicroscope(&written);
            writer.write(folder / "run.mic");
            ASSERT_TRUE(writer.isFileOk());
            const std::string text = readTextFile(folder / "run.mic");
            // Only versioned files promise the exact line; the 1.1.1 format uses its own number
            // forms.
            if (*version > fileVersion_1_1_1) {
                EXPECT_NE(text.find(std::string("\n") + c.versionedLine + "\n"), std::string::npos) << text;
            }

            Microscope read = changedMicroscope();
            MicroscopeParameters reader(currentProgramVersion);
            reader.setMicroscope(&read);
            reader.read(folder / "run.mic");
            ASSERT_TRUE(reader.isFileOk()) << reader.getFailureReason();
            // A 1.1.1 file carries no acquisition time, so the read keeps the one it started with;
            // that field is copied across before the rest is compared.
            if (*version == fileVersion_1_1_1) read.acquisitionTime_s = written.acquisitionTime_s;
            // The written side passes through set and updateGeometry so that its derived detector
            // values can be compared with the read's.
            written.detector.set(written.detector.angles, written.detector.takeOffAngle_rad, written);
            written.detector.updateGeometry(nullptr);
            expectSameMicroscope(read, written);
            // These are exact checks where expectSameMicroscope allows 1e-12. For example,
            // 40.1234567 degrees of take-off must come back to the same radians, not merely near
            // them.
            EXPECT_EQ(read.beamAngles.first, written.beamAngles.first);
            EXPECT_EQ(read.detector.takeOffAngle_rad, written.detector.takeOffAngle_rad);
            EXPECT_EQ(read.detector.angles.second, written.detector.angles.second);
        }
    }
}

// With a single line in the file, every other value takes its default rather than
// changedMicroscope's. The detector constants are then those of the default 1e-9 A over 100 s:
// 1e-7 C, about 6.24e11 electrons.
TEST(MicroscopeParameters, OnlyBeamEnergyGivesDefaultsAndDetectorConstantsOfTheDefaultBeam) {
    TestFolder folder;
    Microscope read = changedMicroscope();
    ASSERT_TRUE(readMicroscope(folder, "Version=1.7.1\nBeamEnergy=15\n", read));
    Microscope expected;
    expected.incidentEnergy_keV = 15.0;
    expected.detector.set(expected.detector.angles, expected.detector.takeOffAngle_rad, expected);
    expectSameMicroscope(read, expected);
    EXPECT_EQ(read.detector.xrayBackgroundConstant, expected.detector.xrayBackgroundConstant);
    // A versioned file without a crystal line gives silicon, while a 1.1.1 file without one is
    // refused (see OldFormat).
    EXPECT_EQ(read.detector.crystalAtomicNumber, 14.0);
    EXPECT_EQ(read.detector.xrayCharacteristicConstant, 1e-9 * 100.0 / 1.602176487e-19);
}

TEST(MicroscopeParameters, CrystalTexts) {
    // This is the reason shared by every element that names a real element other than silicon or
    // germanium.
    const std::string notModelled = "is not Si or Ge, the crystals the detector model computes";
    struct Case {
        const char* text;
        double atomicNumber;  // 0: the read fails and the target keeps its crystal
        const char* record;
        std::string reason;
    } const cases[] = {
        {"Ge", 32.0, nullptr, ""},
        {"Germanium", 32.0, nullptr, ""},
        {"32", 32.0, nullptr, ""},
        {"Si", 14.0, nullptr, ""},
        {"Silicon", 14.0, nullptr, ""},
        {"14", 14.0, nullptr, ""},
        // Another element would be summarised as germanium with its own density, while the efficiency
        // is silicon's.
        {"C", 0.0, "Invalid crystal: 6", notModelled},
        {"1", 0.0, "Invalid crystal: 1", notModelled},
        {"2", 0.0, "Invalid crystal: 2", notModelled},
        {"13", 0.0, "Invalid crystal: 13", notModelled},
        {"33", 0.0, "Invalid crystal: 33", notModelled},
        {"92", 0.0, "Invalid crystal: 92", notModelled},
        // A text that names no element would leave the detector on its default silicon unnoticed.
        {"Xx", 0.0, "Invalid crystal: 0", "names no element"},
        {"", 0.0, "Invalid crystal: 0", "names no element"},
        {"97", 0.0, "Invalid crystal: 0", "names no element"},
        {"nan", 0.0, "Invalid crystal: 0", "names no element"},
        {"-0", 0.0, "Invalid crystal: 0", "names no element"},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Microscope read;
        // Starting on germanium lets a refused read show that it kept 32, and lets a silicon read
        // show that it changed the element.
        read.detector.crystalAtomicNumber = 32.0;
        LogCapture log;
        writeTextFile(folder / "run.mic", std::string("Version=1.7.1\nDetectorCrystalAtom=") + c.text + "\n");
        MicroscopeParameters options(currentProgramVersion);
        options.setMicroscope(&read);
        options.read(folder / "run.mic");
        const bool ok = options.isFileOk();
        EXPECT_EQ(ok, c.atomicNumber != 0.0);
        EXPECT_EQ(read.detector.crystalAtomicNumber, ok ? c.atomicNumber : 32.0);
        // The reason quotes the line as written and then says why it was refused, for example
        // DetectorCrystalAtom=C followed by notModelled.
        EXPECT_EQ(options.getFailureReason(),
                  ok ? std::string() : "DetectorCrystalAtom=" + std::string(c.text) + " " + c.reason);
        // The log record appears only for refused texts and carries the atomic number the text
        // gave: 6 for C, and 0 when the text names no element.
        EXPECT_EQ(log.contains("Invalid crystal: "), c.record != nullptr);
        if (c.record) {
            EXPECT_TRUE(log.contains(c.record)) << log.text();
        }
    }
}

TEST(MicroscopeParameters, OutOfRangeValuesFailTheReadWithTheTargetUnchanged) {
    const char* const lines[] = {
        "BeamEnergy=0",
        "BeamEnergy=-20",
        "BeamEnergy=nan",
        "BeamEnergy=1000.001",  // above every source's data
        "BeamEnergy=4294967295",
        "BeamCurrent=-1e-9",
        "BeamCurrent=0",
        "BeamCurrent=1e308",  // infinite counts
        "AcquisitionTime=-1",
        "AcquisitionTime=0",
        "BeamDiameter=-1",
        "BeamPosX=1e308",
        "BeamPosY=-inf",
        "BeamStandardDeviation=-1",
        "BeamEnergy=0.0009",
        "AcquisitionTime=0.0000009",
        "BeamTilt=90",
        "BeamTilt=-90",
        "BeamTilt=89.99995",
        "BeamTilt=-90.00005",
        "BeamTilt=180.5",
        "BeamTilt=-270",
        "DetectorTOA=-1",
        "DetectorTOA=90.5",
        "DetectorTOA=0",       // 1 / sin of it is infinite
        "DetectorTOA=1e-320",  // and so of this one
        "DetectorCrystalRadius=0",
        "DetectorDeadLayer=0",  // divides the charge collection by 0
        "DetectorPitch=-0.1",
        "DetectorPitch=361",
        "DetectorCrystalThickness=-0.1",
        "DetectorCrystalRadius=-1",
        "DetectorCrystalDistance=-4",
        "DetectorDeadLayer=-1",
        "DetectorDiffusionLenght=-1",
        "DetectorNoise=-50",
        "DetectorSurfaceQuality=-0.5",
        "DetectorNoise=inf",
        "DetectorBFLow=-0.1",
        "DetectorBFHigh=nan",
        "DetectorDFLow=1e308",
        "DetectorDFHigh=-1e308",
        "DetectorHAADFLow=6.3",
        "DetectorHAADFHigh=-0.001",
    };
    TestFolder folder;
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        Microscope target = changedMicroscope();
        LogCapture log;
        // Each bad line follows a valid BeamDiameter=3. A reader that applied the earlier lines
        // before meeting the bad one would leave a 3 Å diameter behind, and expectSameMicroscope
        // would catch it.
        EXPECT_FALSE(
            readMicroscope(folder, std::string("Version=1.7.1\nBeamDiameter=3\n") + line + "\n", target));
        expectSameMicroscope(target, changedMicroscope());
        // The key is the text before '=' and the value the text after it; the log must echo the
        // value as written, for example "Value out of range for BeamTilt: 89.99995".
        const std::string key(line, std::string(line).find('='));
        const std::string value(std::string(line).substr(key.size() + 1));
        EXPECT_TRUE(log.contains("Value out of range for " + key + ": " + value)) << log.text();
    }
    // The edges of the ranges are accepted.
    for (const char* line :
         {"BeamEnergy=1000", "BeamEnergy=0.001", "BeamEnergy=40", "BeamTilt=-180", "BeamTilt=89.9999",
          "BeamTilt=-90.0001", "BeamTilt=180", "AcquisitionTime=0.000001", "DetectorTOA=0.001",
          "DetectorTOA=90", "DetectorPitch=360", "DetectorNoise=0", "BeamCurrent=0.001",
          "AcquisitionTime=1e6", "BeamPosX=-1e10", "BeamStandardDeviation=0", "DetectorCrystalThickness=0",
          "DetectorHAADFHigh=6.283185307179586", "DetectorBFLow=0"}) {
        // The tilt must stay at least 0.0001 degrees from ±90. So 89.9999 is accepted, while
        // 89.99995, only 0.00005 away, was refused above. 2π is the top of the electron detector
        // angles.
        SCOPED_TRACE(line);
        // A default target is enough here, because only acceptance is checked.
        Microscope target;
        EXPECT_TRUE(readMicroscope(folder, std::string("Version=1.7.1\n") + line + "\n", target));
    }
}

// A detector's low angle above its high one is refused once both are read, in either order of the
// lines; equal angles make an empty ring, which is allowed.
TEST(MicroscopeParameters, ElectronDetectorLowAngleAboveHighFailsTheRead) {
    TestFolder folder;
    struct Case {
        const char* lines;
        const char* failure;  // null: read
    };
    const Case cases[] = {
        {"DetectorBFLow=0.2\nDetectorBFHigh=0.1\n", "DetectorBFLow=0.2 is above DetectorBFHigh=0.1"},
        {"DetectorDFHigh=0.1\nDetectorDFLow=0.3\n", "DetectorDFLow=0.3 is above DetectorDFHigh=0.1"},
        {"DetectorHAADFLow=2\nDetectorHAADFHigh=1.5\n", "DetectorHAADFLow=2 is above DetectorHAADFHigh=1.5"},
        {"DetectorHAADFLow=1.5\nDetectorHAADFHigh=1.5\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Microscope target = changedMicroscope();
        MicroscopeParameters reader(currentProgramVersion);
        reader.setMicroscope(&target);
        // The two lines may come in either order; the comparison waits until both have been read.
        writeTextFile(folder / "angles.mic", std::string("Version=1.7.1\n") + c.lines);
        reader.read(folder / "angles.mic");
        EXPECT_EQ(reader.isFileOk(), c.failure == nullptr);
        if (c.failure == nullptr) continue;
        EXPECT_EQ(reader.getFailureReason(), c.failure);
        // A refused pair also leaves changedMicroscope's angles in place.
        expectSameMicroscope(target, changedMicroscope());
    }
}

// Set-up applies the reader's ranges to a microscope from a dialog: the message names the key, the
// range and the value in the file's unit.
TEST(MicroscopeParameters, UnacceptableValueOfAMicroscopeFromADialog) {
    struct Case {
        const char* name;
        void (*spoil)(Microscope&);
        const char* problem;
    };
    const Case cases[] = {
        {"default", [](Microscope&) {}, ""},
        {"current", [](Microscope& m) { m.beamCurrent_A = 1e308; },
         "BeamCurrent must be in (0, 0.001], not 1e+308"},
        // Every digit: six would say 1000, which is in the range.
        {"energy", [](Microscope& m) { m.incidentEnergy_keV = 1000.0001; },
         "BeamEnergy must be in [0.001, 1000], not 1000.0001"},
        {"take-off angle", [](Microscope& m) { m.detector.takeOffAngle_rad = 0.0; },
         "DetectorTOA must be in [0.001, 90], not 0"},
        {"tilt", [](Microscope& m) { m.beamAngles.first = 3.5; },
         "BeamTilt must be in [-180, 180] and at least 0.0001 from +-90, not 200.5352283"},
        {"dead layer", [](Microscope& m) { m.detector.deadLayer_A = 0.0; },
         "DetectorDeadLayer must be in (0, 1e+08], not 0"},
        {"angles", [](Microscope& m) { m.detector.darkFieldRange_rad[0] = 3.0; },
         "DetectorDFLow=3 is above DetectorDFHigh="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Microscope m;
        c.spoil(m);
        // An empty result means the microscope is acceptable. Otherwise the message gives the key,
        // the range and the value in the file's unit, so a 3.5 rad tilt is reported as 200.5352283
        // degrees.
        const std::string problem = MicroscopeParameters::findUnacceptableValue(m);
        // Only the start is compared, because the message in the angles case goes on to give the
        // high angle's value; the next check ties an empty expectation to an empty result.
        EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem);
        EXPECT_EQ(problem.empty(), *c.problem == '\0');
    }
}

TEST(MicroscopeParameters, ValueThatDoesNotConvertLeavesTheTargetUnchanged) {
    TestFolder folder;
    Microscope target = changedMicroscope();
    LogCapture log;
    // BeamEnergy=10 comes before the unconvertible 1e, yet the target keeps changedMicroscope's 15
    // keV: no part of a failed file is applied.
    EXPECT_FALSE(readMicroscope(folder, "Version=1.7.1\nBeamEnergy=10\nBeamCurrent=1e\n", target));
    expectSameMicroscope(target, changedMicroscope());
    EXPECT_TRUE(log.contains("Cannot convert the value of the line: BeamCurrent=1e"));
}

TEST(MicroscopeParameters, OldFormat) {
    TestFolder folder;
    Microscope written = changedMicroscope();
    // The 1.1.1 form leaves out the Version and AcquisitionTime lines and writes values in six
    // decimals or a fixed exponent, as in BeamStandardDeviation=7.500000e+00.
    MicroscopeParameters writer(fileVersion_1_1_1);
    writer.setMicroscope(&written);
    writer.write(folder / "old.mic");
    ASSERT_TRUE(writer.isFileOk());
    const std::string text = readTextFile(folder / "old.mic");
    EXPECT_EQ(text.find("Version"), std::string::npos);
    EXPECT_EQ(text.find("AcquisitionTime"), std::string::npos);
    EXPECT_NE(
        text.find(headerText() + "BeamEnergy=15.000000\nBeamCurrent=2.500000e-10\nBeamDiameter=25.000000\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\nBeamStandardDeviation=7.500000e+00\nDetectorCrystalAtom=Ge\n"), std::string::npos);

    Microscope read;
    MicroscopeParameters reader(currentProgramVersion);
    reader.setMicroscope(&read);
    reader.read(folder / "old.mic");
    ASSERT_TRUE(reader.isFileOk());
    EXPECT_EQ(read.incidentEnergy_keV, 15.0);
    EXPECT_EQ(read.spotDiameter_A, 25.0);
    EXPECT_EQ(read.getBeamStandardDeviation(), 7.5);
    EXPECT_EQ(read.detector.crystalAtomicNumber, 32.0);
    // The file holds no acquisition time, so the read gives the default 100 s.
    EXPECT_EQ(read.acquisitionTime_s, Microscope().acquisitionTime_s);
    // A reader built for the current version writes back the 1.1.1 text it read, unchanged.
    reader.write(folder / "again.mic");
    EXPECT_EQ(readTextFile(folder / "again.mic"), text);

    // A crystal other than silicon or germanium, or none at all, refuses the file.
    struct Case {
        const char* body;
        const char* record;
    } const bad[] = {
        {"BeamEnergy=10\nDetectorCrystalAtom=C\n", "Invalid crystal: 6"},
        {"BeamEnergy=10\n", "Invalid crystal: 0"},
        {"BeamEnergy=10\nAcquisitionTime=5\nDetectorCrystalAtom=Si\n",
         "Cannot read the line: AcquisitionTime=5"},
        {"BeamEnergy=ten\nDetectorCrystalAtom=Si\n", "Cannot read the line: BeamEnergy=ten"},
        {"BeamEnergy=0\nDetectorCrystalAtom=Si\n", "Value out of range for BeamEnergy: 0"},
        {"DetectorTOA=95\nDetectorCrystalAtom=Si\n", "Value out of range for DetectorTOA: 95"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.body);
        Microscope target = changedMicroscope();
        LogCapture log;
        // These files open with a '*** old' line and have no Version line. In them, a missing or
        // unmodelled crystal is refused and an AcquisitionTime line cannot be read.
        EXPECT_FALSE(readMicroscope(folder, std::string("*** old\n") + c.body, target));
        expectSameMicroscope(target, changedMicroscope());
        EXPECT_TRUE(log.contains(c.record)) << log.text();
    }
}

TEST(MicroscopeParameters, GarbledFilesNeitherCrashNorChangeTheTargetOnFailure) {
    TestFolder folder;
    Microscope model = changedMicroscope();
    for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
        MicroscopeParameters valid(*version);
        valid.setMicroscope(&model);
        valid.write(folder / "valid.mic");
        LogCapture log;
        // Every variant that forEachGarbledFile makes from a valid file, in either format, must
        // either read or leave the target exactly as changedMicroscope built it; the log records
        // of the failing reads are captured.
        forEachGarbledFile(readTextFile(folder / "valid.mic"), folder / "garbled.mic",
                           [](const std::filesystem::path& path) {
                               Microscope target = changedMicroscope();
                               MicroscopeParameters options(currentProgramVersion);
                               options.setMicroscope(&target);
                               options.read(path);
                               if (!options.isFileOk()) expectSameMicroscope(target, changedMicroscope());
                           });
    }
}
