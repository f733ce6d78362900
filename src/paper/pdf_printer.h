// Printed pages as a PDF file, with the look of a dot-matrix printer's ribbon: each pixel
// of the display font becomes a round dot.
#pragma once

#include <string>

#include "paper/dot_matrix.h"

namespace ondefica {

// A4 paper, in points (1/72 inch).
inline constexpr double paper_width_pt = 595.2756;
inline constexpr double paper_height_pt = 841.8898;
// A character cell: a tenth of an inch wide, a sixth of an inch high.
inline constexpr double cell_width_pt = 72.0 / 10;
inline constexpr double cell_height_pt = 72.0 / 6;
// The 80 columns and 66 lines sit in the middle of the sheet.
inline constexpr double first_column_pt = (paper_width_pt - paper_columns * cell_width_pt) / 2;
inline constexpr double first_line_pt = (paper_height_pt - paper_lines * cell_height_pt) / 2;

// Writes every page the paper has moved through (at least one) to `path`; false and a
// reason in `error` when the file cannot be written.
bool write_printed_pdf(const DotMatrixPrinter& paper, const std::string& path, std::string& error);

// The same into an open file, which is closed in the end; true only when every byte was
// written and the file closed without an error (a full disk shows at either).
bool write_printed_pdf_to(const DotMatrixPrinter& paper, int fd, const std::string& name,
                          std::string& error);

}  // namespace ondefica
