/*
 * Instantiates the DialogBindingTest cases once, with ModelControls() as the setup.
 */
#include "binding_cases.h"

namespace dialogtest {

INSTANTIATE_TEST_SUITE_P(Model, DialogBindingTest, testing::Values(ModelControls()),
                         ControlSetupName);

}  // namespace dialogtest
