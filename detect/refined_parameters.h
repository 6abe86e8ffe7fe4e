// The measured parameters of the refined detection (line support, clustering by direction,
// selection of an orthogonal frame, calibration by line residuals), kept together in one place.
#pragma once

#include <cstdint>

namespace vorn::refined {

// Line support: a sample of a line's chord looks at the pixels at these offsets along the
// normal; a pixel supports the line when it is an edge pixel whose Frei-Chen gradient lies
// within GRADIENT_ANGLE of the line's normal.
constexpr int NORMAL_REACH = 1;                 // offsets -1, 0, +1
constexpr double GRADIENT_ANGLE_DEGREES = 15.0;
// Runs of supported samples: at most MAX_GAP unsupported samples inside a run, at least
// MIN_RUN samples long, at least MIN_DENSITY of them supported.
constexpr int MAX_GAP = 3;
constexpr int MIN_RUN = 24;
constexpr double MIN_DENSITY = 0.7;
// A line with fewer supported samples (in its runs) is dropped.
constexpr std::uint32_t MIN_SUPPORT = 24;
// Total least squares refits before the final measuring pass.
constexpr int REFITS = 2;
// Two lines are the same line when their directions are within MERGE_ANGLE, the weaker one's
// midpoint lies less than MERGE_DISTANCE pixels from the stronger one and their segments
// overlap by more than MERGE_OVERLAP of the shorter one.
constexpr double MERGE_ANGLE_DEGREES = 1.0;
constexpr double MERGE_DISTANCE = 1.5;
constexpr double MERGE_OVERLAP = 0.5;

// Clustering by direction: a line belongs to a direction when the angle between the line and
// the way from its midpoint to the direction's image is at most CLUSTER_ANGLE (the first round
// FIRST_CLUSTER_ANGLE). A finite point inside a segment, farther than INSIDE_MARGIN pixels from
// both ends, never takes that line. At most CLUSTER_ROUNDS refinements of the direction.
constexpr double CLUSTER_ANGLE_DEGREES = 2.0;
constexpr double FIRST_CLUSTER_ANGLE_DEGREES = 4.0;
constexpr double INSIDE_MARGIN = 2.0;
constexpr int CLUSTER_ROUNDS = 3;
// A point within DUPLICATE_ANGLE of an earlier one (whatever their types) is a duplicate.
constexpr double DUPLICATE_ANGLE_DEGREES = 6.0;

// Selection: at most MAX_POINTS points are searched; at the STOP_RETRIES-th duplicate the
// search stops when at least MIN_POINTS were found.
constexpr int MAX_POINTS = 8;
constexpr int STOP_RETRIES = 10;
constexpr int MIN_POINTS = 2;
// Focal grid F0 e^s, s in [-FOCAL_SPAN, FOCAL_SPAN] in FOCAL_STEPS steps, with
// F0 = (h / 2) / tan(NOMINAL_HALF_FOV).
constexpr double NOMINAL_HALF_FOV_DEGREES = 24.0;
constexpr double FOCAL_SPAN = 1.6;
constexpr int FOCAL_STEPS = 81;
// Focal prior of the selection: (sin 1 degree x ln(F / F0) / SELECTION_PRIOR_SCALE)^2.
constexpr double SELECTION_PRIOR_SCALE = 0.5;
// A frame is valid when every pair of its directions is within ORTHOGONALITY_TOLERANCE of a
// right angle.
constexpr double ORTHOGONALITY_TOLERANCE_DEGREES = 5.0;

// Calibration: residuals in units of sin 1 degree, Huber loss beyond HUBER_THRESHOLD; prior on
// ln F with sigma PRIOR_SIGMA_TRIPLE around the triple's F, or PRIOR_SIGMA_PAIR around F0.
constexpr double RESIDUAL_UNIT_DEGREES = 1.0;
// Each line's residual weighs (support / mean support)^SUPPORT_WEIGHT_POWER.
constexpr double SUPPORT_WEIGHT_POWER = 1.0;
constexpr double HUBER_THRESHOLD = 1.5;
constexpr double PRIOR_SIGMA_TRIPLE = 0.1;
constexpr double PRIOR_SIGMA_PAIR = 0.3;
// Around the photograph's EXIF focal length: tighter than the selection's, since the metadata
// measures the lens (its 35 mm equivalent is rounded to the millimetre, some 3 % at 28 mm),
// but not fixed, since a crop or a digital zoom keeps the metadata and changes the focal length
// in pixels.
constexpr double PRIOR_SIGMA_EXIF = 0.05;
// Gauss-Newton: damping added to the normal equations, iterations per fit.
constexpr double DAMPING = 1e-3;
constexpr int MAX_ITERATIONS = 15;
// After the first fit, REASSIGNMENTS times: every line goes to its nearest axis when it lies
// within REASSIGN_ANGLE of it, then the fit is repeated.
constexpr int REASSIGNMENTS = 2;
constexpr double REASSIGN_ANGLE_DEGREES = 2.0;
// A second start from the fit's own result, tilted by NUDGE_DEGREES either way about the
// horizon (as if the principal point sat a little above or below): a fit that settled in a
// wrong optimum can leave it there. The lower cost wins.
constexpr double NUDGE_DEGREES = 2.0;
// One finite axis, with the other two at least ONE_POINT_ANGLE from the optical axis on the
// hemisphere (beyond some 57 image heights from the centre), cannot tell the focal length: it is
// held at the prior's (ln F with PRIOR_SIGMA_FIXED, in effect fixed).
constexpr double ONE_POINT_ANGLE_DEGREES = 89.0;
constexpr double PRIOR_SIGMA_FIXED = 1e-6;

}  // namespace vorn::refined
