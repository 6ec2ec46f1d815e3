#pragma once

#include <cstdint>
#include <string>

#include "component_model.h"
#include "dialog_control.h"
#include "dialog_files.h"
#include "runner_platform.h"
#include "translations.h"
#include "variable_store.h"

// The roles that a control's kind and Tag give it, as pure operations on the control's model.

// The wizard suffix of a dialog caption: removed once while the caption-branding flag is set,
// otherwise appended unless the caption holds it.
void ApplyWizardSuffix(DialogControl& form, bool branding);

// Support files (Tag 1 or 2 of memos and rich edits, Tag 1 of the HTML viewer and the Flash
// frame): the first candidate that exists in the dialogs folder (`folder` ends with a
// backslash), with the selected language name (empty: none) in the candidates' names; when none
// exists, the control shows the text that asks for the file. A memo or rich edit takes the
// file's lines, the HTML viewer the file, the Flash frame plays it. Raises a ScriptError when a
// candidate exists but cannot be read. Controls of other kinds and tags are left alone.
void ShowSupportFile(DialogControl& control, const std::string& folder, const std::string& language,
                     DialogFileSystem& files);

// A component tree (Tag 1 of a tree view): the nodes rebuilt from the model's tree content, a
// component's node with images 1 (selected) or 0 and its position + 1 as data, all expanded,
// the first node selected.
void FillComponentTree(DialogControl& tree, const ComponentModel& model);
// A component list (Tag 1 of a check list box): the model's check-list content, checked as the
// components are.
void FillComponentList(DialogControl& list, const ComponentModel& model);

// The text of a component information (Tag 2 to 6 of a static text) for the selected component:
// 2 description, 3 size, 4 space required, 5 space available, 6 space remaining (the sizes
// formatted). Empty for another tag or when the figure cannot be computed.
std::string ComponentInformation(std::int32_t tag, const std::string& selected,
                                 const ComponentModel& model, const VariableStore& store,
                                 RunnerPlatform& platform, const Translations& translations);
