// The five board images, 500 x 600, in board-view pixels: the picture's
// top-left corner is the board view's origin, the hub at (250, 300), so the
// board's anchor constants are (250, 300). Every shape comes from
// BoardLayout, the same geometry as board.xml.

#include "Art.h"
#include "BoardLayout.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace korvane::art {

namespace {

using tools::BoardLayout;
using tools::Point;
using tools::ShapeKind;
using tools::Square;
using tools::SquareKind;
using tools::View;

constexpr int kWidth = 500;
constexpr int kHeight = 600;
// The radii are in flat-board units and pass through View::project, while the thickness is in
// picture pixels and is added to y after projection. Between kRimInner and kPlateRadius a band
// 0.025 wide stays gold.
constexpr double kPlateRadius = 1.11;
constexpr double kRimInner = 1.085;
constexpr double kFeltRadius = 0.935;
constexpr double kPlateThickness = 14.0;

Point onBoard(double radius, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return {radius * std::cos(radians), radius * std::sin(radians)};
}

// Adds a closed shape to the current path without clearing it. Callers end each shape with a fill,
// stroke or clip, which empties the path for the next one. `dy` moves the shape down in picture
// pixels, after projection.
void polygon(cairo_t* cr, const std::vector<Point>& corners, double dy = 0.0)
{
    cairo_new_sub_path(cr);
    for (const Point& p : corners)
        cairo_line_to(cr, p.x, p.y + dy);
    cairo_close_path(cr);
}

// A circle on the flat board around `centre`, as `project` shows it.
std::vector<Point> flatCircle(const FlatToPicture& project, Point centre, double radius, int segments = 96)
{
    // Each point is projected by itself, so the circle takes the shape the view gives it rather
    // than staying round. 96 segments mean a corner every 3.75 degrees.
    std::vector<Point> corners;
    for (int i = 0; i < segments; ++i) {
        const Point p = onBoard(radius, 360.0 * i / segments);
        corners.push_back(project({centre.x + p.x, centre.y + p.y}));
    }
    return corners;
}

std::vector<Point> flatCircle(const View& view, Point centre, double radius, int segments = 96)
{
    return flatCircle([&view](Point p) { return view.project(p); }, centre, radius, segments);
}

// The middle of a square on the flat board.
Point flatMiddle(const Square& square)
{
    const auto& shape = square.shape;
    if (shape.kind == ShapeKind::Disc)
        return {0.0, 0.0};
    return onBoard((shape.innerRadius + shape.outerRadius) / 2.0, shape.angle);
}

} // namespace

