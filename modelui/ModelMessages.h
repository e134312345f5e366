// Texts the model commands show in their "Error" boxes.
#pragma once

// "Convert 3DMF to LWO": the file did not load (filled with the reader's error).
constexpr const char* kLoad3DMFFailedFormat =
    "The selected model file could not be loaded as 3DMF. The error returned was:\n%s";
// "Convert 3DMF to LWO" and "Export LWO...": the object could not be written
// (the file and the reason follow on the next line).
constexpr const char* kLwoCreationFailed = "LWO creation failed.";
