// The rows that the copy tools hand the view's command table: Copy > Cut&Paste, the symmetric copies,
// Extend and Revolve Copy, Copy to Hide; Misc > Jewel and the facet shading.
#pragma once

#include <span>

#include "tools/kit/command_rows.h"

std::span<const ViewCommandRow> CopyRows();
