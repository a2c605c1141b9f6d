// A synthetic CT-like slice for running without any input file: 512 x 512
// unsigned 12-bit samples, rescale intercept -1024, with a soft-tissue and a
// bone window and an "R" marker in the top-left corner that shows orientation.
#pragma once

#include "reading/source_image.h"

namespace zyp_display {

SourceImage MakePhantom();

}  // namespace zyp_display
