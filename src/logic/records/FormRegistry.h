#pragma once
#include "dialogs/FieldDescriptor.h"

// The record dialog's forms by window code.

// Registers the form of `code`; a later registration of the same code replaces the earlier one.
void RegisterFieldDescriptors(int code, DescriptorBuilder builder);
// Registers the forms built into the program (once; later calls do nothing).
void RegisterBuiltInFieldDescriptors();
// True when a form is registered for `code`.
bool HasFieldDescriptors(int code);

// The fields of window code `code` in `situation`; no fields for a code without a form. A builder that
// fails (a lookup that throws) leaves what it assigned before the failure.
DescriptorResult BuildFieldDescriptors(int code, const DescriptorSituation& situation);
// The same with the situation taken from the program-wide opening values.
DescriptorResult BuildFieldDescriptors(int code);