// A small die face on the flat board.
void paintRollSign(cairo_t* cr, const Palette& palette, const FlatToPicture& project, Point middle, double degrees)
{
    const double half = 0.045;
    const double angle = (degrees + 45.0) * std::numbers::pi / 180.0;
    // Turns (u, v), measured along the sides of the die, onto the flat board around `middle` and
    // projects the result, so the die lies in the plane of the board.
    auto at = [&](double u, double v) {
        return project({middle.x + u * std::cos(angle) - v * std::sin(angle),
                        middle.y + u * std::sin(angle) + v * std::cos(angle)});
    };
    std::vector<Point> face{at(-half, -half), at(half, -half), at(half, half), at(-half, half)};
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    polygon(cr, face, 1.2);
    setSource(cr, Rgb{}, 0.3);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    polygon(cr, face);
    setSource(cr, palette["ink"]);
    cairo_set_line_width(cr, 2.5);
    // The stroke in the fill's colour widens the face by 1.25 pixels all round and gives it
    // rounded corners.
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // Pip places are fractions of `half`: 0.6 * 0.045 = 0.027 from the middle along each side, and
    // with a radius of 0.011 a pip ends at 0.038, inside the edge at 0.045.
    const double pips[5][2] = {{-0.6, -0.6}, {0.6, 0.6}, {0.0, 0.0}, {-0.6, 0.6}, {0.6, -0.6}};
    for (const auto& pip : pips) {
        // The same turn as in `at`, but left unprojected, because flatCircle projects the points
        // around it.
        const Point centre{middle.x + half * (pip[0] * std::cos(angle) - pip[1] * std::sin(angle)),
                           middle.y + half * (pip[0] * std::sin(angle) + pip[1] * std::cos(angle))};
        polygon(cr, flatCircle(project, centre, 0.011, 16));
        setSource(cr, palette["roll"]);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

namespace {

// Paints the layers of the board pictures onto the canvases that drawBoard passes in and keeps no
// state between calls. The members are references, so what they refer to must outlive the painter,
// and const methods can still set out.failed.
struct BoardPainter {
    ArtOutput& out;
    const BoardLayout& layout;
    const View& view;

    Rgb colorOf(const Square& square) const
    {
        switch (square.kind) {
        case SquareKind::Category:
        case SquareKind::Wedge:
            return out.palette["category" + std::to_string(square.category)];
        case SquareKind::Roll:
            return out.palette["roll"];
        default:
            return out.palette["hub"];
        }
    }

    void bounds(const std::vector<Point>& corners, double& top, double& bottom) const
    {
        // Starts with the extremes swapped so that the first corner inside the picture sets both;
        // without corners top stays 600 and bottom 0.
        top = kHeight;
        bottom = 0.0;
        for (const Point& p : corners) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }

    // The plate under everything: a thick disc with a soft shadow, a gold
    // rim and the felt of the middle.
    void plate(ArtCanvas& canvas) const
    {
        cairo_t* cr = canvas.cr();
        const std::vector<Point> outline = flatCircle(view, {0.0, 0.0}, kPlateRadius);
        const Rgb plateColor = out.palette["plate"];
        const Rgb plateDark = out.palette["platedark"];

        // The side: the outline lowered by the plate's thickness, joined to it.
        for (double dy = kPlateThickness; dy >= 0.0; dy -= 1.0) {
            // Copies are laid from 14 pixels down up to 0, each covering most of the one before,
            // so only a thin strip of each shows at the front. The shade runs from -0.2 at the
            // bottom through -0.125 at dy = 7 to -0.05 at the top.
            polygon(cr, outline, dy);
            setSource(cr, out.palette["rimdark"].mix(plateDark, 0.5).shade(-0.2 + 0.15 * (1.0 - dy / kPlateThickness)));
            cairo_fill(cr);
        }
        cairo_pattern_t* side = cairo_pattern_create_linear(0.0, 300.0, 0.0, 300.0 + 260.0);
        addStop(side, 0.0, Rgb{1, 1, 1}, 0.0);
        addStop(side, 1.0, Rgb{1, 1, 1}, 0.12);
        polygon(cr, outline, kPlateThickness);
        cairo_set_source(cr, side);
        cairo_fill(cr);
        cairo_pattern_destroy(side);

        // The top: the gold rim, then the plate.
        polygon(cr, outline);
        cairo_pattern_t* rim = cairo_pattern_create_linear(0.0, 40.0, 0.0, 560.0);
        addStop(rim, 0.0, out.palette["rim"].shade(0.35));
        addStop(rim, 0.5, out.palette["rim"]);
        addStop(rim, 1.0, out.palette["rimdark"]);
        cairo_set_source(cr, rim);
        cairo_fill(cr);
        cairo_pattern_destroy(rim);

        const std::vector<Point> inner = flatCircle(view, {0.0, 0.0}, kRimInner);
        polygon(cr, inner);
        // The gradient's inner circle sits at y = 240, above the outer one's centre at 300, which
        // moves the bright spot up as if lit from above.
        cairo_pattern_t* top = cairo_pattern_create_radial(250.0, 240.0, 20.0, 250.0, 300.0, 300.0);
        addStop(top, 0.0, plateColor.shade(0.2));
        addStop(top, 1.0, plateDark);
        cairo_set_source(cr, top);
        cairo_fill(cr);
        cairo_pattern_destroy(top);

        // The felt inside the ring, with a fine gold circle and rays.
        const std::vector<Point> felt = flatCircle(view, {0.0, 0.0}, kFeltRadius);
        polygon(cr, felt);
        cairo_pattern_t* feltPattern = cairo_pattern_create_radial(250.0, 290.0, 10.0, 250.0, 300.0, 230.0);
        addStop(feltPattern, 0.0, out.palette["felt"].shade(0.25));
        addStop(feltPattern, 0.7, out.palette["felt"]);
        addStop(feltPattern, 1.0, out.palette["feltdark"]);
        cairo_set_source(cr, feltPattern);
        cairo_fill(cr);
        cairo_pattern_destroy(feltPattern);

        cairo_save(cr);
        polygon(cr, felt);
        cairo_clip(cr);
        for (int i = 0; i < 6; ++i) {
            // Faint rays between the spokes.
            const double a = 60.0 * i;
            // Four corners make a ray that opens from 4 degrees wide at radius 0.25 to 18 degrees
            // at 0.92, just inside the felt's 0.935.
            std::vector<Point> ray{view.project(onBoard(0.25, a - 2.0)), view.project(onBoard(0.92, a - 9.0)),
                                   view.project(onBoard(0.92, a + 9.0)), view.project(onBoard(0.25, a + 2.0))};
            polygon(cr, ray);
            setSource(cr, Rgb{1, 1, 1}, 0.05);
            cairo_fill(cr);
        }
        for (const double radius : {0.55, 0.6}) {
            polygon(cr, flatCircle(view, {0.0, 0.0}, radius));
            setSource(cr, out.palette["rim"], 0.28);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
        cairo_restore(cr);

        // A thin dark line where the rim meets the plate, and the rim's gloss.
        polygon(cr, inner);
        setSource(cr, out.palette["rimdark"], 0.9);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        polygon(cr, outline);
        setSource(cr, Rgb{1, 1, 1}, 0.35);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);

        // softShadow paints beneath what is there, so it can come last. The outline is already 14
        // pixels down and the offset adds 8, so the shadow lies 22 pixels below the top face
        // before the blur spreads it.
        canvas.softShadow([&](cairo_t* s) { polygon(s, outline, kPlateThickness); }, 0.0, 8.0, 12.0, Rgb{}, 0.6);
    }

    // The empty places of the squares, sunk into the plate.
    void slots(ArtCanvas& canvas) const
    {
        cairo_t* cr = canvas.cr();
        for (int id = 1; id <= tools::kSquareCount; ++id) {
            const std::vector<Point> corners = layout.outline(id);
            polygon(cr, corners);
            setSource(cr, out.palette["platedark"].shade(-0.3), 0.75);
            cairo_fill(cr);
            cairo_save(cr);
            polygon(cr, corners);
            cairo_clip(cr);
            polygon(cr, corners, 2.5);
            setSource(cr, Rgb{}, 0.55);
            cairo_set_line_width(cr, 4.0);
            cairo_stroke(cr);
            cairo_restore(cr);
            polygon(cr, corners);
            setSource(cr, Rgb{1, 1, 1}, 0.12);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        }
    }

    // A white medallion with a wedge of the square's colour: the sign of a
    // wedge square.
    void wedgeSign(cairo_t* cr, const Square& square, const Rgb& color) const
    {
        const Point middle = flatMiddle(square);
        polygon(cr, flatCircle(view, middle, 0.055, 48), 1.5);
        setSource(cr, Rgb{}, 0.3);
        cairo_fill(cr);
        polygon(cr, flatCircle(view, middle, 0.055, 48));
        setSource(cr, Rgb{1, 1, 1}, 0.95);
        cairo_fill(cr);
        std::vector<Point> wedge{view.project(middle)};
        // The wedge's point is the middle of the medallion, and it opens towards the hub: 13
        // points span 64 degrees, from 32 on one side of `facing` to 32 on the other.
        const double facing = square.shape.angle + 180.0;
        for (int i = 0; i <= 12; ++i) {
            const Point p = onBoard(0.042, facing - 32.0 + 64.0 * i / 12.0);
            wedge.push_back(view.project({middle.x + p.x, middle.y + p.y}));
        }
        polygon(cr, wedge);
        setSource(cr, color.shade(-0.1));
        cairo_fill(cr);
    }

    // The hub: six slices in the colours of the spokes that meet it and a
    // gold star in the middle.
    void hubSign(cairo_t* cr) const
    {
        for (int id = 37; id <= 72; ++id) {
            // Keeps only the spoke blocks that begin no farther out than 0.3 and takes angle and
            // colour from them. Each slice reaches 30 degrees to either side of its spoke, so six
            // spokes 60 degrees apart close the circle.
            const Square& square = layout.square(id);
            if (square.shape.kind != ShapeKind::SpokeBlock || square.shape.innerRadius > 0.3)
                continue;
            std::vector<Point> slice{view.project({0.0, 0.0})};
            for (int i = 0; i <= 16; ++i)
                slice.push_back(view.project(onBoard(0.2, square.shape.angle - 30.0 + 60.0 * i / 16.0)));
            polygon(cr, slice);
            const Rgb color = out.palette["category" + std::to_string(square.category)];
            cairo_pattern_t* pattern = cairo_pattern_create_radial(250.0, 300.0, 2.0, 250.0, 300.0, 48.0);
            addStop(pattern, 0.0, color.shade(0.45));
            addStop(pattern, 1.0, color.shade(-0.05));
            cairo_set_source(cr, pattern);
            cairo_fill(cr);
            cairo_pattern_destroy(pattern);
            polygon(cr, slice);
            setSource(cr, Rgb{1, 1, 1}, 0.7);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
        // Even steps are tips at radius 0.095 and odd ones notches at 0.04; twelve points 30
        // degrees apart give six tips, the first at 90 degrees.
        std::vector<Point> star;
        for (int i = 0; i < 12; ++i)
            star.push_back(view.project(onBoard(i % 2 ? 0.04 : 0.095, 90.0 + 30.0 * i)));
        polygon(cr, star, 1.5);
        setSource(cr, Rgb{}, 0.35);
        cairo_fill(cr);
        polygon(cr, star);
        cairo_pattern_t* gold = cairo_pattern_create_linear(0.0, 285.0, 0.0, 315.0);
        addStop(gold, 0.0, out.palette["gold"].shade(0.5));
        addStop(gold, 1.0, out.palette["golddark"]);
        fillAndStroke(cr, gold, 0.8, out.palette["golddark"].shade(-0.3));
    }

    // One square in its colour, lit from above, with its sign.
    void square(ArtCanvas& canvas, int id, bool highlighted) const
    {
        cairo_t* cr = canvas.cr();
        const Square& sq = layout.square(id);
        const std::vector<Point> corners = layout.outline(id);
        double top = 0.0;
        double bottom = 0.0;
        bounds(corners, top, bottom);
        Rgb color = colorOf(sq);
        // Highlighting mixes a tile halfway to white. Roll-again squares and the hub keep their
        // colour, as shade(0.0) changes nothing, and differ only by the stronger gloss below.
        if (highlighted)
            color = color.shade(sq.kind == SquareKind::Roll || sq.kind == SquareKind::Hub ? 0.0 : 0.5);

        polygon(cr, corners);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, top, 0.0, bottom);
        addStop(fill, 0.0, color.shade(0.22));
        addStop(fill, 1.0, color.shade(sq.kind == SquareKind::Roll ? -0.12 : -0.18));
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);

        // cairo_paint below covers the whole canvas, so this clip is what confines the gloss to
        // the tile.
        cairo_save(cr);
        polygon(cr, corners);
        cairo_clip(cr);
        const Point c = layout.centre(id);
        // The floor of 12 keeps the gloss from shrinking away on flat tiles. A tile 40 pixels high
        // is lit from 14 above its centre, and the light fades out at a radius of 44.
        const double reach = std::max(12.0, bottom - top);
        cairo_pattern_t* gloss = cairo_pattern_create_radial(c.x, c.y - reach * 0.35, 1.0, c.x, c.y, reach * 1.1);
        addStop(gloss, 0.0, Rgb{1, 1, 1}, highlighted ? 0.75 : 0.28);
        addStop(gloss, 1.0, Rgb{1, 1, 1}, 0.0);
        cairo_set_source(cr, gloss);
        cairo_paint(cr);
        cairo_pattern_destroy(gloss);
        // A lit upper rim and a shaded lower one give the tile some body.
        polygon(cr, corners, -1.6);
        // This stroke and the next rely on the clip to lose their outer halves. Lifted by 1.6 with
        // width 3, the dark one lies 0.1 to 3.1 pixels above a lower edge; lowered by 1.2 with
        // width 2, the light one lies 0.2 to 2.2 below an upper edge.
        setSource(cr, Rgb{}, 0.28);
        cairo_set_line_width(cr, 3.0);
        cairo_stroke(cr);
        polygon(cr, corners, 1.2);
        setSource(cr, color.shade(0.6), 0.8);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
        cairo_restore(cr);

        // Drawn once the clip is gone, so a sign is not cut at the tile's edge. The wedge sign
        // takes the plain colour even on a highlighted tile.
        if (sq.kind == SquareKind::Roll)
            paintRollSign(cr, out.palette, [this](Point p) { return view.project(p); }, flatMiddle(sq), sq.shape.angle);
        else if (sq.kind == SquareKind::Wedge)
            wedgeSign(cr, sq, colorOf(sq));
        else if (sq.kind == SquareKind::Hub)
            hubSign(cr);
    }

    void squares(ArtCanvas& canvas, bool highlighted) const
    {
        for (int id = 1; id <= tools::kSquareCount; ++id)
            square(canvas, id, highlighted);
    }

    // The rims: a dark seam between the squares with a fine light line.
    void edges(ArtCanvas& canvas) const
    {
        cairo_t* cr = canvas.cr();
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (int id = 1; id <= tools::kSquareCount; ++id) {
            const std::vector<Point> corners = layout.outline(id);
            polygon(cr, corners);
            setSource(cr, out.palette["platedark"].shade(-0.4), 0.85);
            cairo_set_line_width(cr, 1.8);
            cairo_stroke(cr);
        }
        // The whole ring is drawn from the outer radius of square 1, so that square must lie on
        // it. 144 corners put one every 2.5 degrees.
        const std::vector<Point> ring = flatCircle(view, {0.0, 0.0}, layout.square(1).shape.outerRadius, 144);
        polygon(cr, ring);
        setSource(cr, out.palette["rim"].shade(0.3), 0.9);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        polygon(cr, flatCircle(view, {0.0, 0.0}, layout.square(kHub).shape.outerRadius, 96));
        setSource(cr, out.palette["rim"].shade(0.3), 0.9);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }

    static constexpr int kHub = tools::kHubId;

    // The index image: red = square id, no anti-aliasing, blue 255 on the
    // marker points.
    void map(ArtCanvas& canvas) const
    {
        cairo_t* cr = canvas.cr();
        // A blended edge pixel would hold a partial alpha or a red value between two ids, and so
        // name the wrong square or none.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        for (int id = 1; id <= tools::kSquareCount; ++id) {
            polygon(cr, layout.outline(id));
            // Red comes out as the id itself, which needs ids of at most 255; pixels outside the
            // squares stay 0.
            cairo_set_source_rgba(cr, id / 255.0, 0.0, 0.0, 1.0);
            cairo_fill(cr);
        }
        // Runs once all squares are filled: placeMarker looks for pixels of the finished colour,
        // and a later fill could wipe out a marker.
        for (int id = 1; id <= tools::kSquareCount; ++id) {
            for (const Point& marker : markers(id))
                placeMarker(canvas, id, view.project(marker));
        }
    }

    // Where the tokens of a square step aside for a passing one: across the
    // walking line, towards the ring's outside or the spoke's side; four
    // places around the middle of the hub.
    std::vector<Point> markers(int id) const
    {
        const Square& sq = layout.square(id);
        const auto& shape = sq.shape;
        // The points are on the flat board, still to be projected. A ring square's marker sits
        // 0.04 outside its middle radius, a spoke block's 0.032 to the side at a right angle to
        // the spoke, and the disc's four at 55% of its radius. An unset shape has none.
        switch (shape.kind) {
        case ShapeKind::RingSector:
            return {onBoard((shape.innerRadius + shape.outerRadius) / 2.0 + 0.04, shape.angle)};
        case ShapeKind::SpokeBlock: {
            const Point middle = flatMiddle(sq);
            const Point side = onBoard(0.032, shape.angle + 90.0);
            return {{middle.x + side.x, middle.y + side.y}};
        }
        case ShapeKind::Disc: {
            std::vector<Point> points;
            for (const double angle : {135.0, 45.0, 225.0, 315.0})
                points.push_back(onBoard(shape.outerRadius * 0.55, angle));
            return points;
        }
        case ShapeKind::Unset:
            break;
        }
        return {};
    }

    // The nearest pixel of the square's own shape to the point.
    void placeMarker(ArtCanvas& canvas, int id, Point point) const
    {
        const int px = static_cast<int>(std::lround(point.x));
        const int py = static_cast<int>(std::lround(point.y));
        // Tries growing squares around the rounded point, up to 5 pixels away and so 11 x 11 at
        // the last. Nearer pixels were tried in earlier rounds, so the first match has the
        // smallest reach; within one round the upper row wins.
        for (int reach = 0; reach < 6; ++reach) {
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int x = px + dx;
                    const int y = py + dy;
                    // pixel() does no bounds check of its own, so this has to come first.
                    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                        continue;
                    // A pixel that already carries a marker has blue 255 and does not match, so
                    // the hub's four markers cannot share one. For square 37 the test is against
                    // 0xFF250000 and the pixel becomes 0xFF2500FF.
                    if (canvas.pixel(x, y) == (0xFF000000u | static_cast<uint32_t>(id) << 16)) {
                        canvas.setPixel(x, y, 0xFF0000FFu | static_cast<uint32_t>(id) << 16);
                        return;
                    }
                }
            }
        }
        std::fprintf(stderr, "artgen: no room for a marker of square %d\n", id);
        out.failed = true;
    }
};

} // namespace

// The full board starts from a copy of the empty one, so `empty` must be complete before `full` is
// begun. The other three pictures start transparent; the map depends on that, as its pixels are
// read as exact colours.
void drawBoard(ArtOutput& out, const BoardLayout& layout)
{
    const BoardPainter painter{out, layout, layout.view()};

    ArtCanvas empty(kWidth, kHeight);
    painter.plate(empty);
    painter.slots(empty);
    out.write(empty, "images/board_empty.png");

    ArtCanvas full(kWidth, kHeight);
    full.paint(empty, 0.0, 0.0);
    painter.squares(full, false);
    out.write(full, "images/board.png");

    ArtCanvas edges(kWidth, kHeight);
    painter.edges(edges);
    out.write(edges, "images/board_edges.png");

    ArtCanvas highlight(kWidth, kHeight);
    painter.squares(highlight, true);
    out.write(highlight, "images/board_highlight.png");

    ArtCanvas map(kWidth, kHeight);
    painter.map(map);
    out.write(map, "images/board_map.png");
}

} // namespace korvane::art
