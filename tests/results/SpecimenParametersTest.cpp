/*
 * Tests the reading and writing of specimen files by SpecimenParameters in two formats: a
 * versioned key=value format and an older positional one that fileVersion_1_1_1 selects. Helpers
 * build fixed specimens, write text into a TestFolder and reduce each region to a RegionFacts
 * record, so that two specimens can be compared bit for bit. Every reader or writer gets its
 * target through setSpecimen before read or write, and reports the outcome through isFileOk,
 * getFailureReason and the captured log. The cases cover exact text and round trips, reads that
 * must fail, writers that must refuse before touching an existing file, and the static rules for
 * composition, extents, cylinder directions and same-settings comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "DebugLog.h"
#include "SameSettingsTable.h"
#include "TestFiles.h"
#include "TextFormat.h"
#include "options/ParameterFileFormat.h"
#include "options/ParameterFileFuzz.h"
#include "results/SpecimenParameters.h"

namespace {

// What a file says of one region: elements and fractions, user density and
// volume extents.
struct RegionFacts {
    // Pairs of atomic number and mass fraction, in the region's atom index order; the atomic
    // number is held as a double so the pair compares with literals such as 26.0.
    std::vector<std::pair<double, double>> elements;
    bool useUserDensity;
    double userDensity;
    // The value of getKind(), compared with the qelVolumeConvex constants.
    int kind;
    std::vector<double> extents;  // file order
};

// Lists a volume's extents in the order the RegionParameters line holds them: sphere centre then
// radius (4 values), box min and max interleaved per axis x, y, z (6), cylinder origin, direction,
// length, radius (8). It returns an empty vector when none of the three shape getters gives a
// pointer.
std::vector<double> extentsOf(const qelVolume& v) {
    if (const stcSphere* s = v.getSphere()) return {s->centre.x, s->centre.y, s->centre.z, s->radius};
    if (const stcBox* b = v.getBox()) return {b->min.x, b->max.x, b->min.y, b->max.y, b->min.z, b->max.z};
    if (const stcCylinder* c = v.getCylinder()) {
        return {c->origin.x,    c->origin.y,    c->origin.z, c->direction.x,
                c->direction.y, c->direction.z, c->length,   c->radius};
    }
    return {};
}

// The density fields and the volume are read before the loop fills the elements, through
// getAtom(i) for each index below getNumberOfAtoms().
RegionFacts factsOf(const Region& r) {
    RegionFacts facts{{},
                      r.getUseUserDensity(),
                      r.getUserDensity_g_cm3(),
                      r.getVolume().getKind(),
                      extentsOf(r.getVolume())};
    for (int i = 0; i < r.getNumberOfAtoms(); ++i) {
        facts.elements.emplace_back(r.getAtom(i).getAtomicNumber(), r.getAtom(i).getMassFraction());
    }
    return facts;
}

// Regions are compared pairwise by index with exact equality of every double, so a round trip
// passes only when each value comes back to the last bit. The ASSERT on the region count returns
// from this helper only, so the calling test goes on after a count mismatch.
void expectSameSpecimen(const Specimen& a, const Specimen& b) {
    ASSERT_EQ(a.getNumberOfRegions(), b.getNumberOfRegions());
    for (int i = 0; i < a.getNumberOfRegions(); ++i) {
        // Tags each failure below with the index of the region being compared.
        SCOPED_TRACE("region " + std::to_string(i));
        const RegionFacts fa = factsOf(a.getRegion(i));
        const RegionFacts fb = factsOf(b.getRegion(i));
        EXPECT_EQ(fa.elements, fb.elements);
        EXPECT_EQ(fa.useUserDensity, fb.useUserDensity);
        EXPECT_EQ(fa.userDensity, fb.userDensity);
        EXPECT_EQ(fa.kind, fb.kind);
        EXPECT_EQ(fa.extents, fb.extents);
    }
}

// Bulk copper: region 0, the specimen box, all copper.
void makeBulkCopper(Specimen& specimen) {
    // Region 0 remains after clearRegions, as the getRegion(0) call below relies on.
    specimen.clearRegions();
    specimen.getRegion(0).addElement(29, 1.0);
    // Each composition change in these tests is followed by update before the region is compared
    // or written.
    specimen.getRegion(0).update();
}

// Four regions: the box with Fe-Ni, a sphere of Au with a user density, a
// cylinder of Si and an empty box.
void makeLayered(Specimen& specimen) {
    specimen.clearRegions();
    // Region 0 plus three added regions gives the four that the round-trip test expects from
    // getNumberOfRegions.
    specimen.addRegions(3);
    Region& r0 = specimen.getRegion(0);
    r0.addElement(26, 0.75);
    r0.addElement(28, 0.25);
    r0.update();
    Region& r1 = specimen.getRegion(1);
    r1.addElement(79, 1.0);
    r1.getVolume().setVolumeType(qelVolumeConvex::kSphere);
    // The sphere getter is valid only after setVolumeType has made the volume a sphere.
    r1.getVolume().getSphere()->centre = stcPoint{0.0, 0.0, 500.0};
    r1.getVolume().getSphere()->radius = 250.0;
    // Both the density and its use flag are set, since expectSameSpecimen and the written file
    // check each of them.
    r1.setUserDensity_g_cm3(18.5);
    r1.setUseUserDensity(true);
    r1.update();
    Region& r2 = specimen.getRegion(2);
    r2.addElement(14, 1.0);
    r2.getVolume().setVolumeType(qelVolumeConvex::kCylinder);
    stcCylinder* c = r2.getVolume().getCylinder();
    c->origin = stcPoint{-100.0, 0.0, 0.0};
    c->direction = stcPoint{1.0, 0.0, 0.0};
    c->length = 200.0;
    // A radius with a fractional part; the old-format text shows it as 50.500000.
    c->radius = 50.5;
    r2.update();
    // Region 3 gets a volume but no elements and no update; it is the empty region that the old
    // format writes as the pair 0 1.0.
    Region& r3 = specimen.getRegion(3);
    r3.getVolume().setVolumeType(qelVolumeConvex::kBox);
    r3.getVolume().getBox()->min = stcPoint{-10.0, -20.0, 1000.0};
    r3.getVolume().getBox()->max = stcPoint{10.0, 20.0, 1100.0};
}

// Always writes the text to run.sam, replacing any earlier content, then reads it with a reader
// built for currentProgramVersion; the same reader accepts both formats, as the old-format cases
// show. A false result can still leave the target partly changed, which the failure tests check.
bool readSpecimen(const TestFolder& folder, const std::string& content, Specimen& target) {
    writeTextFile(folder / "run.sam", content);
    SpecimenParameters options(currentProgramVersion);
    options.setSpecimen(&target);
    options.read(folder / "run.sam");
    return options.isFileOk();
}

// Returns the header that the versioned writer (true) or the old writer (false) puts at the top of
// a file, so the expected texts follow whatever those headers contain.
std::string headerText(bool versioned) {
    std::ostringstream out;
    if (versioned) {
        SpecimenParameters::writeHeader(out);
    } else {
        SpecimenParameters::writeOldHeader(out);
    }
    return out.str();
}

// The read cases put this line first with no header, and the reader then takes the rest as
// key=value lines.
const std::string kVersioned = "Version=1.7.1\n";

}  // namespace

// Writes one copper region, checks the exact text, reads it into a specimen that held four
// regions, and checks that writing again reproduces the text byte for byte.
TEST(SpecimenParameters, BulkCopperFileReadsBackAndWritesBackIdentical) {
    TestFolder folder;
    Specimen written;
    makeBulkCopper(written);
    SpecimenParameters writer(currentProgramVersion);
    writer.setSpecimen(&written);
    writer.write(folder / "bulk_cu_20kev.sam");
    ASSERT_TRUE(writer.isFileOk());
    // After a write, the writer reports the number of regions of the specimen it wrote.
    EXPECT_EQ(writer.getNumberOfRegions(), 1);
    const std::string text = readTextFile(folder / "bulk_cu_20kev.sam");
    // The box parameters come from createParametersString, so the expected text does not depend on
    // the default box extents.
    const std::string box = SpecimenParameters::createParametersString(written.getRegion(0).getVolume());
    // Fractions carry fifteen decimals, an unused user density is written as 0, and a blank line
    // follows the region count and each region block.
    EXPECT_EQ(text, headerText(true) + kVersioned +
                        "NumberRegions=1\n\nNumberElements=1\nAtomicNumber="
                        "29\nWeightFraction=1.000000000000000\n"
                        "UserDefinedMassDensity=0\nRegionType=BOX\nRegionParameters=" +
                        box + "\n\n");

    Specimen read;
    // The read target starts with the four layered regions, so the comparison shows that the read
    // replaces every region and brings the count down to 1.
    makeLayered(read);
    SpecimenParameters reader(currentProgramVersion);
    reader.setSpecimen(&read);
    reader.read(folder / "bulk_cu_20kev.sam");
    ASSERT_TRUE(reader.isFileOk());
    expectSameSpecimen(read, written);
    // Writing through the reader gives the same text, so a read followed by a write loses nothing.
    reader.write(folder / "again.sam");
    EXPECT_EQ(readTextFile(folder / "again.sam"), text);
}

TEST(SpecimenParameters, SeveralRegionsRoundTripInBothFormats) {
    TestFolder folder;
    Specimen written;
    makeLayered(written);
    // The same specimen is written in both formats, while the reader is always built for the
    // current version.
    for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
        SCOPED_TRACE(version->toString());
        SpecimenParameters writer(*version);
        writer.setSpecimen(&written);
        writer.write(folder / "layered.sam");
        ASSERT_TRUE(writer.isFileOk());
        const std::string text = readTextFile(folder / "layered.sam");
        // An rfind at position 0 that returns 0 is a prefix test: the file starts with the
        // versioned header for the current version and with the old header for fileVersion_1_1_1.
        EXPECT_EQ(text.rfind(headerText(*version > fileVersion_1_1_1), 0), 0u);

        Specimen read;
        SpecimenParameters reader(currentProgramVersion);
        reader.setSpecimen(&read);
        reader.read(folder / "layered.sam");
        ASSERT_TRUE(reader.isFileOk());
        EXPECT_EQ(reader.getNumberOfRegions(), 4);
        expectSameSpecimen(read, written);
        reader.write(folder / "again.sam");
        // The rewrite matches the old-format text as well, so a reader built for the current
        // version writes back in the format it read.
        EXPECT_EQ(readTextFile(folder / "again.sam"), text);
    }
}

// Checks the positional text of the old format: counts on their own lines, pairs as "atomic
// number, space, fraction" with fifteen decimals, an optional density line, the volume word and
// the extents with six decimals.
TEST(SpecimenParameters, OldFormatText) {
    TestFolder folder;
    Specimen written;
    makeLayered(written);
    SpecimenParameters writer(fileVersion_1_1_1);
    writer.setSpecimen(&written);
    writer.write(folder / "old.sam");
    const std::string text = readTextFile(folder / "old.sam");
    // The old format has no key names at all, not even a version line.
    EXPECT_EQ(text.find("Version"), std::string::npos);
    // Region count 4, a blank line, element count 2, the iron and nickel pairs, and BOX straight
    // after them because region 0 uses no user density.
    EXPECT_NE(text.find("\n4\n\n2\n26 0.750000000000000\n28 0.250000000000000\nBOX\n"), std::string::npos)
        << text;
    // The gold sphere has a density line, 18.5 with fifteen decimals, between its pair and the
    // volume word.
    EXPECT_NE(text.find("\n1\n79 1.000000000000000\n18.500000000000000\nSPHERE\n0.000000 "
                        "0.000000 500.000000 "
                        "250.000000\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nCYLINDER\n-100.000000 0.000000 0.000000 1.000000 "
                        "0.000000 0.000000 200.000000 "
                        "50.500000\n\n"),
              std::string::npos);
    // A region without elements is written as one pair 0 1.0 and reads back
    // empty.
    EXPECT_NE(text.find("\n1\n0 1.000000000000000\nBOX\n-10.000000 10.000000 "
                        "-20.000000 20.000000 1000.000000 "
                        "1100.000000\n\n"),
              std::string::npos);
}

// Versioned files that must read, each adding a region 1 block after the shared region 0 block.
TEST(SpecimenParameters, VersionedReadCases) {
    TestFolder folder;
    // Declares two regions and fills region 0 with a copper box, so each case only has to supply
    // region 1.
    const std::string region0 =
        "NumberRegions=2\nNumberElements=1\nAtomicNumber=29\nWeightFraction=1\n"
        "UserDefinedMassDensity=0\nRegionType=BOX\nRegionParameters=-1 1 -1 1 0 "
        "1\n";
    {
        // Density 0 keeps the computed density; a trimmed, lower-case word names a
        // box.
        Specimen s;
        // The first WeightFraction of the block comes before any AtomicNumber, and the volume word
        // "  box " carries spaces and lower case; the file still reads.
        ASSERT_TRUE(readSpecimen(folder,
                                 kVersioned + region0 +
                                     "NumberElements=1\nWeightFraction=0."
                                     "5\nAtomicNumber=26\nWeightFraction=1\n"
                                     "UserDefinedMassDensity=0\nRegionType=  box "
                                     "\nRegionParameters=0 1 0 2 0 3\n",
                                 s));
        const RegionFacts r1 = factsOf(s.getRegion(1));
        // A UserDefinedMassDensity of 0 leaves the user density unused.
        EXPECT_FALSE(r1.useUserDensity);
        // The WeightFraction before any AtomicNumber of the block added nothing, and is no pair of
        // the count.
        ASSERT_EQ(r1.elements.size(), 1u);
        EXPECT_EQ(r1.elements[0].first, 26.0);
        EXPECT_EQ(r1.kind, qelVolumeConvex::kBox);
        EXPECT_EQ(r1.extents, (std::vector<double>{0, 1, 0, 2, 0, 3}));
    }
    {
        Specimen s;
        ASSERT_TRUE(readSpecimen(folder,
                                 kVersioned + region0 +
                                     "NumberElements=1\nAtomicNumber=79\nWeightFraction=1\n"
                                     "UserDefinedMassDensity=19.3\nRegionType=SPHERE\n"
                                     "RegionParameters=0.000000 0.000000 0.000000 1000.000000\n",
                                 s));
        const RegionFacts r1 = factsOf(s.getRegion(1));
        EXPECT_TRUE(r1.useUserDensity);
        // Any density above 0 turns the user density on and is kept as given.
        EXPECT_EQ(r1.userDensity, 19.3);
        EXPECT_EQ(r1.extents, (std::vector<double>{0, 0, 0, 1000}));
    }
    {
        // A cylinder direction is normalised.
        Specimen s;
        ASSERT_TRUE(readSpecimen(folder,
                                 kVersioned + region0 +
                                     "NumberElements=0\nRegionType="
                                     "CYLINDER\nRegionParameters=1 2 3 0 3 4 10 2\n",
                                 s));
        // The direction 0 3 4 has length 5, so it becomes 0, 0.6, 0.8; origin, length and radius
        // stay as written.
        EXPECT_EQ(factsOf(s.getRegion(1)).extents, (std::vector<double>{1, 2, 3, 0, 0.6, 0.8, 10, 2}));
    }
    {
        // Fractions are used as given: a sum below 1 is kept, and hand-rounded thirds that sum a
        // little above 1 still read.
        Specimen s;
        // Three fractions of 0.3333334 sum to 1.0000002, above 1 but within the bound of 1.01 that
        // a later test sets out.
        ASSERT_TRUE(
            readSpecimen(folder,
                         kVersioned + region0 +
                             "NumberElements=3\nAtomicNumber=26\nWeightFraction=0.3333334\n"
                             "AtomicNumber=27\nWeightFraction=0.3333334\nAtomicNumber=28\n"
                             "WeightFraction=0.3333334\nRegionType=BOX\nRegionParameters=0 1 0 1 0 1\n",
                         s));
        EXPECT_EQ(factsOf(s.getRegion(1)).elements.size(), 3u);
        // Reads again into the same specimen; the single fraction 0.5 stays 0.5, whereas the old
        // format would rescale it to 1.
        ASSERT_TRUE(readSpecimen(folder,
                                 kVersioned + region0 +
                                     "NumberElements=1\nAtomicNumber=26\nWeightFraction=0.5\n"
                                     "RegionType=BOX\nRegionParameters=0 1 0 1 0 1\n",
                                 s));
        EXPECT_EQ(factsOf(s.getRegion(1)).elements.at(0).second, 0.5);
    }
}

// Each body is appended after a prefix that declares two regions, gives region 0 a box from 0 to 1
// on every axis and opens region 1 with NumberElements=0. Every case must fail, leave its record
// in the log, and keep what was applied before the failing line.
TEST(SpecimenParameters, VersionedReadFailures) {
    struct Case {
        const char* name;
        std::string body;
        // A piece of text that must appear in the captured log. Among the cases, a negative atomic
        // number and an infinite fraction fail to convert, while a NaN density converts and fails
        // its range check. Two fractions within (0, 1] fail at the second once the sum passes
        // 1.01: 0.7 + 0.7 and 0.52 + 0.5. A repeated atomic number fails at its second fraction
        // with the range record. An empty body leaves region 1 without its RegionParameters line.
        const char* record;
    } const cases[] = {
        {"unknown volume word", "RegionType=Cube\n", "Cannot extract volume type: Cube"},
        {"sphere with three extents", "RegionType=SPHERE\nRegionParameters=1 2 3\n",
         "Cannot read 4 region extents: "},
        {"malformed extent", "RegionType=SPHERE\nRegionParameters=1 2 x 4\n",
         "Cannot read 4 region extents: "},
        {"surplus extent", "RegionType=SPHERE\nRegionParameters=1 2 3 4 5\n",
         "Cannot read 4 region extents: "},
        {"empty extents", "RegionType=BOX\nRegionParameters=\n", "Cannot read 6 region extents: "},
        {"sphere radius 0", "RegionType=SPHERE\nRegionParameters=0 0 0 0\n", "the radius is not above 0"},
        {"box min above max", "RegionType=BOX\nRegionParameters=0 1 5 2 0 1\n",
         "a minimum exceeds its maximum"},
        {"cylinder without direction", "RegionType=CYLINDER\nRegionParameters=0 0 0 0 0 0 10 1\n",
         "the direction is zero"},
        {"cylinder length 0", "RegionType=CYLINDER\nRegionParameters=0 0 0 0 0 1 0 1\n",
         "the length is not above 0"},
        {"cylinder radius -1", "RegionType=CYLINDER\nRegionParameters=0 0 0 0 0 1 5 -1\n",
         "the radius is not above 0"},
        {"fraction that is no number", "AtomicNumber=26\nWeightFraction=half\n",
         "Cannot convert the value of the line: WeightFraction=half"},
        {"fraction 0", "AtomicNumber=26\nWeightFraction=0\n", "Value out of range for WeightFraction: 0"},
        {"negative fraction", "AtomicNumber=26\nWeightFraction=-0.5\n",
         "Value out of range for WeightFraction: -0.5"},
        {"fraction above 1", "AtomicNumber=26\nWeightFraction=2\n",
         "Value out of range for WeightFraction: 2"},
        {"infinite fraction", "AtomicNumber=26\nWeightFraction=inf\n",
         "Cannot convert the value of the line: WeightFraction=inf"},
        // Each fraction is within (0, 1], the second brings the region above its whole mass.
        {"fractions summing above 1",
         "AtomicNumber=26\nWeightFraction=0.7\nAtomicNumber=28\nWeightFraction=0.7\n",
         "Value out of range for WeightFraction: 0.7"},
        {"atomic number 0", "AtomicNumber=0\nWeightFraction=1\n", "Value out of range for AtomicNumber: 0"},
        {"atomic number beyond the tables", "AtomicNumber=97\n", "Value out of range for AtomicNumber: 97"},
        {"atomic number -1", "AtomicNumber=-1\n", "Cannot convert the value of the line: AtomicNumber=-1"},
        {"density above 100", "UserDefinedMassDensity=101\n",
         "Value out of range for UserDefinedMassDensity: 101"},
        {"density of no range", "UserDefinedMassDensity=4.9e-324\n",
         "Value out of range for UserDefinedMassDensity: 4.9e-324"},
        {"density below the floor", "UserDefinedMassDensity=9.99e-288\n",
         "Value out of range for UserDefinedMassDensity: 9.99e-288"},
        {"negative density", "UserDefinedMassDensity=-1\n",
         "Value out of range for UserDefinedMassDensity: -1"},
        {"density not a number", "UserDefinedMassDensity=nan\n",
         "Value out of range for UserDefinedMassDensity: nan"},
        {"fractions summing to 1.02",
         "AtomicNumber=26\nWeightFraction=0.52\nAtomicNumber=28\nWeightFraction=0.5\n",
         "Value out of range for WeightFraction: 0.5"},
        {"cut inside a region block", "AtomicNumber=26\nWeightFraction=1\nRegionType=BOX\n",
         "Region 1 has elements but no RegionParameters line"},
        {"block cut before its volume", "", "Region 1 has no RegionParameters line"},
        {"one pair against a count of 0",
         "AtomicNumber=26\nWeightFraction=1\nRegionType=BOX\nRegionParameters=0 1 0 1 0 1\n",
         "region 1: NumberElements=0 but its block has 1 AtomicNumber and WeightFraction pair"},
        {"an element given twice",
         "AtomicNumber=26\nWeightFraction=0.5\nAtomicNumber=26\nWeightFraction=0.5\n",
         "Value out of range for WeightFraction: 0.5"},
        {"region beyond the count", "RegionType=BOX\nRegionParameters=0 1 0 1 0 1\nNumberElements=1\n",
         "No region declared for the line: NumberElements=1"},
        {"density beyond the count",
         "RegionType=BOX\nRegionParameters=0 1 0 1 0 "
         "1\nUserDefinedMassDensity=3\n",
         "No region declared for the line: UserDefinedMassDensity=3"},
    };
    TestFolder folder;
    // Each case gets a fresh specimen and a fresh log capture, so records from earlier cases
    // cannot match.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Specimen s;
        LogCapture log;
        EXPECT_FALSE(readSpecimen(folder,
                                  kVersioned +
                                      "NumberRegions=2\nNumberElements=0\nRegionType=BOX\n"
                                      "RegionParameters=0 1 0 1 0 1\nNumberElements=0\n" +
                                      c.body,
                                  s));
        EXPECT_TRUE(log.contains(c.record)) << log.text();
        // What was applied before the line stays; the failing value was not
        // applied.
        EXPECT_EQ(s.getNumberOfRegions(), 2);
        // Region 0's box, applied before any failing line, is still there.
        EXPECT_EQ(factsOf(s.getRegion(0)).extents, (std::vector<double>{0, 1, 0, 1, 0, 1}));
        // The inverted box of the "box min above max" case never reaches region 1, so a refused
        // value is not stored.
        EXPECT_NE(factsOf(s.getRegion(1)).extents, (std::vector<double>{0, 1, 5, 2, 0, 1}));
    }
}

// Counts that differ from the blocks they count: the file lost lines, and a run would go on with empty
// regions or with other elements than the count says.
TEST(SpecimenParameters, CountsMustMatchTheirBlocks) {
    // Every case reads through the same path and checks the exact failure reason, which is empty
    // when the file is accepted.
    const std::string block = "RegionType=BOX\nRegionParameters=0 1 0 1 0 1\n";
    const std::string copper = "NumberElements=1\nAtomicNumber=29\nWeightFraction=1\n" + block;
    struct Case {
        const char* name;
        std::string body;
        // The last case shows that a second NumberRegions line after the blocks starts the count
        // of blocks again at 0. A WeightFraction with no AtomicNumber before it makes no pair, so
        // that block counts 0 pairs.
        std::string reason;  // empty: the file reads
    } const cases[] = {
        {"one region", "NumberRegions=1\n" + copper, ""},
        {"an empty region block", "NumberRegions=2\n" + copper + "NumberElements=0\n" + block, ""},
        {"blocks lost", "NumberRegions=6\n" + copper, "NumberRegions=6 but the file has 1 region block"},
        {"no block", "NumberRegions=2\n", "NumberRegions=2 but the file has 0 region blocks"},
        {"count 0 with one pair",
         "NumberRegions=1\nNumberElements=0\nAtomicNumber=29\nWeightFraction=1\n" + block,
         "region 0: NumberElements=0 but its block has 1 AtomicNumber and WeightFraction pair"},
        {"count 101 with one pair",
         "NumberRegions=1\nNumberElements=101\nAtomicNumber=29\nWeightFraction=1\n" + block,
         "region 0: NumberElements=101 but its block has 1 AtomicNumber and WeightFraction pair"},
        {"count 2 with one pair",
         "NumberRegions=2\n" + copper + "NumberElements=2\nAtomicNumber=29\nWeightFraction=1\n" + block,
         "region 1: NumberElements=2 but its block has 1 AtomicNumber and WeightFraction pair"},
        {"a pair without its atomic number", "NumberRegions=1\nNumberElements=1\nWeightFraction=1\n" + block,
         "region 0: NumberElements=1 but its block has 0 AtomicNumber and WeightFraction pairs"},
        {"the region count given again after the blocks", "NumberRegions=1\n" + copper + "NumberRegions=1\n",
         "NumberRegions=1 but the file has 0 region blocks"},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "counts.sam";
        writeTextFile(path, kVersioned + c.body);
        Specimen s;
        SpecimenParameters file(currentProgramVersion);
        file.setSpecimen(&s);
        LogCapture log;
        file.read(path);
        // The log text is printed only when the outcome differs, to show the read's records.
        EXPECT_EQ(file.isFileOk(), c.reason.empty()) << log.text();
        // getFailureReason is empty after a successful read and holds the one reason after a
        // refusal.
        EXPECT_EQ(file.getFailureReason(), c.reason);
    }
}

// Analysed compositions that total a little above 100 % are read as given, up to a sum of 1.01.
TEST(SpecimenParameters, FractionsRoundedAboveOneAreReadAsGiven) {
    // The three compositions sum to 1.0001, 1.001 and 1.01, each within the bound, and each
    // fraction must come back unchanged.
    TestFolder folder;
    struct Case {
        const char* pairs;
        std::vector<double> fractions;
    };
    const Case cases[] = {
        {"AtomicNumber=26\nWeightFraction=0.3334\nAtomicNumber=28\nWeightFraction=0.3333\n"
         "AtomicNumber=29\nWeightFraction=0.3334\n",
         {0.3334, 0.3333, 0.3334}},
        {"AtomicNumber=29\nWeightFraction=0.99\nAtomicNumber=30\nWeightFraction=0.011\n", {0.99, 0.011}},
        {"AtomicNumber=29\nWeightFraction=0.51\nAtomicNumber=30\nWeightFraction=0.5\n", {0.51, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pairs);
        Specimen s;
        ASSERT_TRUE(readSpecimen(
            folder,
            kVersioned + "NumberRegions=1\nNumberElements=" + std::to_string(c.fractions.size()) + "\n" +
                c.pairs + "UserDefinedMassDensity=0\nRegionType=BOX\nRegionParameters=0 1 0 1 0 1\n",
            s));
        const RegionFacts r0 = factsOf(s.getRegion(0));
        ASSERT_EQ(r0.elements.size(), c.fractions.size());
        for (std::size_t i = 0; i < c.fractions.size(); ++i) EXPECT_EQ(r0.elements[i].second, c.fractions[i]);
    }
}

// A fraction within (0, 1] so small that the region's elements make no material: its density and every
// cross section would be NaN.
TEST(SpecimenParameters, FractionsThatMakeNoMaterialAreRefused) {
    TestFolder folder;
    const auto path = folder / "tiny.sam";
    // A single element with a fraction this small is refused by the check on the sum of the
    // fractions, not by the (0, 1] range of one fraction; 4.9e-324 is the smallest subnormal
    // double.
    for (const char* fraction : {"4.9e-324", "1e-300", "1e-17"}) {
        SCOPED_TRACE(fraction);
        writeTextFile(path, kVersioned +
                                "NumberRegions=1\nNumberElements=1\nAtomicNumber=79\nWeightFraction=" +
                                fraction + "\nRegionType=BOX\nRegionParameters=0 1 0 1 0 1\n");
        Specimen s;
        SpecimenParameters file(currentProgramVersion);
        file.setSpecimen(&s);
        LogCapture log;
        file.read(path);
        EXPECT_FALSE(file.isFileOk());
        // Only the start of the reason is fixed, since the sum it quotes depends on the fraction.
        EXPECT_EQ(file.getFailureReason().rfind("region 0: its mass fractions sum to ", 0), 0u)
            << file.getFailureReason();
    }
    // A small fraction beside others is a trace element.
    writeTextFile(path,
                  kVersioned +
                      "NumberRegions=1\nNumberElements=2\nAtomicNumber=79\nWeightFraction=1e-300\n"
                      "AtomicNumber=29\nWeightFraction=1\nRegionType=BOX\nRegionParameters=0 1 0 1 0 1\n");
    Specimen s;
    SpecimenParameters file(currentProgramVersion);
    file.setSpecimen(&s);
    file.read(path);
    EXPECT_TRUE(file.isFileOk()) << file.getFailureReason();
}

// One rule for a region's composition: the writer saves only what it accepts, and what it accepts
// reads back accepted, with the fractions the file holds.
TEST(SpecimenParameters, CompositionRuleIsWhatASaveGivesBack) {
    // For each composition, the verdict of findCompositionProblem, the writer's refusal and the
    // reader's acceptance must agree. An accepted composition is saved with digits that read back
    // to the same bits, and the region read back passes the rule again.
    TestFolder folder;
    const auto path = folder / "composition.sam";
    const double third = 1.0 / 3.0;
    const struct {
        const char* name;
        // Fractions are given to iron, nickel and copper in that order, from the elements array
        // below.
        std::vector<double> fractions;  // of iron, nickel, copper
        const char* problem;            // empty when accepted
        // Exact text after "WeightFraction=" that each accepted fraction must be saved as. The
        // bound cases show that the sum is compared with 1.01 with no tolerance: 0.505 + 0.505 is
        // accepted, and one more bit in either fraction is refused.
        std::vector<const char*> written;
    } cases[] = {
        {"one element", {1.0}, "", {"1.000000000000000"}},
        {"a thin mixture", {0.5, 0.3}, "", {"0.500000000000000", "0.300000000000000"}},
        // Fifteen decimals would save other fractions than the run used: all the digits are written.
        {"thirds",
         {third, third, third},
         "",
         {"0.3333333333333333", "0.3333333333333333", "0.3333333333333333"}},
        {"a sum at the bound", {0.505, 0.505}, "", {"0.505000000000000", "0.505000000000000"}},
        // Fifteen decimals would write a trace as 0, which the reader refuses.
        {"a trace", {1.0, 1e-300}, "", {"1.000000000000000", "1e-300"}},
        {"the last bit", {0.9999999999999999, 0x1p-54}, "", {"0.9999999999999999", "5.551115123125783e-17"}},
        {"an element at 0",
         {1.0, 0.0},
         "region 0: the WeightFraction of element 28 must be in (0, 1], not 0",
         {}},
        {"a negative fraction",
         {-0.1},
         "region 0: the WeightFraction of element 26 must be in (0, 1], not -0.1",
         {}},
        {"above 1 by a bit",
         {1.0000000000000002},
         "region 0: the WeightFraction of element 26 must be in (0, 1], not 1.0000000000000002",
         {}},
        {"a sum of 1.4", {1.0, 0.4}, "region 0: weight fractions sum to 1.4, more than 1.01", {}},
        // The file holds every bit, and so does the sum.
        {"a sum above the bound by the last bit",
         {0.505, 0.5050000000000001},
         "region 0: weight fractions sum to 1.0100000000000002, more than 1.01",
         {}},
        {"a sum above the bound",
         {0.505, 0.506},
         "region 0: weight fractions sum to 1.011, more than 1.01",
         {}},
        {"a sum above the bound in the last bits",
         {0.505, 0.505000000000001},
         "region 0: weight fractions sum to 1.0100000000000011, more than 1.01",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Specimen s;
        const int elements[] = {26, 28, 29};
        // Only as many elements as the case has fractions are added, in the order 26, 28, 29.
        for (size_t i = 0; i < c.fractions.size(); ++i)
            s.getRegion(0).addElement(elements[i], c.fractions[i]);
        s.getRegion(0).update();
        const SpecimenParameters::CompositionProblem problem =
            SpecimenParameters::findCompositionProblem(s.getRegion(0));
        // describe takes the region and its index, which appears as "region 0" in the text.
        EXPECT_EQ(problem.found() ? problem.describe(s.getRegion(0), 0) : "", c.problem);

        // A sentinel content that shows whether a refused write touched the file.
        writeTextFile(path, "earlier file");
        SpecimenParameters writer(currentProgramVersion);
        writer.setSpecimen(&s);
        // Records the cause of the first failed output, which is compared with the rule's own
        // description below.
        OutputFailureRecorder failures;
        {
            // The capture is scoped to the write alone, keeping the refusal's log output out of
            // the test's output.
            LogCapture log;
            writer.write(path);
        }
        if (problem.found()) {
            EXPECT_FALSE(writer.isFileOk());
            EXPECT_EQ(readTextFile(path), "earlier file");
            EXPECT_EQ(failures.firstFailureCause(), c.problem);
            // A refused write needs no read-back check.
            continue;
        }
        ASSERT_TRUE(writer.isFileOk());
        const std::string text = readTextFile(path);
        for (const char* fraction : c.written)
            EXPECT_NE(text.find(std::string("WeightFraction=") + fraction + "\n"), std::string::npos) << text;
        Specimen back;
        SpecimenParameters reader(currentProgramVersion);
        reader.setSpecimen(&back);
        reader.read(path);
        ASSERT_TRUE(reader.isFileOk()) << reader.getFailureReason();
        ASSERT_EQ(back.getRegion(0).getNumberOfAtoms(), static_cast<int>(c.fractions.size()));
        for (size_t i = 0; i < c.fractions.size(); ++i) {
            // Exact equality: the saved digits must give back the same double, for example 1/3
            // written with sixteen digits.
            EXPECT_EQ(back.getRegion(0).getAtom(static_cast<int>(i)).getMassFraction(), c.fractions[i]);
        }
        // What the reader accepted is accepted again by the composition rule.
        EXPECT_FALSE(SpecimenParameters::findCompositionProblem(back.getRegion(0)).found());
    }
}

// Every extent and density that the reader takes is written so that both formats read it back to the
// last bit: six decimals where they give it back (the common case, as the files always had it), all
// the digits it needs where they would save another value. Six decimals would write a radius of 1e-7
// as 0, which the reader refuses, and a box 1e-7 thick as one without extent, which set-up refuses.
TEST(SpecimenParameters, EveryGeometryReadsBackAsWritten) {
    // 1e300 printed with %f is a long digit string, so the expected text for that case is built
    // from formatText rather than typed out.
    const double huge = 1e300;
    const std::string hugeText = formatText("%f", huge);
    const struct {
        const char* name;
        int kind;
        std::vector<double> extents;  // file order
        std::string text;             // RegionParameters
        double userDensity;           // 0: none
        // Expected only when userDensity is above 0; the cases without a density leave it null and
        // the check below skips them.
        const char* oldDensityLine;   // how the old format writes it
    } cases[] = {
        {"a unit sphere",
         qelVolumeConvex::kSphere,
         {0.0, 0.0, 0.0, 1.0},
         "0.000000 0.000000 0.000000 1.000000"},
        {"a sphere of radius 1e-7",
         qelVolumeConvex::kSphere,
         {0.0, 0.0, 0.0, 1e-7},
         "0.000000 0.000000 0.000000 1e-07"},
        {"a sphere at a seventh decimal",
         qelVolumeConvex::kSphere,
         {0.1234567, -5e-7, 1000.0, 250.25},
         "0.1234567 -5e-07 1000.000000 250.250000"},
        {"a film 1e-7 thick",
         qelVolumeConvex::kBox,
         {-1e10, 1e10, -1e10, 1e10, 0.0, 1e-7},
         "-10000000000.000000 10000000000.000000 -10000000000.000000 10000000000.000000 0.000000 1e-07"},
        {"a box whose minimum and maximum are 1e-7 apart",
         qelVolumeConvex::kBox,
         {1000.0, 1000.0000001, -1.0, 1.0, 5.0, 5.0000001},
         "1000.000000 1000.0000001 -1.000000 1.000000 5.000000 5.0000001"},
        {"a box of 1e300 extents",
         qelVolumeConvex::kBox,
         {-huge, huge, -huge, huge, -huge, huge},
         "-" + hugeText + " " + hugeText + " -" + hugeText + " " + hugeText + " -" + hugeText + " " +
             hugeText},
        {"a thin short cylinder",
         qelVolumeConvex::kCylinder,
         {0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1e-7, 3e-7},
         "0.000000 0.000000 0.000000 0.000000 0.000000 1.000000 1e-07 3e-07"},
        {"a user density of all digits",
         qelVolumeConvex::kSphere,
         {0.0, 0.0, 0.0, 1.0},
         "0.000000 0.000000 0.000000 1.000000",
         0.12345678901234568,
         "0.12345678901234568"},
        {"a user density below fifteen decimals",
         qelVolumeConvex::kSphere,
         {0.0, 0.0, 0.0, 1.0},
         "0.000000 0.000000 0.000000 1.000000",
         1e-20,
         "1e-20"},
        {"a user density in fifteen decimals",
         qelVolumeConvex::kSphere,
         {0.0, 0.0, 0.0, 1.0},
         "0.000000 0.000000 0.000000 1.000000",
         18.5,
         "18.500000000000000"},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        // Each geometry is written in both formats and read back with the current reader.
        for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
            SCOPED_TRACE(std::string(c.name) + ", version " + version->toString());
            Specimen written;
            written.clearRegions();
            // Region 0 stays the default box, and region 1 holds the case's gold volume.
            written.addRegions(1);
            Region& region = written.getRegion(1);
            region.addElement(79, 1.0);
            region.getVolume().setVolumeType(c.kind);
            if (c.userDensity > 0.0) {
                region.setUserDensity_g_cm3(c.userDensity);
                region.setUseUserDensity(true);
            }
            std::string exact;
            // Builds a line of shortest round-trip numbers with a trailing space, and passes it
            // through the same parser the reader uses to set the extents; the ASSERT checks that
            // they arrive exactly.
            for (double extent : c.extents) exact += shortestNumberText(extent) + " ";
            SpecimenParameters::extractRegionParameters(region, exact);
            region.update();
            ASSERT_EQ(extentsOf(region.getVolume()), c.extents);
            // createParametersString writes six decimals where these read back exactly and
            // otherwise the shortest digits: 1000.0 becomes "1000.000000", 1e-7 "1e-07", 0.1234567
            // "0.1234567".
            EXPECT_EQ(SpecimenParameters::createParametersString(region.getVolume()), c.text);

            SpecimenParameters writer(*version);
            writer.setSpecimen(&written);
            writer.write(folder / "geometry.sam");
            ASSERT_TRUE(writer.isFileOk());
            const std::string text = readTextFile(folder / "geometry.sam");
            const bool old = *version == fileVersion_1_1_1;
            // The old format puts the extents on a line of their own, and the versioned format
            // puts them after the RegionParameters key.
            EXPECT_NE(text.find((old ? "\n" : "\nRegionParameters=") + c.text + "\n"), std::string::npos)
                << text;
            // In the old format the density line uses fifteen decimals when these suffice (18.5)
            // and the shortest digits otherwise (1e-20).
            if (old && c.userDensity > 0.0)
                EXPECT_NE(text.find(std::string("\n") + c.oldDensityLine + "\n"), std::string::npos) << text;

            Specimen read;
            SpecimenParameters reader(currentProgramVersion);
            reader.setSpecimen(&read);
            reader.read(folder / "geometry.sam");
            ASSERT_TRUE(reader.isFileOk()) << reader.getFailureReason();
            expectSameSpecimen(read, written);
            // The read specimen also counts as having the same settings as the one written.
            EXPECT_TRUE(SpecimenParameters::haveSameSettings(read, written));
            reader.write(folder / "again.sam");
            EXPECT_EQ(readTextFile(folder / "again.sam"), text);
        }
    }
}

// A region count outside 1 to 256 fails the read, and the specimen keeps its previous four layered
// regions.
TEST(SpecimenParameters, RegionCountOutsideItsRangeLeavesTheSpecimenUnchanged) {
    TestFolder folder;
    for (const char* line : {"NumberRegions=0", "NumberRegions=257", "NumberRegions=-1"}) {
        SCOPED_TRACE(line);
        Specimen s;
        makeLayered(s);
        LogCapture log;
        EXPECT_FALSE(readSpecimen(folder, kVersioned + line + "\n", s));
        // Strips the 14 characters of "NumberRegions=" to leave the value text.
        const std::string value = std::string(line).substr(14);
        // A negative count does not even convert.
        EXPECT_TRUE(log.contains(value == "-1" ? "Cannot convert the value of the line: " + std::string(line)
                                               : "Value out of range for NumberRegions: " + value))
            << log.text();
        // A second read of the same run.sam gives the failure reason, which readSpecimen does not
        // return.
        SpecimenParameters file(currentProgramVersion);
        file.setSpecimen(&s);
        file.read(folder / "run.sam");
        EXPECT_EQ(file.getFailureReason(),
                  line + std::string(value == "-1" ? " is below 1" : " is not from 1 to 256"));
        Specimen layered;
        makeLayered(layered);
        // Compared with a freshly built layered specimen, so any change made by the failed read
        // would show.
        expectSameSpecimen(s, layered);
    }
    // Keys before any region count fail without touching the specimen.
    Specimen s;
    makeBulkCopper(s);
    LogCapture log;
    // An AtomicNumber line before any NumberRegions line has no region to go to; the read fails
    // and the copper specimen stays as it was.
    EXPECT_FALSE(readSpecimen(folder, kVersioned + "AtomicNumber=26\n", s));
    EXPECT_TRUE(log.contains("No region declared for the line: AtomicNumber=26"));
    Specimen copper;
    makeBulkCopper(copper);
    expectSameSpecimen(s, copper);
}

// Old-format files under a header of "***" text and a blank line; the box block is the volume word
// followed by its extents line.
TEST(SpecimenParameters, OldFormatReadCases) {
    const std::string header = "*** a specimen\n\n";
    const std::string box = "BOX\n-1 1 -1 1 0 1\n";
    TestFolder folder;
    {
        // Fractions 0.5 and 0.3 are rescaled to 0.625 and 0.375; a single 0.7 to 1.
        Specimen s;
        // The region count 2, a blank line, then two region blocks; the old format rescales each
        // region's fractions to sum 1, so 0.5 and 0.3 of 0.8 become 0.625 and 0.375, and a single
        // 0.7 becomes 1.
        ASSERT_TRUE(
            readSpecimen(folder, header + "2\n\n2\n26 0.5\n28 0.3\n" + box + "\n1\n29 0.7\n" + box, s));
        const RegionFacts r0 = factsOf(s.getRegion(0));
        ASSERT_EQ(r0.elements.size(), 2u);
        EXPECT_DOUBLE_EQ(r0.elements[0].second, 0.625);
        EXPECT_DOUBLE_EQ(r0.elements[1].second, 0.375);
        ASSERT_EQ(factsOf(s.getRegion(1)).elements.size(), 1u);
        EXPECT_EQ(factsOf(s.getRegion(1)).elements[0].second, 1.0);
    }
    {
        // A density line sets the user density; 0 would leave the region without mass.
        Specimen s;
        // A numeric line between the pairs and the volume word is the region's density and turns
        // the user density on.
        ASSERT_TRUE(readSpecimen(folder, header + "1\n1\n29 1.0\n0.5\n" + box, s));
        const RegionFacts r0 = factsOf(s.getRegion(0));
        EXPECT_TRUE(r0.useUserDensity);
        EXPECT_EQ(r0.userDensity, 0.5);
        // The refusal names the density as the file has it.
        for (const char* density : {"0", "-1", "9.99e-288", "100.5", "1.0E+3"}) {
            SCOPED_TRACE(density);
            Specimen refused;
            writeTextFile(folder / "run.sam", header + "1\n1\n29 1.0\n" + density + "\n" + box);
            SpecimenParameters file(currentProgramVersion);
            file.setSpecimen(&refused);
            file.read(folder / "run.sam");
            EXPECT_FALSE(file.isFileOk());
            EXPECT_EQ(file.getFailureReason(), "region 0: the user density " + std::string(density) +
                                                   " must be in [1e-287, 100] g/cm3");
        }
        // Air at 1 Pa, in a low-vacuum chamber, and the floor.
        for (const char* density : {"1.2e-8", "1e-287"}) {
            SCOPED_TRACE(density);
            Specimen gas;
            ASSERT_TRUE(readSpecimen(folder, header + "1\n1\n7 1.0\n" + density + "\n" + box, gas));
            EXPECT_EQ(factsOf(gas.getRegion(0)).userDensity, std::stod(density));
        }
    }
    {
        // The pair 0 1.0 of a region written without elements adds nothing and is
        // not rescaled.
        Specimen s;
        // The pair 0 1.0 that an empty region is written as reads back as no element at all.
        ASSERT_TRUE(readSpecimen(folder, header + "1\n1\n0 1.0\n" + box, s));
        EXPECT_TRUE(factsOf(s.getRegion(0)).elements.empty());
    }
    struct Bad {
        const char* name;
        // Old-format texts that must fail. The lower-case word that the versioned format accepts
        // is refused here, and element 0 with a fraction counts for nothing, leaving iron at 0 as
        // the only fraction.
        std::string body;
    } const bad[] = {
        {"count 0", "0\n"},
        {"count 257", "257\n"},
        {"count text", "two\n"},
        {"fractions summing to 0", "1\n2\n26 0\n28 0\n" + box},
        {"only element 0 with a fraction", "1\n2\n0 0.5\n26 0\n" + box},
        {"fraction above 1", "1\n1\n26 1.5\n" + box},
        {"atomic number 97", "1\n1\n97 1\n" + box},
        {"97 elements", "1\n97\n"},
        {"density above 100", "1\n1\n26 1\n101\n" + box},
        {"density not a number", "1\n1\n26 1\nnan\n" + box},
        {"unknown volume word", "1\n1\n26 1\nCUBE\n0 1 0 1 0 1\n"},
        {"lower-case volume word", "1\n1\n26 1\nbox\n0 1 0 1 0 1\n"},
        {"sphere radius 0", "1\n1\n26 1\nSPHERE\n0 0 0 0\n"},
        {"missing extent", "1\n1\n26 1\nSPHERE\n0 0 0\n"},
        {"box min above max", "1\n1\n26 1\nBOX\n0 1 2 1 0 1\n"},
        {"cylinder without direction", "1\n1\n26 1\nCYLINDER\n0 0 0 0 0 0 1 1\n"},
        {"second region missing", "2\n1\n26 1\n" + box},
        {"long volume word", "1\n1\n26 1\n" + std::string(1000, 'B') + "\n"},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.name);
        Specimen s;
        LogCapture log;
        // Only the refusal is checked; the capture keeps the log records out of the test output.
        EXPECT_FALSE(readSpecimen(folder, header + c.body, s));
    }
}

// A region whose volume was deleted makes both writers refuse, log the invalid volume type, and
// leave the earlier file as it was.
TEST(SpecimenParameters, WritersRefuseARegionWithoutVolumeBeforeTouchingTheFile) {
    TestFolder folder;
    Specimen s;
    makeLayered(s);
    // Region 2, the silicon cylinder, is left without a volume shape.
    s.getRegion(2).getVolume().deleteVolume();
    for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
        SCOPED_TRACE(version->toString());
        writeTextFile(folder / "kept.sam", "earlier file");
        SpecimenParameters writer(*version);
        writer.setSpecimen(&s);
        LogCapture log;
        writer.write(folder / "kept.sam");
        EXPECT_FALSE(writer.isFileOk());
        // The log names the type number that the deleted volume reports.
        EXPECT_TRUE(log.contains("Invalid volume type: 4294967295")) << log.text();
        EXPECT_EQ(readTextFile(folder / "kept.sam"), "earlier file");
    }
}

// Write Sample File writes no file that Read Sample File refuses: the shapes a new kind starts as,
// and a box turned inside out.
TEST(SpecimenParameters, WriterRefusesExtentsTheReaderRefusesBeforeTouchingTheFile) {
    const struct {
        const char* name;
        int kind;
        // The full reason the writer logs, naming the region index and the extent rule that
        // breaks.
        const char* reason;
    } cases[] = {
        {"new sphere, radius 0", qelVolumeConvex::kSphere,
         "region 2: RegionParameters are not valid extents: the radius is not above 0"},
        {"new cylinder, length -1", qelVolumeConvex::kCylinder,
         "region 2: RegionParameters are not valid extents: the length is not above 0"},
        {"box min above max", qelVolumeConvex::kBox,
         "region 2: RegionParameters are not valid extents: a minimum exceeds its maximum"},
    };
    TestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Specimen s;
        makeLayered(s);
        qelVolume& volume = s.getRegion(2).getVolume();
        // Replacing the cylinder with a new volume of the case's kind leaves it with that kind's
        // starting extents, which the case names say the reader refuses.
        volume.setVolumeType(c.kind);
        // Only the box case gets a box; raising min.z to 2 puts it above the box's maximum, as the
        // expected reason states.
        if (stcBox* box = volume.getBox()) box->min.z = 2.0;
        writeTextFile(folder / "kept.sam", "earlier file");
        SpecimenParameters writer(currentProgramVersion);
        writer.setSpecimen(&s);
        LogCapture log;
        writer.write(folder / "kept.sam");
        EXPECT_FALSE(writer.isFileOk());
        EXPECT_TRUE(log.contains(c.reason)) << log.text();
        EXPECT_EQ(readTextFile(folder / "kept.sam"), "earlier file");
    }
}

// Nor a specimen in which no region has an element, which no run takes: the cause is the one set-up
// gives. One element in any region is enough, the other regions written empty.
TEST(SpecimenParameters, WriterRefusesASpecimenWithoutElementsBeforeTouchingTheFile) {
    TestFolder folder;
    Specimen s;
    makeLayered(s);
    // Removes element 0 until none is left in every region, so no region of the specimen has an
    // element.
    for (int r = 0; r < s.getNumberOfRegions(); ++r) {
        Region& region = s.getRegion(r);
        while (region.getNumberOfAtoms() > 0) region.removeElement(0);
        region.update();
    }
    writeTextFile(folder / "kept.sam", "earlier file");
    SpecimenParameters writer(currentProgramVersion);
    writer.setSpecimen(&s);
    OutputFailureRecorder failures;
    {
        LogCapture log;
        writer.write(folder / "kept.sam");
    }
    EXPECT_FALSE(writer.isFileOk());
    // The cause is the same text set-up gives for a specimen without elements.
    EXPECT_EQ(failures.firstFailureCause(), "no region of the specimen has elements");
    EXPECT_EQ(readTextFile(folder / "kept.sam"), "earlier file");

    // One copper element in region 3 is enough for the write, and the other regions are saved and
    // read back empty.
    s.getRegion(3).addElement(29, 1.0);
    s.getRegion(3).update();
    writer.write(folder / "kept.sam");
    ASSERT_TRUE(writer.isFileOk());
    Specimen back;
    SpecimenParameters reader(currentProgramVersion);
    reader.setSpecimen(&back);
    reader.read(folder / "kept.sam");
    ASSERT_TRUE(reader.isFileOk()) << reader.getFailureReason();
    // The specimen read back matches the one written, empty regions included.
    expectSameSpecimen(back, s);
}

// Volume words are trimmed and matched without regard to case: sphere 0, box 1, cylinder 2. A word
// with extra letters throws, and so does type 3 when turned into a word, which also logs it.
TEST(SpecimenParameters, VolumeWordsAndParameterStrings) {
    EXPECT_EQ(SpecimenParameters::getVolumeTypeFromString(" sphere\t"), 0);
    EXPECT_EQ(SpecimenParameters::getVolumeTypeFromString("Box"), 1);
    EXPECT_EQ(SpecimenParameters::getVolumeTypeFromString("CYLINDER"), 2);
    LogCapture log;
    EXPECT_THROW(SpecimenParameters::getVolumeTypeFromString("BOXES"), InvalidParameterValue);
    EXPECT_THROW(SpecimenParameters::getVolumeTypeString(3), InvalidParameterValue);
    EXPECT_TRUE(log.contains("Invalid volume type: 3"));
    qelVolume sphere(qelVolumeConvex::kSphere);
    sphere.getSphere()->radius = 1.0;
    // A new sphere has its centre at 0, so only the radius set here shows up in the string.
    EXPECT_EQ(SpecimenParameters::createParametersString(sphere), "0.000000 0.000000 0.000000 1.000000");
}

// Reads every file that forEachGarbledFile makes from a valid text, in both formats, and requires
// only that the read returns and leaves a region count from 1 to kMaximumRegions.
TEST(SpecimenParameters, GarbledFilesNeverCrash) {
    TestFolder folder;
    Specimen model;
    makeLayered(model);
    for (const Version* version : {&currentProgramVersion, &fileVersion_1_1_1}) {
        // The valid file is written from the layered model in the version of this pass.
        SpecimenParameters valid(*version);
        valid.setSpecimen(&model);
        valid.write(folder / "valid.sam");
        LogCapture log;
        forEachGarbledFile(readTextFile(folder / "valid.sam"), folder / "garbled.sam",
                           [](const std::filesystem::path& path) {
                               // Each garbled file gets a fresh target and reader, so one damaged
                               // file cannot affect the next.
                               Specimen target;
                               SpecimenParameters options(currentProgramVersion);
                               options.setSpecimen(&target);
                               options.read(path);
                               EXPECT_GE(target.getNumberOfRegions(), 1);
                               EXPECT_LE(target.getNumberOfRegions(), Specimen::kMaximumRegions);
                           });
    }
}

// The extents of a volume as the file orders them, each to be changed.
std::vector<double*> extentFields(qelVolume& v) {
    // Returns pointers in the same order as extentsOf, so index i names the same extent in both.
    if (stcSphere* s = v.getSphere()) return {&s->centre.x, &s->centre.y, &s->centre.z, &s->radius};
    if (stcBox* b = v.getBox()) return {&b->min.x, &b->max.x, &b->min.y, &b->max.y, &b->min.z, &b->max.z};
    if (stcCylinder* c = v.getCylinder()) {
        return {&c->origin.x,    &c->origin.y,    &c->origin.z, &c->direction.x,
                &c->direction.y, &c->direction.z, &c->length,   &c->radius};
    }
    return {};
}

// Each setting of each region that the file holds counts, to the last bit: the element count, each
// element and fraction, the own density and its use, the volume's kind and each of its extents; so
// do the region count and the topology. A specimen that differs in any one of them has not the same
// settings, whichever is asked.
TEST(SpecimenParameters, SameSettingsSeesEachRegionSettingChangedAlone) {
    // A box of copper, a sphere of iron and nickel with its own density, a cylinder of silicon.
    Specimen reference(3);
    reference.getRegion(0).addElement(29, 1.0);
    reference.getRegion(1).addElement(26, 0.5);
    reference.getRegion(1).addElement(28, 0.4);
    reference.getRegion(1).setUseUserDensity(true);
    reference.getRegion(1).setUserDensity_g_cm3(8.0);
    reference.getRegion(1).getVolume().setVolumeType(qelVolumeConvex::kSphere);
    reference.getRegion(1).getVolume().getSphere()->radius = 50.0;
    reference.getRegion(2).addElement(14, 1.0);
    reference.getRegion(2).getVolume().setVolumeType(qelVolumeConvex::kCylinder);
    reference.getRegion(2).getVolume().getCylinder()->length = 100.0;
    // Each region is updated after its settings, before any copy is taken.
    for (int r = 0; r < 3; ++r) reference.getRegion(r).update();
    // Gives the next double above a value, the smallest change a setting can take.
    const auto nextUp = [](double value) { return std::nextafter(value, HUGE_VAL); };

    struct Change {
        std::string name;
        std::function<void(Specimen&)> change;
    };
    // Each change alters one setting of a copy of the reference; the list starts with the region
    // count and the settings of region 1.
    std::vector<Change> changes = {
        {"region count", [](Specimen& s) { s.addRegions(1); }},
        // Copper comes last (the atoms are held by atomic number): only the count tells.
        {"element count", [](Specimen& s) { s.getRegion(1).addElement(29, 0.05); }},
        {"element",
         [](Specimen& s) {
             // Index 1 is nickel, since the atoms are held by atomic number; cobalt then takes its
             // place with the same fraction, so only the element differs.
             s.getRegion(1).removeElement(1);
             s.getRegion(1).addElement(27, 0.4);
         }},
        {"first fraction",
         [&](Specimen& s) {
             // The first fraction, 0.5, moves up by one bit; the second change does the same to
             // 0.4.
             Atom& atom = s.getRegion(1).getAtom(0);
             atom.setMassFraction(nextUp(atom.getMassFraction()));
         }},
        {"second fraction",
         [&](Specimen& s) {
             Atom& atom = s.getRegion(1).getAtom(1);
             atom.setMassFraction(nextUp(atom.getMassFraction()));
         }},
        {"own density used", [](Specimen& s) { s.getRegion(1).setUseUserDensity(false); }},
        {"own density",
         [&](Specimen& s) {
             Region& region = s.getRegion(1);
             region.setUserDensity_g_cm3(nextUp(region.getUserDensity_g_cm3()));
         }},
    };
    // Adds, for each region, a change of volume kind and one change per extent.
    for (int r = 0; r < 3; ++r) {
        const std::string region = "region " + std::to_string(r) + " ";
        changes.push_back({region + "volume kind", [r](Specimen& s) {
                               qelVolume& volume = s.getRegion(r).getVolume();
                               const bool box = volume.getKind() == qelVolumeConvex::kBox;
                               // A box becomes a sphere, with a radius of 10 so the sphere has a
                               // size; a sphere or cylinder becomes a box.
                               volume.setVolumeType(box ? qelVolumeConvex::kSphere : qelVolumeConvex::kBox);
                               if (box) volume.getSphere()->radius = 10.0;
                           }});
        // The extent count comes from the reference volume: 6 for the box, 4 for the sphere and 8
        // for the cylinder.
        const std::size_t extents = extentFields(reference.getRegion(r).getVolume()).size();
        for (std::size_t i = 0; i < extents; ++i) {
            // The lambda captures r, i and nextUp by value, since it runs after the loop has
            // ended.
            changes.push_back({region + "extent " + std::to_string(i), [r, i, nextUp](Specimen& s) {
                                   double* extent = extentFields(s.getRegion(r).getVolume())[i];
                                   *extent = nextUp(*extent);
                               }});
        }
    }
    Specimen same;
    // An untouched copy must count as the same settings.
    same.copy(reference);
    EXPECT_TRUE(SpecimenParameters::haveSameSettings(reference, same));
    // The reference's file text, against which every change must show in the written file.
    const std::string referenceText = writtenFileText(reference, &SpecimenParameters::setSpecimen);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        Specimen changed;
        changed.copy(reference);
        c.change(changed);
        // A setting that the file holds: the file shows the change.
        EXPECT_NE(writtenFileText(changed, &SpecimenParameters::setSpecimen), referenceText);
        // Both argument orders are asked, so the comparison has to hold in both directions.
        EXPECT_FALSE(SpecimenParameters::haveSameSettings(reference, changed));
        EXPECT_FALSE(SpecimenParameters::haveSameSettings(changed, reference));
    }
    // The topology, which the file does not hold, counts as well.
    Specimen stacked;
    stacked.copy(reference);
    // The topology is not in the file, so it can only be checked through haveSameSettings.
    stacked.setTopology(Specimen::kTopologyStackZ);
    EXPECT_FALSE(SpecimenParameters::haveSameSettings(reference, stacked));
    EXPECT_FALSE(SpecimenParameters::haveSameSettings(stacked, reference));
}

// Any finite direction but (0, 0, 0) makes a cylinder axis, whatever the size of its components, and
// a normalised direction is a fixed point: normalising it again gives back the same bits.
TEST(SpecimenParameters, CylinderDirectionIsNormalisedOnceAtAnyScale) {
    // Directions that must normalise to a unit vector, and three that must be refused: zero,
    // infinite and NaN. A plain sum of squares would overflow for 1e300 and underflow to 0 for
    // 4.9e-324, and these cases still expect unit vectors.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        stcPoint direction;
        // Left as the zero point for refused cases, which the check at the loop's start picks out.
        stcPoint unit;  // {} when refused
    } const cases[] = {
        {"huge z", {0, 0, 1e300}, {0, 0, 1}},
        {"tiny x", {1e-300, 0, 0}, {1, 0, 0}},
        {"subnormal y", {0, -4.9e-324, 0}, {0, -1, 0}},
        {"huge on every axis",
         {1e300, 1e300, 1e300},
         {0.5773502691896258, 0.5773502691896258, 0.5773502691896258}},
        {"largest double",
         {-1.7976931348623157e308, 0, 1.7976931348623157e308},
         {-0.7071067811865475, 0, 0.7071067811865475}},
        {"3 4 5", {3, 4, 5}, {0.4242640687119285, 0.565685424949238, 0.7071067811865475}},
        {"0 0 2", {0, 0, 2}, {0, 0, 1}},
        {"zero", {0, 0, 0}, {}},
        {"infinite", {0, inf, 0}, {}},
        {"not a number", {std::nan(""), 0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stcPoint once = c.direction;
        const bool taken = SpecimenParameters::normaliseCylinderDirection(once);
        // A case is a refusal when its expected unit vector is all zero.
        const bool refused = c.unit.x == 0 && c.unit.y == 0 && c.unit.z == 0;
        EXPECT_EQ(taken, !refused);
        if (refused) {
            // memcmp compares the bits, so a NaN component must also be left untouched, which ==
            // could not confirm.
            EXPECT_EQ(std::memcmp(&once, &c.direction, sizeof once), 0)
                << "a refused direction is left as it is";
            continue;
        }
        // The unit components are checked to 1e-15, and then the second normalisation must return
        // exactly the same bits.
        EXPECT_NEAR(once.x, c.unit.x, 1e-15);
        EXPECT_NEAR(once.y, c.unit.y, 1e-15);
        EXPECT_NEAR(once.z, c.unit.z, 1e-15);
        stcPoint twice = once;
        ASSERT_TRUE(SpecimenParameters::normaliseCylinderDirection(twice));
        EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0);
    }
    // Directions of every octant, their components spread over the whole range of exponents.
    std::mt19937_64 random(59);
    std::uniform_real_distribution<double> component(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-1000, 1000);
    for (int i = 0; i < 5000; ++i) {
        stcPoint direction{component(random), component(random), component(random)};
        // Odd passes scale each component by its own power of two from 2^-1000 to 2^1000, so the
        // components can differ in size by hundreds of orders of magnitude.
        if (i % 2 == 1) {
            direction.x = std::ldexp(direction.x, exponent(random));
            direction.y = std::ldexp(direction.y, exponent(random));
            direction.z = std::ldexp(direction.z, exponent(random));
        }
        SCOPED_TRACE("direction " + std::to_string(i));
        stcPoint once = direction;
        ASSERT_TRUE(SpecimenParameters::normaliseCylinderDirection(once));
        // Nested hypot gives the length without overflow or underflow, and it must be within 4e-16
        // of 1.
        EXPECT_NEAR(std::hypot(std::hypot(once.x, once.y), once.z), 1.0, 4e-16);
        stcPoint twice = once;
        ASSERT_TRUE(SpecimenParameters::normaliseCylinderDirection(twice));
        ASSERT_EQ(std::memcmp(&once, &twice, sizeof once), 0);
    }
}

// The reader takes a direction of any scale, and what it keeps reads back bit for bit after a save.
TEST(SpecimenParameters, ExtremeCylinderDirectionsReadAndReadBack) {
    // Reads cylinders with extreme directions from text, checks the unit direction, saves it and
    // reads it back bit for bit.
    TestFolder folder;
    const std::string region0 =
        "NumberRegions=2\nNumberElements=1\nAtomicNumber=29\nWeightFraction=1\n"
        "UserDefinedMassDensity=0\nRegionType=BOX\nRegionParameters=-1 1 -1 1 0 1\n";
    const std::pair<const char*, std::vector<double>> cases[] = {
        {"0 0 1e300", {0, 0, 1}},
        {"1e-300 0 0", {1, 0, 0}},
        {"1e300 1e300 1e300", {0.5773502691896258, 0.5773502691896258, 0.5773502691896258}},
        {"3 4 5", {0.4242640687119285, 0.565685424949238, 0.7071067811865475}},
    };
    for (const auto& [direction, unit] : cases) {
        SCOPED_TRACE(direction);
        Specimen read;
        ASSERT_TRUE(readSpecimen(folder,
                                 kVersioned + region0 +
                                     "NumberElements=0\nRegionType=CYLINDER\nRegionParameters=0 0 0 " +
                                     direction + " 10 2\n",
                                 read));
        const std::vector<double> extents = factsOf(read.getRegion(1)).extents;
        // File positions 3 to 5 hold the direction.
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(extents[3 + axis], unit[axis], 1e-15);
        SpecimenParameters writer(currentProgramVersion);
        writer.setSpecimen(&read);
        writer.write(folder / "saved.sam");
        Specimen readBack;
        SpecimenParameters reader(currentProgramVersion);
        reader.setSpecimen(&readBack);
        reader.read(folder / "saved.sam");
        ASSERT_TRUE(reader.isFileOk());
        // The saved direction reads back as the same doubles, so the writer keeps every bit of a
        // normalised direction.
        EXPECT_EQ(factsOf(readBack.getRegion(1)).extents, extents);
    }
}

// The rule for one value is the file's rule for the volume, asked of the value alone: it names the
// problem that the value takes part in, whatever another value breaks on its own (a new cylinder's
// length of -1 hides no radius of 0), and a box's minimum may equal its maximum, as a stored film of
// thickness 0 holds it. A volume breaks the file's rule if and only if one of its values does.
TEST(SpecimenParameters, TheRuleOfOneExtentIsTheVolumesRuleForThatValue) {
    using Problem = SpecimenParameters::ExtentProblem;
    // NaN must be reported as not finite, as the second box case expects.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int sphere = qelVolumeConvex::kSphere;
    const int box = qelVolumeConvex::kBox;
    const int cylinder = qelVolumeConvex::kCylinder;
    const struct {
        const char* name;
        int kind;
        std::vector<double> extents;
        // For each value, the problem it takes part in and the index of the value that problem
        // names; an empty list means no value has a problem. An inverted box reports kAboveMaximum
        // at both of its ends, naming the minimum's index. A zero direction is reported by all
        // three components, naming index 3. A length of -1 and a radius of 0 each report their own
        // problem.
        std::vector<std::pair<Problem::Kind, int>> byValue;  // per value: its problem and the value named
    } cases[] = {
        {"box of thickness 0", box, {-5, 5, -5, 5, 10, 10}, {}},
        {"box turned over along Z",
         box,
         {-5, 5, -5, 5, 11, 10},
         {{}, {}, {}, {}, {Problem::kAboveMaximum, 4}, {Problem::kAboveMaximum, 4}}},
        {"box turned over along X, a NaN along Y",
         box,
         {6, 5, nan, 5, 0, 10},
         {{Problem::kAboveMaximum, 0}, {Problem::kAboveMaximum, 0}, {Problem::kNotFinite, 2}, {}, {}, {}}},
        {"sphere of radius 0", sphere, {1, 2, 3, 0}, {{}, {}, {}, {Problem::kNotAboveZero, 3}}},
        {"new cylinder with a radius of 0",
         cylinder,
         {0, 0, 0, 0, 0, 1, -1, 0},
         {{}, {}, {}, {}, {}, {}, {Problem::kNotAboveZero, 6}, {Problem::kNotAboveZero, 7}}},
        {"cylinder of no direction",
         cylinder,
         {0, 0, 0, 0, 0, 0, 2, 3},
         {{},
          {},
          {},
          {Problem::kZeroDirection, 3},
          {Problem::kZeroDirection, 3},
          {Problem::kZeroDirection, 3},
          {},
          {}}},
        {"cylinder along Y", cylinder, {0, 0, 0, 0, 1e-300, 0, 2, 3}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool anyValue = false;
        for (int i = 0; i < static_cast<int>(c.extents.size()); ++i) {
            SCOPED_TRACE(i);
            // Asks about the single value at index i, with the whole extent list given for
            // context.
            const Problem problem = SpecimenParameters::findExtentProblem(c.kind, c.extents, i);
            // Values past the end of byValue expect a value-initialised pair, for cases that list
            // fewer entries or none.
            const std::pair<Problem::Kind, int> expected = static_cast<std::size_t>(i) < c.byValue.size()
                                                               ? c.byValue[static_cast<std::size_t>(i)]
                                                               : std::pair<Problem::Kind, int>{};
            EXPECT_EQ(problem.kind, expected.first);
            // The named index is checked only when a problem is expected.
            if (expected.first != Problem::kNone) EXPECT_EQ(problem.value, expected.second);
            anyValue = anyValue || problem.found();
        }
        // The rule asked of the whole volume must find a problem exactly when some value has one.
        EXPECT_EQ(SpecimenParameters::findExtentProblem(c.kind, c.extents).found(), anyValue);
    }
}
