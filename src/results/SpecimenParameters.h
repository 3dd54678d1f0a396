#pragma once
// The specimen file (".sam"): the regions of a `Specimen`, each with its elements and mass fractions,
// an optional user mass density and its volume (sphere, box or cylinder with its extents).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ValueRange.h"
#include "geometry/Region.h"
#include "options/Options.h"
#include "results/Specimen.h"

class OldFormatReader;

class SpecimenParameters : public Options {
  public:
    // The compositions a specimen file holds, which the reader, set-up, the writer and the Specimen
    // Settings dialog all accept: every mass fraction in kMassFractionRange, and the sum of the
    // fractions as a save gives them back at most Region::kMaximumMassFractionSum. What this accepts, a
    // save and a read give back accepted.
    static constexpr ValueRange kMassFractionRange = aboveRange(0.0, 1.0);
    struct CompositionProblem {
        int atom = -1;            // the first atom whose fraction is refused; -1 for none or the sum
        bool sumRefused = false;  // every fraction passes but their sum does not
        double value = 0.0;       // the atom's fraction, or the sum
        bool found() const { return atom >= 0 || sumRefused; }
        // What follows the name of the fraction, or of the fractions for the sum: "must be in (0, 1],
        // not 0", "sum to 1.4, more than 1.01".
        std::string refusal() const;
        // The problem of `region`, the specimen's region `index`, as the engine's messages tell it:
        // "region 0: the WeightFraction of element 26 must be in (0, 1], not 0".
        std::string describe(const Region& region, int index) const;
    };
    // The first problem of the region's composition; none for a region without elements.
    static CompositionProblem findCompositionProblem(const Region& region);
    // A specimen in which no region has an element: no electron would meet an atom. No run takes it,
    // no specimen file holds it: set-up (and so the reader's check of what it read), the versioned
    // writer and the Specimen Settings dialog's OK all refuse it, in these words.
    static constexpr const char* kNoElementsProblem = "no region of the specimen has elements";
    static bool hasElements(const Specimen& specimen);
    // A specimen none of whose regions with elements has a volume with extent along every axis (a box
    // whose minimum and maximum along an axis are equal, a cylinder or sphere of radius 0): a specimen
    // with no extent at all, in which no electron would meet an atom. Set-up, and so the set rule, and
    // the Specimen Settings dialog's OK refuse it, set-up in describeFlatSpecimen's words, "region 0:
    // its volume has no extent along Z (RegionParameters)" (its first region with elements). A flat
    // region beside one with a volume is taken, as the file holds it: a film of thickness 0 switches
    // a coating off, and its elements meet no electron.
    struct FlatSpecimen {
        int region = 0;     // the first region with elements
        int axis = 0;       // the first axis along which it has no extent: 0 X, 1 Y, 2 Z
        bool alone = true;  // the only region with elements
    };
    static std::optional<FlatSpecimen> findFlatAxis(const Specimen& specimen);
    static std::string describeFlatSpecimen(const FlatSpecimen& flat);
    // The text the file holds for a mass fraction (15 decimals; a fraction that they would not give
    // back, as a trace they would write as 0, in the shortest exact text): it reads back as the same
    // fraction.
    static std::string massFractionText(double fraction);

    explicit SpecimenParameters(const Version& version);

    // The specimen that the readers fill and the writers write; not owned.
    void setSpecimen(Specimen* specimen) { specimen_ = specimen; }
    // The region count of the last file read or written.
    std::int32_t getNumberOfRegions() const { return numberRegions_; }

    // Edits the specimen line by line: "NumberRegions" clears it and makes that many regions (1 to
    // 256); each region block is NumberElements, its AtomicNumber/WeightFraction pairs,
    // UserDefinedMassDensity, RegionType and RegionParameters. A value that does not convert, an
    // unknown volume word, unusable extents or a key for a region beyond the count end the read there;
    // what was applied before stays.
    void readWithFileVersion(const std::filesystem::path& path) override;
    // Old format: the region count, then per region the element count, the pairs (fractions that do
    // not sum to 1 are rescaled), an optional density and the volume block.
    void readBeforeFileVersion(const std::filesystem::path& path) override;
    // Both writers refuse, before touching the file, a specimen with a region of no known volume kind;
    // the versioned writer also one whose composition or extents the reader would refuse
    // (findCompositionProblem, findExtentProblem) and one without elements (hasElements).
    void writeWithFileVersion(const std::filesystem::path& path) override;
    void writeBeforeFileVersion(const std::filesystem::path& path) override;

