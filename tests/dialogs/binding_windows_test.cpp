/*
 * Instantiates the DialogBindingTest cases with WindowControls() as the setup, declared in
 * window_controls.h.
 */
#include "binding_cases.h"
#include "window_controls.h"

namespace dialogtest {

INSTANTIATE_TEST_SUITE_P(Windows, DialogBindingTest, testing::Values(WindowControls()),
                         ControlSetupName);

}  // namespace dialogtest
