#pragma once
// Base of every model object that the user selects from a family: the object begins with its
// choice, and readers, dialogs and copies reach the choice the same way for every family.
#include "models/ModelChoice.h"

class SelectableModel {
  public:
    const ModelChoice& getModelChoice() const { return choice_; }
    ModelChoice& getModelChoice() { return choice_; }
    int getModel() const { return choice_.getModel(); }

  protected:
    SelectableModel(int model, int minimum, int maximum) : choice_(model, minimum, maximum) {}

  private:
    ModelChoice choice_;
};
