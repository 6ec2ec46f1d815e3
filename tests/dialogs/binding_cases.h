#pragma once

#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace dialogtest {

// The binding cases (binding_cases.cpp), run over the controls and user of the parameter.
// A test program compiles binding_cases.cpp and instantiates the suite with its setups:
//   INSTANTIATE_TEST_SUITE_P(Windows, DialogBindingTest, testing::Values(WindowControls()),
//                            ControlSetupName);
class DialogBindingTest : public testing::TestWithParam<ControlSetup> {
  protected:
    DialogBindingTest();
    DialogBench bench;
};

inline std::string ControlSetupName(const testing::TestParamInfo<ControlSetup>& info) {
    return info.param.name;
}

}  // namespace dialogtest
