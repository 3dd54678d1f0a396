#pragma once
// Text progress bar of a console run: a scale of 0-100 % and a row of 51 marks under it, the last
// one written when the expected count is reached. Kept in the header so the tests, which link only
// the engine, can draw it into a string.
#include <cstdint>
#include <ostream>

class ProgressDisplay {
  public:
    // Writes the scale at once. An expected count of 0 is counted as 1 so the bar still completes.
    ProgressDisplay(std::uint64_t expectedCount, std::ostream& out)
        : out_(out), expectedCount_(expectedCount == 0 ? 1 : expectedCount) {
        out_ << "\n"
             << "0%   10   20   30   40   50   60   70   80   90   100%\n"
             << "|----|----|----|----|----|----|----|----|----|----|" << std::endl;
    }
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // Counts one more unit of work and writes the marks now due.
    void advance() {
        ++count_;
        if (count_ >= nextMarkCount_) writeMarks();
    }

    std::uint64_t count() const { return count_; }
    std::uint64_t expectedCount() const { return expectedCount_; }

  private:
    static constexpr std::uint32_t kMarksOnScale = 50;

    void writeMarks() {
        const auto marksNeeded = static_cast<std::uint32_t>(
            (static_cast<double>(count_) / static_cast<double>(expectedCount_)) * kMarksOnScale);
        // At least one mark per call: the next due count is derived from the marks written, so a
        // call here always means the bar has moved on.
        do {
            out_ << '*' << std::flush;
        } while (++marks_ < marksNeeded);
        nextMarkCount_ = static_cast<std::uint64_t>((static_cast<double>(marks_) / kMarksOnScale) *
                                                    static_cast<double>(expectedCount_));
        if (count_ == expectedCount_) {
            if (marks_ < kMarksOnScale + 1) out_ << '*';
            out_ << std::endl;
        }
    }

    std::ostream& out_;
    std::uint64_t expectedCount_;
    std::uint64_t count_ = 0;
    std::uint64_t nextMarkCount_ = 0;
    std::uint32_t marks_ = 0;
};
