#pragma once

#include "canvas.h"
#include "shapes.h"

#include <vector>

namespace imagegen {

// One point of a path; a corner is where a smoothed path keeps a sharp bend.
struct PathPoint {
    Point at;
    bool corner = false;
};

// The outline of a closed shape: the band of `border` pixels inside it takes the edge
// colour, the rest the fill colour (as a frame's border does).
struct OutlineStyle {
    Rgba fill;
    float border = 0;
    Rgba edge;
};

// The closed curve through the points (centripetal Catmull-Rom), as a polygon; at a
// corner the curve bends sharply.
std::vector<Point> SmoothClosed(const std::vector<PathPoint>& points);
// The open curve through the points, from the first to the last.
std::vector<Point> SmoothOpen(const std::vector<PathPoint>& points);
// The ellipse of radii rx and ry turned by angle degrees (clockwise on the picture), as
// a polygon close enough to the curve that the difference never shows.
std::vector<Point> EllipseOutline(Point centre, float rx, float ry, float angleDegrees);

// A polygon filled by the even-odd rule, antialiased from the distance to its outline.
void PaintPolygon(Canvas& canvas, const std::vector<Point>& outline, const OutlineStyle& style);
// A stroke along the points with round ends; its width runs from width at the first point
// to width2 at the last, in proportion to the length along the stroke. Where the stroke
// crosses itself it is painted once.
void PaintStroke(
    Canvas& canvas, const std::vector<Point>& points, float width, float width2, const Rgba& colour);

} // namespace imagegen
