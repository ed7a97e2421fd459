// The variable format report: for every variable format of the document,
// system and user alike, in name order, its name as a heading, its type and
// its definition.
#pragma once

#include <cstdint>

// The Type and Definition lines of one format.
void WriteFormatReportEntry(uint32_t document, uint32_t format, uint32_t output);

// CommandReport; answers 1 when it ran to its end.
int GenerateVariableFormatReport(uint32_t document);
