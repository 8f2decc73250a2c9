/*
 * Reads the text description of a board, checks it and writes it as XML. parse hands the words of
 * each non-empty line to parseLine, which stores shapes, kinds, links, animations and the view in
 * the members; validate then judges the result as a whole. Shapes are kept in flat board
 * coordinates around the hub, and outline turns them into screen corners through View::project, on
 * which centre and the picture check build. Parsing stops at the first error, while validate
 * collects its faults. toXml checks nothing itself, so validate belongs before it.
 */
#include "BoardLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <sstream>

namespace korvane::tools {

namespace {

constexpr int kArcSegments = 8;
constexpr int kDiscSegments = 48;
constexpr int kScreenHeight = 600;
// Indexed by category, giving the id of the square that must hold its wedge: square 24 for
// category 0, square 6 for category 3.
constexpr std::array<int, 6> kWedgeOrder = {24, 30, 36, 6, 12, 18}; // categories 0..5

bool readInt(const std::string& word, int& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

bool readDouble(const std::string& word, double& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    // from_chars also accepts inf and nan, which would spoil the geometry.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool validId(int id)
{
    return id >= 1 && id <= kSquareCount;
}

// "7" or "1-36" (or "36-1", counting down).
bool readIdList(const std::vector<std::string>& words, size_t first, std::vector<int>& ids, std::string& error)
{
    for (size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The search starts at the second character, so a leading minus does not make a range: -5
        // is read as a number and then refused by validId.
        const size_t dash = word.find('-', 1);
        int from = 0;
        int to = 0;
        if (dash == std::string::npos) {
            if (!readInt(word, from)) {
                error = "not a square id: " + word;
                return false;
            }
            to = from;
        } else if (!readInt(word.substr(0, dash), from) || !readInt(word.substr(dash + 1), to)) {
            error = "not a range of square ids: " + word;
            return false;
        }
        if (!validId(from) || !validId(to)) {
            error = "square id out of 1-73: " + word;
            return false;
        }
        const int step = from <= to ? 1 : -1;
        // The end is tested after the push, so both ends are included and a single id gives one
        // entry; 3-1 gives 3, 2, 1. The check above keeps the range within the board.
        for (int id = from;; id += step) {
            ids.push_back(id);
            if (id == to)
                break;
        }
    }
    return true;
}

// first is the index of the first number in words, and exactly count numbers must follow up to the
// end of the line. Values are appended, so callers that index from 0 pass an empty vector.
bool readDoubles(const std::vector<std::string>& words, size_t first, size_t count, std::vector<double>& values,
                 std::string& error)
{
    if (words.size() != first + count) {
        error = "'" + words[0] + "' takes " + std::to_string(count + first - 1) + " arguments";
        return false;
    }
    for (size_t i = first; i < words.size(); ++i) {
        double value = 0.0;
        if (!readDouble(words[i], value)) {
            error = "not a number: " + words[i];
            return false;
        }
        values.push_back(value);
    }
    return true;
}

// Angles run anticlockwise from the positive x axis; 90 degrees points to the back of the board,
// which project draws higher up.
Point onBoard(double radius, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return {radius * std::cos(radians), radius * std::sin(radians)};
}

std::string flag(const char* name, bool set)
{
    return set ? std::string(" ") + name + "=\"true\"" : std::string();
}

} // namespace

Point View::project(Point p) const
{
    // With depth 3 a point at y 1 shrinks to 0.75 and one at y -1 grows to 1.5, while the hub
    // keeps its size. The divisor must stay positive. The minus before scaleY turns the board's
    // upward y into the screen's downward one.
    const double scale = depth / (depth + p.y);
    return {hubX + scaleX * p.x * scale, hubY - scaleY * p.y * scale};
}

bool BoardLayout::parseFile(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!parse(text, error)) {
        // parse starts its message with the line number, so the result reads like board.def:12:
        // unknown keyword: foo.
        error = path + ":" + error;
        return false;
    }
    return true;
}

bool BoardLayout::parse(const std::string& text, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // A line without # stays whole, since substr accepts npos as a length. Splitting at white
        // space also drops a carriage return, which the binary read leaves in.
        line = line.substr(0, line.find('#'));
        std::istringstream wordStream(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(wordStream),
                                       std::istream_iterator<std::string>()};
        if (words.empty())
            continue;
        std::string lineError;
        if (!parseLine(words, lineError)) {
            error = std::to_string(number) + ": " + lineError;
            return false;
        }
    }
    return true;
}

bool BoardLayout::parseLine(const std::vector<std::string>& words, std::string& error)
{
    const std::string& keyword = words[0];
    std::vector<double> numbers;

    // An Unset kind marks a square without a shape, so overlapping ring, spoke and hub lines are
    // caught here. The id must be checked before the call, as it indexes m_squares.
    auto setShape = [&](int id, const SquareShape& shape) {
        Square& square = m_squares[id - 1];
        if (square.shape.kind != ShapeKind::Unset) {
            error = "square " + std::to_string(id) + " is given a shape twice";
            return false;
        }
        square.id = id;
        square.shape = shape;
        return true;
    };
    // Ascending only, unlike readIdList, because ring and spoke count their squares as last -
    // first + 1.
    auto readRange = [&](const std::string& a, const std::string& b, int& first, int& last) {
        if (!readInt(a, first) || !readInt(b, last) || !validId(first) || !validId(last) || first > last) {
            error = "not an ascending range of square ids: " + a + " " + b;
            return false;
        }
        return true;
    };

    if (keyword == "view") {
        if (!readDoubles(words, 1, 5, numbers, error))
            return false;
        // project divides by depth + y, so a depth over 1.2 keeps the divisor positive for points
        // up to 1.2 in front of the hub. A later view line replaces an earlier one.
        if (numbers[2] <= 0.0 || numbers[3] <= 0.0 || numbers[4] <= 1.2) {
            error = "the scales must be positive and the depth beyond the board's edge";
            return false;
        }
        m_view = View{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
        return true;
    }
    if (keyword == "ring" || keyword == "spoke") {
        int first = 0;
        int last = 0;
        if (words.size() != 7) {
            error = "'" + keyword + "' takes 6 arguments";
            return false;
        }
        if (!readRange(words[1], words[2], first, last) || !readDoubles(words, 3, 4, numbers, error))
            return false;
        // The last two numbers are inner then outer radius for a ring, but outer then inner for a
        // spoke, whose squares run inwards.
        const int count = last - first + 1;
        for (int id = first; id <= last; ++id) {
            SquareShape shape;
            const int index = id - first;
            if (keyword == "ring") {
                shape.kind = ShapeKind::RingSector;
                // The start angle is the middle of the first sector. With start 90 and step -10
                // the third square is centred on 70 and reaches 5 degrees to either side.
                shape.angle = numbers[0] + index * numbers[1];
                shape.halfAngle = std::abs(numbers[1]) / 2.0;
                shape.innerRadius = numbers[2];
                shape.outerRadius = numbers[3];
            } else {
                // Five squares from 0.8 to 0.2 are 0.12 long each: the first covers 0.8 to 0.68
                // and the last 0.32 to 0.2.
                const double length = (numbers[2] - numbers[3]) / count;
                shape.kind = ShapeKind::SpokeBlock;
                shape.angle = numbers[0];
                shape.halfWidth = numbers[1];
                shape.outerRadius = numbers[2] - index * length;
                shape.innerRadius = shape.outerRadius - length;
            }
            if (shape.innerRadius < 0.0 || shape.innerRadius >= shape.outerRadius) {
                error = "the radii must run outer > inner >= 0";
                return false;
            }
            if (!setShape(id, shape))
                return false;
        }
        return true;
    }
    if (keyword == "hub") {
        int id = 0;
        if (words.size() != 3 || !readInt(words[1], id) || !validId(id)) {
            error = "'hub' takes a square id and a radius";
            return false;
        }
        if (!readDoubles(words, 2, 1, numbers, error))
            return false;
        SquareShape shape;
        shape.kind = ShapeKind::Disc;
        shape.outerRadius = numbers[0];
        return setShape(id, shape);
    }
    if (keyword == "squares") {
        int id = 0;
        if (words.size() < 3 || !readInt(words[1], id) || !validId(id)) {
            error = "'squares' takes a first square id and kinds";
            return false;
        }
        // The id moves on with the word: "squares 5 2 W3" gives square 5 category 2 and makes
        // square 6 the wedge of category 3.
        for (size_t i = 2; i < words.size(); ++i, ++id) {
            if (!validId(id)) {
                error = "more kinds than squares";
                return false;
            }
            const std::string& code = words[i];
            Square& square = m_squares[id - 1];
            if (square.kind != SquareKind::Unset) {
                error = "square " + std::to_string(id) + " is given a kind twice";
                return false;
            }
            const bool digit = code.size() == 1 && code[0] >= '0' && code[0] <= '5';
            const bool wedge = code.size() == 2 && code[0] == 'W' && code[1] >= '0' && code[1] <= '5';
            if (digit) {
                square.kind = SquareKind::Category;
                square.category = code[0] - '0';
            } else if (wedge) {
                square.kind = SquareKind::Wedge;
                square.category = code[1] - '0';
            } else if (code == "R") {
                square.kind = SquareKind::Roll;
            } else if (code == "H") {
                square.kind = SquareKind::Hub;
            } else {
                error = "unknown square kind: " + code;
                return false;
            }
            // Set here as well as in setShape, so that shape and kind lines may come in either
            // order.
            square.id = id;
        }
        return true;
    }
    if (keyword == "link") {
        std::vector<int> ids;
        if (!readIdList(words, 1, ids, error))
            return false;
        if (ids.size() < 2) {
            error = "'link' needs two squares at least";
            return false;
        }
        // The ids form a chain: "link 1-3 7" joins 1 to 2, 2 to 3 and 3 to 7. A ring closes by
        // naming its first square again. Repeated links pass here and are found by validate.
        for (size_t i = 0; i + 1 < ids.size(); ++i)
            m_links.emplace_back(ids[i], ids[i + 1]);
        return true;
    }
    if (keyword == "animation") {
        if (words.size() != 2) {
            error = "'animation' takes a name";
            return false;
        }
        for (const Animation& animation : m_animations) {
            if (animation.name == words[1]) {
                error = "animation " + words[1] + " is given twice";
                return false;
            }
        }
        m_animations.push_back(Animation{words[1], {}});
        return true;
    }
    if (keyword == "step") {
        // A step belongs to the latest animation line, so one must exist before back() is used.
        if (m_animations.empty()) {
            error = "'step' before any 'animation'";
            return false;
        }
        std::vector<int> ids;
        if (!readIdList(words, 1, ids, error))
            return false;
        // readIdList succeeds when no words follow the keyword, so the empty step is refused here.
        if (ids.empty()) {
            error = "'step' needs a square";
            return false;
        }
        m_animations.back().steps.push_back(std::move(ids));
        return true;
    }
    error = "unknown keyword: " + keyword;
    return false;
}

bool BoardLayout::validate(std::vector<std::string>& faults) const
{
    const size_t before = faults.size();
    auto fault = [&](const std::string& text) { faults.push_back(text); };

    for (int id = 1; id <= kSquareCount; ++id) {
        const Square& sq = square(id);
        if (sq.kind == SquareKind::Unset)
            fault("square " + std::to_string(id) + " has no kind");
        if (sq.shape.kind == ShapeKind::Unset)
            fault("square " + std::to_string(id) + " has no shape");
        if ((sq.kind == SquareKind::Hub) != (id == kHubId))
            fault("square " + std::to_string(id) + (id == kHubId ? " must be the hub" : " cannot be the hub"));
        const bool wedgeId = id % 6 == 0 && id <= 36;
        if ((sq.kind == SquareKind::Wedge) != wedgeId)
            fault("square " + std::to_string(id) + (wedgeId ? " must be a wedge square" : " cannot be a wedge square"));
    }
    for (int category = 0; category < 6; ++category) {
        const int id = kWedgeOrder[category];
        if (square(id).category != category)
            fault("wedge square " + std::to_string(id) + " must have category " + std::to_string(category));
    }
    if (std::none_of(m_squares.begin(), m_squares.end(), [](const Square& s) { return s.kind == SquareKind::Roll; }))
        fault("the board has no roll-again square");

    std::array<std::vector<int>, kSquareCount + 1> neighbours;
    std::set<std::pair<int, int>> seen;
    for (const auto& [a, b] : m_links) {
        if (a == b) {
            fault("square " + std::to_string(a) + " is linked to itself");
            continue;
        }
        // Ordering the pair makes 3-7 and 7-3 the same link. Skipping a repeat keeps it from being
        // counted twice in the neighbour lists.
        if (!seen.insert({std::min(a, b), std::max(a, b)}).second) {
            fault("squares " + std::to_string(a) + " and " + std::to_string(b) + " are linked twice");
            continue;
        }
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
    }
    for (int id = 1; id <= kSquareCount; ++id) {
        if (neighbours[id].size() > kMaxNeighbours)
            fault("square " + std::to_string(id) + " has more than six neighbours");
    }
    std::vector<bool> reached(kSquareCount + 1, false);
    std::vector<int> queue{1};
    reached[1] = true;
    // Breadth-first search: the queue grows while i walks it, so it is read by index, as push_back
    // may move its storage. Its final size is the number of squares reached.
    for (size_t i = 0; i < queue.size(); ++i) {
        for (const int next : neighbours[queue[i]]) {
            if (!reached[next]) {
                reached[next] = true;
                queue.push_back(next);
            }
        }
    }
    if (queue.size() != kSquareCount)
        fault("the board is not connected: " + std::to_string(kSquareCount - queue.size()) +
              " squares cannot be reached from square 1");

    if (faults.size() == before) {
        // Only with every shape present: the geometry of the screen.
        if (!(centre(24).y < centre(6).y))
            fault("square 24 (the back) must be drawn above square 6 (the front)");
        for (int id = 1; id <= kSquareCount; ++id) {
            // The picture is twice hubX wide, which puts the hub in its middle, and kScreenHeight
            // high. The break leaves one such fault per square.
            for (const Point& p : outline(id)) {
                if (p.x < 0.0 || p.x > 2.0 * m_view.hubX || p.y < 0.0 || p.y > kScreenHeight) {
                    fault("square " + std::to_string(id) + " reaches out of the board's picture");
                    break;
                }
            }
        }
    }
    return faults.size() == before;
}

std::vector<Point> BoardLayout::outline(int id) const
{
    const SquareShape& shape = square(id).shape;
    std::vector<Point> corners;
    switch (shape.kind) {
    case ShapeKind::RingSector:
        // The outer arc runs forward and the inner arc back, so the 18 corners go round the sector
        // without crossing, as centre needs.
        for (int i = 0; i <= kArcSegments; ++i) {
            const double angle = shape.angle - shape.halfAngle + 2.0 * shape.halfAngle * i / kArcSegments;
            corners.push_back(onBoard(shape.outerRadius, angle));
        }
        for (int i = kArcSegments; i >= 0; --i) {
            const double angle = shape.angle - shape.halfAngle + 2.0 * shape.halfAngle * i / kArcSegments;
            corners.push_back(onBoard(shape.innerRadius, angle));
        }
        break;
    case ShapeKind::SpokeBlock: {
        const Point axis = onBoard(1.0, shape.angle);
        // The axis turned by a quarter and scaled to half the width; the signs below visit the
        // corners in order round the block.
        const Point side{-axis.y * shape.halfWidth, axis.x * shape.halfWidth};
        const double radii[4] = {shape.outerRadius, shape.outerRadius, shape.innerRadius, shape.innerRadius};
        const double sides[4] = {-1.0, 1.0, 1.0, -1.0};
        for (int i = 0; i < 4; ++i)
            corners.push_back({axis.x * radii[i] + side.x * sides[i], axis.y * radii[i] + side.y * sides[i]});
        break;
    }
    case ShapeKind::Disc:
        for (int i = 0; i < kDiscSegments; ++i)
            corners.push_back(onBoard(shape.outerRadius, 360.0 * i / kDiscSegments));
        break;
    case ShapeKind::Unset:
        break;
    }
    for (Point& corner : corners)
        corner = m_view.project(corner);
    return corners;
}

// The centroid of the drawn polygon. It is taken after the projection, so it is the middle of what
// the screen shows, not of the flat square.
Point BoardLayout::centre(int id) const
{
    const std::vector<Point> corners = outline(id);
    double area = 0.0;
    double cx = 0.0;
    double cy = 0.0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % corners.size()];
        const double cross = a.x * b.y - b.x * a.y;
        area += cross;
        cx += (a.x + b.x) * cross;
        cy += (a.y + b.y) * cross;
    }
    // area is twice the signed area, hence the divisor 3 * area and not 6; its sign cancels, so
    // either direction round works. For a unit square area is 2 and cx is 3, giving 0.5. An empty
    // or collapsed outline has area 0 and must not reach the division.
    if (area == 0.0)
        return passThrough(id);
    return {cx / (3.0 * area), cy / (3.0 * area)};
}

