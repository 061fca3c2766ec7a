// The rows that the deformations hand the view's command table: Deform > Bend to Whirl.
#pragma once

#include <span>

#include "tools/kit/command_rows.h"

std::span<const ViewCommandRow> DeformRows();
