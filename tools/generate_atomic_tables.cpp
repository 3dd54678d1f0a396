// Writes the built-in atomic data tables of the engine (src/models/xray/*Table.cpp) from the CSV files
// in tools/atomic_data/, whose README and *_provenance.csv files say where every number comes from.
//
// Build and run from the repository root:
//   c++ -std=c++17 -O2 -o /tmp/generate_atomic_tables tools/generate_atomic_tables.cpp
//   /tmp/generate_atomic_tables tools/atomic_data src/models/xray
//
// Each cell is copied as the decimal text of the CSV file, so the compiled value is the published
// digits. A file with a wrong header, a missing or extra row, a row out of order or a cell that is not
// a plain non-negative decimal number is refused and nothing is written for it.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kElements = 96;

struct TableSpec {
    const char* csvName;
    const char* header;      // expected first line of the CSV file
    const char* arrayName;   // array defined by the generated file
    const char* outputName;  // generated file
    const char* meaning;     // what the array holds
    const char* sources;     // publications the numbers come from
};

const TableSpec kTables[] = {
    {"line_energies_keV.csv", "Z,Ka1,Ka2,Kb1,Kb2,La,Lb1,Lb2,Lg,Ma", "xrayLineEnergy_keV",
     "XrayLineEnergyTable.cpp",
     "Characteristic X-ray line energies in keV, row Z - 1, columns Ka1 Ka2 Kb1 Kb2 La Lb1 Lb2 Lg Ma;\n"
     "// 0 where the element has no such line.",
     "W. H. McMaster, N. Kerr Del Grande, J. H. Mallett, J. H. Hubbell, Compilation of X-ray Cross\n"
     "// Sections, UCRL-50174 Sec. II Rev. 1 (1969), and the NIST DTSA X-ray line database (EPQ library,\n"
     "// LineEnergies.csv)."},
    {"edge_energies_eV.csv", "Z,K,L1,L2,L3,M1,M2,M3,M4,M5,N1", "subshellIonizationEnergy_eV",
     "EdgeEnergyTable.cpp",
     "Absorption-edge energies in eV, row Z - 1, columns K L1 L2 L3 M1 M2 M3 M4 M5 N1; 0 where the\n"
     "// element has no such edge.",
     "W. T. Elam, B. D. Ravel, J. R. Sieber, A new atomic database for X-ray spectroscopic calculations,\n"
     "// Radiat. Phys. Chem. 63 (2002) 121-128."},
    {"ionisation_energies_keV.csv", "Z,K,L3,M5", "ionizationEnergy_keV", "IonizationEnergyTable.cpp",
     "Ionisation energies in keV, row Z - 1, columns K L3 M5; 0 where the element has no value.",
     "W. T. Elam, B. D. Ravel, J. R. Sieber, Radiat. Phys. Chem. 63 (2002) 121-128 (edge energies in\n"
     "// keV)."},
    {"fluorescence_yields.csv", "Z,K,L3,M5", "fluorescenceYield", "FluorescenceYieldTable.cpp",
     "Fluorescence yields, row Z - 1, columns K L3 M5 (the K-shell yield and the mean L- and M-shell\n"
     "// yields); 0 where the element has no value.",
     "W. Bambynek et al., Rev. Mod. Phys. 44 (1972) 716, fitted yields (as tabulated in the NIST EPQ\n"
     "// library, FlourescenceYield.csv)."},
};

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> parts;
    std::stringstream stream(line);
    std::string part;
    while (std::getline(stream, part, ',')) parts.push_back(part);
    if (!line.empty() && line.back() == ',') parts.emplace_back();
    return parts;
}

bool generate(const TableSpec& table, const std::string& inputFolder, const std::string& outputFolder) {
    const std::string inputPath = inputFolder + "/" + table.csvName;
    std::ifstream input(inputPath);
    if (!input) {
        std::cerr << inputPath << ": cannot open\n";
        return false;
    }
    std::string line;
    if (!std::getline(input, line) || line != table.header) {
        std::cerr << inputPath << ":1: expected the header " << table.header << "\n";
        return false;
    }
    const std::size_t columns = split(table.header).size() - 1;
    const std::regex number(R"([0-9]+(\.[0-9]+)?)");
    std::vector<std::vector<std::string>> rows;
    while (std::getline(input, line)) {
        const int lineNumber = static_cast<int>(rows.size()) + 2;
        const std::vector<std::string> cells = split(line);
        if (cells.size() != columns + 1 || cells[0] != std::to_string(rows.size() + 1)) {
            std::cerr << inputPath << ":" << lineNumber << ": expected Z " << rows.size() + 1 << " and "
                      << columns << " values\n";
            return false;
        }
        for (std::size_t c = 1; c < cells.size(); ++c) {
            if (!std::regex_match(cells[c], number)) {
                std::cerr << inputPath << ":" << lineNumber << ": not a number: '" << cells[c] << "'\n";
                return false;
            }
        }
        rows.emplace_back(cells.begin() + 1, cells.end());
    }
    if (rows.size() != kElements) {
        std::cerr << inputPath << ": expected " << kElements << " rows, found " << rows.size() << "\n";
        return false;
    }

    std::ostringstream text;
    const std::string stem = std::string(table.csvName).substr(0, std::string(table.csvName).size() - 4);
    text << "// generated; do not edit\n"
         << "// Tool: tools/generate_atomic_tables.cpp; input: tools/atomic_data/" << table.csvName << "\n"
         << "// Source: " << table.sources << "\n"
         << "// Provenance of each cell (a source tag, or REF for a reference value of this project kept "
            "where\n"
         << "// it differs from the source): tools/atomic_data/" << stem << "_provenance.csv\n"
         << "// " << table.meaning << "\n"
         << "#include \"models/xray/AtomicDataTables.h\"\n\n"
         << "// clang-format off\n"
         << "const double " << table.arrayName << "[" << kElements << "][" << columns << "] = {\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        text << "    {";
        for (std::size_t c = 0; c < columns; ++c) text << (c ? ", " : "") << rows[r][c];
        text << "},  // " << r + 1 << "\n";
    }
    text << "};\n// clang-format on\n";

    const std::string outputPath = outputFolder + "/" + table.outputName;
    std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
    output << text.str();
    output.close();
    if (!output) {
        std::cerr << outputPath << ": cannot write\n";
        return false;
    }
    std::cout << "wrote " << outputPath << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: generate_atomic_tables <folder of the CSV files> <output folder>\n";
        return EXIT_FAILURE;
    }
    bool ok = true;
    for (const TableSpec& table : kTables) ok = generate(table, argv[1], argv[2]) && ok;
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
