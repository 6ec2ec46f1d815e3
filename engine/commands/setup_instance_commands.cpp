/*
 * Sets the platform setting from the three flags of Set 64 Bit Mode, taken in kPlatformSettings
 * order so that the last flag equal to "TRUE" wins.
 */
#include "setup_instance_commands.h"

#include <array>
#include <string_view>

#include "command_parameters.h"

namespace {

constexpr std::array<std::string_view, 3> kPlatformSettings = {"Win32", "ia64", "x64"};

BranchOutcome SetSixtyFourBitMode(RunContext& run, const Statement& statement) {
    for (std::size_t i = 0; i < kPlatformSettings.size(); ++i) {
        // Parameter i + 1 selects kPlatformSettings[i]; the match is exact and case-sensitive, so
        // "true" or "1" change nothing.
        if (Parameter(run, statement, static_cast<int>(i) + 1) == "TRUE") {
            run.session.platform_mode = std::string(kPlatformSettings[i]);
        }
    }
    return BranchOutcome::kContinue;
}

}  // namespace

std::vector<NamedBranch> SetupInstanceCommandBranches() {
    return {{"Set 64 Bit Mode", SetSixtyFourBitMode}};
}
