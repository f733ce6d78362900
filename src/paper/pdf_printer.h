// Printed pages as a PDF file, with the look of a dot-matrix printer's ribbon: each pixel
// of the display font becomes a round dot.
#pragma once

#include <string>

#include "paper/dot_matrix.h"
#include "paper/ink.h"

namespace ondefica {

// Writes every page the paper has moved through (at least one) into an open file, which
// is closed in the end; true only when every byte was written and the file closed without
// an error (a full disk shows at either), else false and a reason in `error`.
bool write_printed_pdf_to(const DotMatrixPrinter& paper, int fd, const std::string& name,
                          std::string& error);

}  // namespace ondefica
