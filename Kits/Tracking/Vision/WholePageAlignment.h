#pragma once
// Aligns a page by its whole appearance rather than by points, for pages
// whose detail crowds into a small region (a photograph with a shallow depth
// of field, a poster with large smooth areas): points there fix the page
// near them, and the smooth rest fixes the far corners. The page's grey
// image and the frame are brought into line by enhanced-correlation
// alignment (a homography maximising the normalised correlation of the two,
// so gain and offset of the lighting do not matter), first at a pyramid
// level where the page spans about kCoarseSpan pixels, which reaches guesses
// a tenth of the page's width off, then where it spans about kFineSpan.
// The template is the page's level no coarser than the frame's view of it,
// and only the frame around the page is searched, so the cost follows the
// spans, not the frame size.
// Pure function over its arguments; main thread (the frame caches levels).

#include <opencv2/core.hpp>

#include "Kits/Tracking/Vision/FrameContext.h"
#include "Kits/Tracking/Vision/TargetModel.h"

namespace tracking
{
constexpr int kCoarseSpan = 64;  // pixels
constexpr int kFineSpan = 256;   // pixels

// homography: the guess in, the aligned page out (model coordinates -> frame
// pixels); left as it was on failure. False when the alignment does not
// converge or the correlation of the aligned page with the frame stays below
// minCorrelation (0..1). model.grayPyramid must be built.
bool AlignWholePage(const TargetModel& model, FrameContext& frame, double minCorrelation, cv::Matx33d* homography);
}  // namespace tracking
