#pragma once
// The results copied into a new spreadsheet workbook, as "Save Results As Excel File" makes it.
#include "platform/spreadsheet.h"

#include <QString>
#include <functional>

namespace tv {

class Guard;
class ResultRows;

// The availability test's own message, and the command's message after it.
QString noSpreadsheetTestMessage();
QString noSpreadsheetMessage();

// Writes the list into a new workbook of `sheet`: row 1 the captions of the columns whose cell
// in the list's first row is not empty; sheet row r + 1 the non-empty cells of ticked list row
// r, side by side from column 1 ("=" removed from the cells after the first while
// `combinedSelected`, asked at every cell, is true); every value as text. Then fits the columns
// and shows the workbook. Its statements are lines 108 to 132 of the command that calls it: a
// failure is reported through `g` and the writing goes on.
void writeResultsWorkbook(const ResultRows& list, Spreadsheet& sheet, Guard& g,
                          const std::function<bool()>& combinedSelected);

} // namespace tv
