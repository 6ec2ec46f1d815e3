#pragma once

#include <string>

#include "setup_fixture.h"

// The listing of the wizard setups: three pages in a Wizard Loop, each writing its result into
// WIZARD (the folder page into FOLDER_RESULT), then the last page shown non-modal and hidden
// again, and the variables recorded into `record`.
inline std::string WizardListing(const std::string& record) {
    return "@title Wizard Test\n"
           "Set Variable | TARGETDIR | C:\\Program Files\\Maker\\App\n"
           "Wizard Loop\n"
           "  Display Dialog | Welcome | WIZARD |  |  |  | \n"
           "  Display Dialog | Folder | FOLDER_RESULT |  |  |  | \n"
           "  Display Dialog | Ready | WIZARD |  |  |  | \n"
           "End\n"
           "Display Dialog | Ready | SHOWN | FALSE |  |  | \n"
           "Set Variable | SHOWN_WINDOW | $WINDOWHANDLE$\n"
           "Hide Dialog\n" +
           setuptest::RecordStatement(record);
}

// A fixture file of the wizard setups (make-wizard-resources.sh).
inline std::string WizardFixture(const std::string& name) {
    return std::string(QOR_WIZARD_FIXTURES) + name;
}
