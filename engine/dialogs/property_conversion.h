#pragma once

#include <string>

#include "dialog_reader.h"

// Conversion of a stored value to the type of the property it is written to. Component,
// Collection and Object properties are the reader's own business and are not converted here.

enum class ConversionOutcome {
    Converted,
    Skipped,  // the value does not fit the property: stepped over without a message
    Failed,   // a value that the control reads itself is broken: the reading fails
};

struct Conversion {
    ConversionOutcome outcome = ConversionOutcome::Converted;
    std::string cause;  // when Failed
};

Conversion ConvertDialogValue(const DialogValue& stored, const PropertyInfo& property,
                              const DialogTextConversion& conversion, PropertyValue& out);

// A stored text value (short, long, wide or UTF-8 text) as 8-bit text; false for other types.
bool StoredText(const DialogValue& stored, const DialogTextConversion& conversion,
                std::string& out);

// Wide text to 8-bit text through the platform's conversion; without one, code units below 256
// are kept as bytes and the others become '?'.
std::string WideToText(std::u16string_view wide, const DialogTextConversion& conversion);