    // The kind of a volume word, trimmed and upper-cased: 0 "SPHERE", 1 "BOX", 2 "CYLINDER". Any other
    // text is logged ("Cannot extract volume type: ") and raises InvalidParameterValue.
    static int getVolumeTypeFromString(const std::string& text);
    // The word of a kind; any other kind is logged ("Invalid volume type: ") and raises
    // InvalidParameterValue.
    static std::string getVolumeTypeString(int kind);
    // The extents in file order, 6 decimals each (a value that they would not give back, as a radius
    // of 1e-7 they would write as 0, in the shortest exact text), separated by blanks. Raises as above
    // for a volume of another kind.
    static std::string createParametersString(const qelVolume& volume);
    // Reads the 4, 6 or 8 extents of the region volume's kind from the text (nothing for a volume of
    // another kind). Missing, malformed or surplus numbers, a radius not above 0, a box whose minimum
    // exceeds its maximum, or a cylinder of length not above 0 or of zero direction are logged and
    // raise InvalidParameterValue with the volume unchanged; a cylinder direction is normalised.
    static void extractRegionParameters(Region& region, const std::string& text);
    // The first extent of a volume that the reader refuses, by its index in file order (the order of
    // the Specimen Settings dialog's geometry rows): a value not finite, a sphere or cylinder radius or
    // a cylinder length not above 0, a box minimum above its maximum (the index is the minimum's, the
    // maximum's follows), a cylinder direction of no length (the index is its x). What the reader,
    // the writer, the run set-up and the dialog's OK all refuse.
    struct ExtentProblem {
        enum Kind { kNone, kNotFinite, kNotAboveZero, kAboveMaximum, kZeroDirection };
        Kind kind = kNone;
        int value = -1;
        const char* reason = "";  // as the reader tells it: "the length is not above 0"
        bool found() const { return kind != kNone; }
    };
    static ExtentProblem findExtentProblem(int kind, const std::vector<double>& extents);
    static ExtentProblem findExtentProblem(const qelVolume& volume);
    // The same rules for the value at `index` alone: the first problem that it takes part in (a box's
    // minimum above its maximum for either of them), whatever the other values break on their own. What
    // the Specimen Settings dialog refuses of a typed value.
    static ExtentProblem findExtentProblem(int kind, const std::vector<double>& extents, int index);
    // The extents of a volume in file order; none for a volume of no known kind.
    static std::vector<double> extentsOf(const qelVolume& volume);
    // A cylinder direction as the reader keeps it, made unit in place: the cylinder code takes its
    // distances along a unit axis. Any finite direction but (0, 0, 0) is taken, however large or
    // small its components; one that is unit already (to rounding) is kept bit for bit, so that
    // normalising twice changes nothing. False, the direction left as it is, when it is zero or not
    // finite. The reader, the Specimen Settings dialog's OK and the run set-up all hold a direction so.
    static bool normaliseCylinderDirection(stcPoint& direction);

    // Whether the two specimens hold the same settings, to the last bit: the regions with their
    // elements, mass fractions, densities and volumes, and the topology.
    static bool haveSameSettings(const Specimen& a, const Specimen& b);

    static std::vector<std::string> createHeaderLines();
    static void writeHeader(std::ostream& out);
    static void writeOldHeader(std::ostream& out);
    bool readOldFile(const std::filesystem::path& path);
    bool writeOldFile(const std::filesystem::path& path);
    // The outcome of reading an old volume block.
    enum class OldVolume { kRead, kOtherWord, kFailed };
    // Reads a word: a volume word makes that shape on the region's volume and reads its extents;
    // any other word is handed back in `word`.
    static OldVolume readOldVolume(OldFormatReader& file, Region& region, std::string& word);
    static void writeOldVolume(std::ostream& out, const qelVolume& volume);

  private:
    // True when every region has a volume of a known kind; logs the first that has not.
    bool hasWritableVolumes() const;
    // True when the file would be read back and run: some region has elements, and the reader takes
    // every region's composition and extents back. Otherwise what it would refuse (the first such
    // region) is logged and noted as the failure of the file at `path`.
    bool hasReadableRegions(const std::filesystem::path& path) const;

    Specimen* specimen_ = nullptr;
    std::int32_t numberRegions_ = 0;
};
