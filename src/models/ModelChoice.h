#pragma once
// One selection within a family of physical models: the current model number and the range of
// numbers the family allows. Values offered from parameter files or at run set-up are taken only
// inside the range; anything else is dropped silently so that an old or hand-edited file cannot
// select a model that does not exist.
#include <cstdint>

class ModelChoice {
  public:
    // An unset choice: the owner sets the minimum, the maximum and then its default model.
    ModelChoice() = default;

    // Sets the range, then offers `model` under the rule of range.
    ModelChoice(std::int32_t model, std::int32_t minimum, std::int32_t maximum)
        : minimum_(minimum), maximum_(maximum) {
        setModel(model);
    }

    std::int32_t getModel() const { return model_; }
    std::int32_t getMinimum() const { return minimum_; }
    std::int32_t getMaximum() const { return maximum_; }

    bool isInRange(std::int32_t value) const { return minimum_ <= value && value <= maximum_; }

    // Takes `value` only when it lies in [minimum, maximum]; returns whether it was taken.
    bool setModel(std::int32_t value) {
        if (!isInRange(value)) return false;
        model_ = value;
        return true;
    }

    void setMinimum(std::int32_t minimum) { minimum_ = minimum; }
    void setMaximum(std::int32_t maximum) { maximum_ = maximum; }

    bool operator==(const ModelChoice& other) const {
        return model_ == other.model_ && minimum_ == other.minimum_ && maximum_ == other.maximum_;
    }
    bool operator!=(const ModelChoice& other) const { return !(*this == other); }

  private:
    std::int32_t model_ = -1;
    std::int32_t minimum_ = -2;
    std::int32_t maximum_ = -3;
};
