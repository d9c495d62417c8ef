#pragma once
// Shared by the files that make up Worksheet (cells and formats, text fitting, structure, pages); not
// for use outside them.
#include "platform/sheet/Worksheet.h"

namespace worksheetparts {

// The most cells one call works on at once.
constexpr qint64 kMaxCellsPerCall = 4'000'000;

inline bool onSheet(int row, int col)
{
    return row >= 1 && row <= kSheetMaxRow && col >= 1 && col <= kSheetMaxColumn;
}

}  // namespace worksheetparts