// The projected point halfway between the radii on the square's own angle; it can differ from
// centre because the perspective shrinks the far part.
Point BoardLayout::passThrough(int id) const
{
    const SquareShape& shape = square(id).shape;
    if (shape.kind == ShapeKind::Disc || shape.kind == ShapeKind::Unset)
        return m_view.project({0.0, 0.0});
    return m_view.project(onBoard((shape.innerRadius + shape.outerRadius) / 2.0, shape.angle));
}

std::string BoardLayout::toXml() const
{
    auto pixel = [](double v) { return std::to_string(std::lround(v)); };
    std::string xml = "<board>\n";
    xml += "    <!-- Written by tools/board/boardgen from media/board/board.def: edit that file. -->\n";
    xml += "    <Vector id=\"positions\">\n";
    for (int id = 1; id <= kSquareCount; ++id) {
        const Square& sq = square(id);
        const Point c = centre(id);
        const Point p = passThrough(id);
        xml += "        <Position idPosition=\"" + std::to_string(id) + "\"";
        // A negative category means none and leaves the attribute out.
        if (sq.category >= 0)
            xml += " category=\"" + std::to_string(sq.category) + "\"";
        xml += flag("isWedge", sq.kind == SquareKind::Wedge);
        xml += flag("isRoll", sq.kind == SquareKind::Roll);
        xml += flag("isHub", sq.kind == SquareKind::Hub);
        xml += " centerx=\"" + pixel(c.x) + "\" centery=\"" + pixel(c.y) + "\"";
        xml += " passthroughx=\"" + pixel(p.x) + "\" passthroughy=\"" + pixel(p.y) + "\"/>\n";
    }
    xml += "    </Vector>\n";
    xml += "    <Vector id=\"neighbours\">\n";
    for (const auto& [a, b] : m_links)
        xml += "        <Link id1=\"" + std::to_string(a) + "\" id2=\"" + std::to_string(b) + "\"/>\n";
    xml += "    </Vector>\n";
    for (const Animation& animation : m_animations) {
        xml += "    <Vector id=\"animation_" + animation.name + "\">\n";
        // The squares of a step share one inner Vector, so steps stay apart and in order.
        for (const std::vector<int>& step : animation.steps) {
            xml += "        <Vector>";
            for (const int id : step)
                xml += "<Square idPosition=\"" + std::to_string(id) + "\"/>";
            xml += "</Vector>\n";
        }
        xml += "    </Vector>\n";
    }
    xml += "</board>\n";
    return xml;
}

} // namespace korvane::tools
