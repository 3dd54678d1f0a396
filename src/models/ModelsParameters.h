#pragma once
// The physical-model file (".mdl"): the model chosen for each quantity of a `PhysicalModel`, by its
// index within the family.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "models/PhysicalModel.h"
#include "options/Options.h"

class ModelsParameters : public Options {
  public:
    explicit ModelsParameters(const Version& version);

    // The model that the readers fill and the writers write; not owned.
    void setPhysicalModel(PhysicalModel* model) { model_ = model; }

    // Whether the two models make the same choices: every choice the file holds, the absorption source
    // and the generator.
    static bool haveSameChoices(const PhysicalModel& a, const PhysicalModel& b);

    // Reads into a default PhysicalModel and assigns it to the target. A choice outside its family's
    // range is dropped silently (the default stays); the absorption and generator choices are taken as
    // read. A value that is no integer fails the read with the target unchanged.
    void readWithFileVersion(const std::filesystem::path& path) override;
    // Old format: the eleven first keys; any line that does not scan, names another key or lies
    // outside its range refuses the whole file. The target then takes only the per-atom, X-ray and
    // sample energy-loss choices.
    void readBeforeFileVersion(const std::filesystem::path& path) override;
    // Header and keys for this object's version: the region energy-loss and absorption keys from
    // 1.4.1 on (absorption spelled "...Model" from 1.4.6 on, "...Mode" before), the generator from 1.4.6.
    void writeWithFileVersion(const std::filesystem::path& path) override;
    void writeBeforeFileVersion(const std::filesystem::path& path) override;

    std::vector<std::string> createHeaderLines() const;
    void writeHeader(std::ostream& out) const;
    bool readOldFile(const std::filesystem::path& path);
    bool writeOldFile(const std::filesystem::path& path);
    void writeOldHeader(std::ostream& out) const;

  private:
    PhysicalModel* model_ = nullptr;
};
