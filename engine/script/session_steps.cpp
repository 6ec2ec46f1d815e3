/*
 * Resets the component model from the script's component sizes and defines the predefined
 * component.
 */
#include "session_steps.h"

void SessionSteps::ClearComponents(RunContext& run) {
    run.components.Reset(run.script.ComponentSizes);
}

void SessionSteps::DefinePredefinedComponent(RunContext& run) {
    run.components.Define(kPredefinedComponent, "", true);
}
